/*
 * Paints a rounded preview of the asset the holding queries return and builds the button whose
 * menu replaces it. The thumbnail works out its asset and look again when the media document or
 * the engines change, drops a result equal to the one it shows, and paints from the stored look
 * alone. The menu stores no asset: its entries go straight to the operator actions or to a picker
 * sheet. The two widgets do not know each other; they meet in the queries and the media model that
 * both are given.
 */
#include "ui/playlists/HoldingSlide.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include "app/EnginePresence.h"
#include "app/MediaModel.h"
#include "app/MediaQueries.h"
#include "control/OperatorActions.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/mediaviews/model/MediaPoolModel.h"
#include "ui/playlists/HoldingMediaPicker.h"
#include "ui/kit/model/PlainToolTip.h"

namespace velmorant {

namespace {

constexpr int badgePaddingX = 4, badgePaddingY = 2;

QFont badgeFont() { return Fonts::text(10, QFont::DemiBold); }

}  // namespace

// ---- Thumbnail

HoldingThumbnail::HoldingThumbnail(MediaQueries& queries, MediaModel& media, EnginePresence& engines, QSize size,
                                   QWidget* parent)
    : QWidget(parent), queries_(queries), size_(size), picture_(new MediaPoolModel(ThumbnailImageCache::shared(), this)) {
    setFixedSize(size_);
    // One element: its texts are the label and help, nothing inside is read on its own.
    setAccessibleDescription({});
    // A thumbnail that arrives later changes the model's row but neither the asset nor the look,
    // so a repaint is enough and refresh() is not run.
    QObject::connect(picture_, &QAbstractItemModel::dataChanged, this, [this] { update(); });
    connections_.push_back(media.mediaDocument.connect([this](const auto&) { refresh(); }));
    connections_.push_back(engines.connectEnginesChanged([this] { refresh(); }));
    refresh();
}

HoldingThumbnail::~HoldingThumbnail() = default;

void HoldingThumbnail::refresh() {
    std::optional<MediaAsset> asset = queries_.holdingFirstAsset();
    HoldingTexts::ThumbnailLook look = HoldingTexts::thumbnail(asset, size_);
    // The count lets the first call through. Without a holding slide the new asset is empty and so
    // is the initial asset_, yet the accessible name, the tool tip and the picture row must still
    // be set once.
    if (asset == asset_ && look == look_ && applied_ > 0) return;
    ++applied_;
    // Both locals are moved from here on, so the lines below read the members.
    asset_ = std::move(asset);
    look_ = std::move(look);
    // The model holds one row or none, which is why paintEvent() checks rowCount() before it asks
    // for row 0.
    picture_->setAssets(asset_ ? std::vector<MediaAsset>{*asset_} : std::vector<MediaAsset>{});
    if (accessibleName() != look_.accessibleName) setAccessibleName(look_.accessibleName);
    if (const QString help = plainToolTip(look_.help); toolTip() != help) setToolTip(help);
    update();
}

// Centres the badge in the widget. The bare symbol gives 12 + 2 * 4 = 20 by 12 + 2 * 2 = 16, so a
// 96 by 54 thumbnail has it at (38, 19). With the word, the content is as wide as the wider of the
// two and grows by a 1 pixel gap and the text's height.
QRect HoldingThumbnail::badgeRect() const {
    if (!look_.badge) return {};
    const int symbol = 12;
    QSize content(symbol, symbol);
    if (look_.badgeWord) {
        const QFontMetrics metrics(badgeFont());
        content = QSize(std::max(symbol, metrics.horizontalAdvance(QStringLiteral("Missing"))),
                        symbol + 1 + metrics.height());
    }
    const QSize outer = content + QSize(2 * badgePaddingX, 2 * badgePaddingY);
    return QRect(QPoint((width() - outer.width()) / 2, (height() - outer.height()) / 2), outer);
}

void HoldingThumbnail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = rect();
    QPainterPath clip;
    clip.addRoundedRect(frame, 4, 4);
    // The clip holds for everything painted below, so a picture with square corners is cut to the
    // rounded frame as well.
    painter.setClipPath(clip);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor secondary = Theme::secondary(scheme);

    if (look_.placeholder) {
        QColor fill = secondary;
        fill.setAlphaF(0.12);  // a tertiary fill
        painter.fillPath(clip, fill);
        const int symbolSize = look_.symbolInBodyFont ? 17 : 12;
        const QFont caption = Fonts::text(10);
        const QFontMetrics metrics(caption);
        const QRectF inner = frame.adjusted(4, 4, -4, -4);
        // Stays empty when the text is left out. It is measured with the same font, width and
        // flags as the drawing below, so wrapped lines fit the height kept for them.
        QRectF textRect;
        if (look_.showsPlaceholderText)
            textRect = metrics.boundingRect(inner.toRect(), Qt::AlignHCenter | Qt::TextWordWrap,
                                            QStringLiteral("No holding slide"));
        // Symbol, 2 pixel gap and text are centred as one block. In a 60 high frame with a 12
        // pixel symbol and 13 pixels of text the total is 27, so the symbol starts at 30 - 13.5 =
        // 16.5 and the text at 30.5.
        const double total = symbolSize + (look_.showsPlaceholderText ? 2 + textRect.height() : 0);
        double top = inner.center().y() - total / 2;
        const QPixmap symbol = SymbolIcon::pixmap("photo.badge.plus", symbolSize, secondary);
        painter.drawPixmap(QPointF(inner.center().x() - symbolSize / 2.0, top), symbol);
        if (look_.showsPlaceholderText) {
            top += symbolSize + 2;
            painter.setFont(caption);
            painter.setPen(secondary);
            painter.drawText(QRectF(inner.left(), top, inner.width(), textRect.height()),
                             Qt::AlignHCenter | Qt::TextWordWrap, QStringLiteral("No holding slide"));
        }
        return;
    }

    painter.fillPath(clip, Theme::well());
    // With no row or a null image the plain well stays visible; dataChanged brings the next paint.
    if (picture_->rowCount() > 0) {
        const QImage image = picture_->thumbnail(0);
        if (!image.isNull()) {
            // Keeps the proportions and leaves the rest of the well showing: a 1920 by 1080 image
            // in a 96 by 60 frame becomes 96 by 54 with 3 pixels free above and below.
            const QSizeF fitted = QSizeF(image.size()).scaled(frame.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(frame.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image);
        }
    }
    if (!look_.badge) return;
    const QRect badge = badgeRect();
    QPainterPath capsule;
    capsule.addRoundedRect(badge, 3, 3);
    painter.fillPath(capsule, Theme::caution());
    const int symbolSize = 12;
    const QRect content = badge.adjusted(badgePaddingX, badgePaddingY, -badgePaddingX, -badgePaddingY);
    // The + 1 makes up for QRect::center() rounding down. Content from 42 to 53 has its centre at
    // 47, and 47 - 6 + 1 = 42 puts the 12 pixel symbol exactly on it.
    painter.drawPixmap(QPoint(content.center().x() - symbolSize / 2 + 1, content.top()),
                       SymbolIcon::pixmap("exclamationmark.triangle.fill", symbolSize, Qt::black));
    if (look_.badgeWord) {
        painter.setFont(badgeFont());
        painter.setPen(Qt::black);
        painter.drawText(QRect(content.left(), content.top() + symbolSize + 1, content.width(),
                               content.height() - symbolSize - 1),
                         Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Missing"));
    }
}

// ---- Menu

HoldingChooserMenu::HoldingChooserMenu(OperatorActions& actions, MediaQueries& queries, MediaModel& media,
                                       const QString& title, QWidget* parent)
    : QToolButton(parent), actions_(actions), queries_(queries), media_(media) {
    setText(title);
    setAccessibleName(HoldingTexts::menuLabel(title));
    setToolTip(HoldingTexts::menuHelp(title));
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* entries = new QMenu(this);
    // QMenu does not show its actions' tool tips unless told to, so the texts set below depend on
    // this.
    entries->setToolTipsVisible(true);
    fromMedia_ = entries->addAction(QStringLiteral("From Media\u2026"));
    fromMedia_->setToolTip(QStringLiteral("From Media. Pick an image or video already in Media."));
    fromFile_ = entries->addAction(QStringLiteral("From a File\u2026"));
    fromFile_->setToolTip(QStringLiteral("From a File. Adds an image or video to Media and makes it the holding slide."));
    entries->addSeparator();
    edit_ = entries->addAction(QStringLiteral("Edit Holding Playlist"));
    edit_->setToolTip(QStringLiteral("Edit Holding Playlist. Opens Media on the Holding playlist."));
    setMenu(entries);
    connect(fromMedia_, &QAction::triggered, this, [this] { presentPicker(); });
    connect(fromFile_, &QAction::triggered, this, [this] { actions_.chooseHoldingFromFile(); });
    connect(edit_, &QAction::triggered, this, [this] { actions_.showHoldingPlaylistInMedia(); });
    // The entry is brought up to date right before the menu opens, besides following each media
    // document.
    connect(entries, &QMenu::aboutToShow, this, [this] { refresh(); });
    connections_.push_back(media_.mediaDocument.connect([this](const auto&) { refresh(); }));
    refresh();
}

// The sheet's parent is the window, so Qt would not delete it along with this button. The QPointer
// reads null if the window destroyed the sheet first, which rules out a second delete.
HoldingChooserMenu::~HoldingChooserMenu() {
    // The picker calls into the model only; it goes with the menu that opened it.
    if (picker_) delete picker_.data();
}

void HoldingChooserMenu::refresh() {
    const bool enabled = HoldingTexts::canChooseFromMedia(media_.mediaDocument().assets);
    if (fromMedia_->isEnabled() != enabled) fromMedia_->setEnabled(enabled);
}

void HoldingChooserMenu::presentPicker() {
    // One picker at a time: a second request while one is open does nothing.
    if (picker_) return;
    picker_ = new HoldingMediaPickerSheet(actions_, queries_, media_, window());
    // finished comes for accept and reject alike, so either ending lets the next request open a
    // new sheet. open() returns at once, so nothing after it may count on a choice having been
    // made.
    connect(picker_, &QDialog::finished, this, [this] { picker_ = nullptr; });
    picker_->open();
}

}  // namespace velmorant
