/*
 * Supplies the pool's controls and the menus that file media into playlists and folders. The make
 * functions wrap a fill function and a fixed set of asset ids in a menu button, and the button
 * runs it each time its menu is about to open, so playlists and folders are current while the ids
 * are those given at creation. A folder chip takes drops, copies their content at once and hands
 * the work to the actions object a turn later. Snapshot runs get still versions: the button
 * attaches no menu and paints itself, the search field is read-only and the chip refuses drops.
 */
#include "ui/mediaviews/MediaPoolControls.h"

#include <cmath>

#include <QAccessible>
#include <QDragEnterEvent>
#include <QLabel>
#include <QFontMetricsF>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include "app/MediaModel.h"
#include "app/MediaQueries.h"
#include "control/OperatorActions.h"
#include "media/MediaPlaylist.h"
#include "settings/RunMode.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/PaintedText.h"
#include "ui/mediaviews/model/MediaPoolDrop.h"
#include "ui/mediaviews/model/MediaTallies.h"

namespace velmorant {

namespace {

QIcon symbolIcon(std::string_view name, const QColor& color) { return QIcon(SymbolIcon::pixmap(name, 32, color)); }

std::string_view playlistSymbol(PlaylistKind kind) {
    switch (kind) {
        case PlaylistKind::preShow: return "play.square.stack";
        case PlaylistKind::postShow: return "flag.checkered";
        case PlaylistKind::holding: return "hourglass";
        case PlaylistKind::custom: return "list.bullet";
    }
    // Reached only by a value outside the cases above. Without a default label the compiler can
    // still warn when a new kind is not handled.
    return "list.bullet";
}

QAction* addSymbolAction(QMenu& menu, const QString& text, std::string_view symbol) {
    QAction* action = menu.addAction(symbolIcon(symbol, menu.palette().color(QPalette::Text)), text);
    // A string_view need not end in a null character, so its length is passed along.
    action->setProperty("symbol", QString::fromLatin1(symbol.data(), qsizetype(symbol.size())));
    return action;
}

}  // namespace

void showSymbol(QAbstractButton* button, std::string_view symbol) {
    // The symbol is a pixmap in one colour: a window whose appearance changes (or that sets its
    // palette after the button is made) needs it drawn again.
    static constexpr const char* symbolProperty = "paneSymbol";
    // The property doubles as the sign that this button already follows the appearance. It must be
    // read before the next line sets it, or the first call would look like a repeat and no
    // follower would be installed.
    const bool follows = button->property(symbolProperty).isValid();
    button->setProperty(symbolProperty, q(symbol));
    // The name is read from the property at each painting instead of being captured. A follower
    // installed for one symbol thus draws the latest one, and no string_view outlives its text.
    auto paint = [button] {
        const QString shown = button->property(symbolProperty).toString();
        button->setIcon(symbolIcon(shown.toStdString(), button->palette().color(QPalette::ButtonText)));
    };
    // A repeat call only redraws. Following again would add another follower for every symbol
    // change; on the first call the drawing is left to followAppearance.
    if (follows) paint();
    else followAppearance(button, paint);
}

bool mediaSnapshotActive() {
    // Asked once, at the first call, and kept for the life of the process.
    static const bool active = RunMode::current().snapshotRun;
    return active;
}

// ---- The menu button.

MediaPoolMenuButton::MediaPoolMenuButton(const std::string& help, const std::string& accessibleName, bool bordered,
                                         std::function<void(QMenu&)> build, bool snapshot, QWidget* parent)
    : QToolButton(parent), build_(std::move(build)), bordered_(bordered), snapshot_(snapshot) {
    setToolTip(plainToolTip(QString::fromStdString(help)));
    setAccessibleName(QString::fromStdString(accessibleName));
    setAutoRaise(!bordered);
    // Made in snapshot runs too, so menu_ is not null there, just not attached to the button.
    menu_ = new QMenu(this);
    if (snapshot_) {
        setFocusPolicy(Qt::NoFocus);
        return;  // a still picture: no menu is attached, a click opens nothing
    }
    // A press opens the menu straight away; the button has no action of its own.
    setPopupMode(QToolButton::InstantPopup);
    setMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &MediaPoolMenuButton::rebuildMenu);
}

void MediaPoolMenuButton::rebuildMenu() {
    // clear() deletes the actions the menu owns, and their connections go with them. The builder
    // thus starts from an empty menu, and entries do not pile up over repeated openings.
    menu_->clear();
    if (build_) build_(*menu_);
}

QSize MediaPoolMenuButton::sizeHint() const {
    if (!snapshot_) return QToolButton::sizeHint();
    const QFontMetrics metrics(Fonts::callout());
    // These widths mirror paintEvent: 16 for the icon, 4 more before a label, 3 and 10 for the gap
    // and the chevron, and twice the side padding of 7 or 2. A bordered icon button is 16 + 3 + 10
    // + 14 = 43 wide; with a label of 80 it is 80 + 20 + 3 + 10 + 14 = 127. Change both places
    // together.
    const int label = toolButtonStyle() == Qt::ToolButtonIconOnly ? 16 : metrics.horizontalAdvance(text()) + 20;
    return {label + 3 + 10 + (bordered_ ? 14 : 4), 22};
}

void MediaPoolMenuButton::paintEvent(QPaintEvent* event) {
    if (!snapshot_) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (bordered_) {
        QColor fill = palette().color(QPalette::Text);
        fill.setAlphaF(0.12);
        painter.setBrush(fill);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(box, 5, 5);
    }
    const int pad = bordered_ ? 7 : 2;
    QRectF area = QRectF(rect()).adjusted(pad, 0, -pad, 0);
    const QColor ink = palette().color(QPalette::ButtonText);
    if (!icon().isNull()) {
        icon().paint(&painter, QRect(int(area.left()), (height() - 16) / 2, 16, 16));
        area.setLeft(area.left() + 20);
    }
    if (toolButtonStyle() != Qt::ToolButtonIconOnly) {
        painter.setFont(Fonts::callout());
        painter.setPen(ink);
        // Button text doubles an ampersand to show one, but drawText without a mnemonic flag would
        // draw both.
        const QString label = text().replace("&&", "&");
        // The 13 on the right keeps the label clear of the chevron, 10 wide after a gap of 3.
        painter.drawText(area.adjusted(0, 0, -13, 0), Qt::AlignVCenter | Qt::AlignLeft, label);
    }
    QColor secondary = ink;
    secondary.setAlphaF(0.55);
    SymbolIcon::paint(painter, QRectF(area.right() - 10, (height() - 10) / 2.0, 10, 10), "chevron.down", secondary);
}

// ---- The drop highlight.

MediaPoolDropHighlight::MediaPoolDropHighlight(const QString& title, QWidget* parent) : QWidget(parent) {
    // Mouse events pass through to whatever lies beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    card_ = new QWidget(this);
    auto* lines = new QVBoxLayout(card_);
    lines->setContentsMargins(10, 10, 10, 10);
    lines->setSpacing(2);
    title_ = new QLabel(title, card_);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(Fonts::headline());
    detail_ = new QLabel(card_);
    detail_->setTextFormat(Qt::PlainText);
    detail_->setFont(Fonts::callout());
    for (QLabel* label : {title_, detail_}) {
        label->setAlignment(Qt::AlignCenter);
        QPalette tinted = label->palette();
        tinted.setColor(QPalette::WindowText, palette().color(QPalette::Highlight));
        label->setPalette(tinted);
        lines->addWidget(label);
    }
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(6, 6, 6, 6);
    // Equal stretches above and below centre the card vertically, and the alignment keeps it at
    // its own width instead of the full row.
    rows->addStretch(1);
    rows->addWidget(card_, 0, Qt::AlignHCenter);
    rows->addStretch(1);
}

// The inset equals the layout's margins, so the card stays within the frame. A widget of 200 by
// 100 has a frame of 188 by 88.
QRectF MediaPoolDropHighlight::frameRect() const { return QRectF(rect()).adjusted(6, 6, -6, -6); }

QRect MediaPoolDropHighlight::cardRect() const { return card_->geometry(); }

void MediaPoolDropHighlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    QColor wash = accent;
    wash.setAlphaF(0.08f);
    // The stroke lies inside the frame's edge.
    const QRectF frame = frameRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    painter.drawRoundedRect(frame, 10, 10);
    QPen dashed(accent, 2);
    dashed.setDashPattern({4, 2});  // 8 on, 4 off, in units of the pen's width
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    // A pen 2 wide reaches 1 to each side of its path. Moving the path in by 1, with radius 9
    // instead of 10, lines the outer edge of the dashes up with the edge of the wash.
    painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), 9, 9);
    QColor material = palette().color(QPalette::Window);
    material.setAlphaF(0.92f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(material);
    // The card is a plain child widget, so its background is painted here. Coming last, it covers
    // the wash behind the text; the labels are children and are drawn on top afterwards.
    painter.drawRoundedRect(QRectF(card_->geometry()), 8, 8);
}

// ---- The search field.

MediaPoolSearchField::MediaPoolSearchField(bool snapshot, QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText("Search");
    setAccessibleName("Search media by name");
    setToolTip("Search. Shows only media whose name contains the text.");
    setFont(Fonts::callout());
    setMinimumWidth(70);
    QAction* magnifier = addAction(QIcon(), QLineEdit::LeadingPosition);
    clear_ = addAction(QIcon(), QLineEdit::TrailingPosition);
    // Both actions start with an empty icon and get it in this callback, in the colour of the
    // placeholder text.
    followAppearance(this, [this, magnifier] {
        const QColor secondary = palette().color(QPalette::PlaceholderText);
        magnifier->setIcon(symbolIcon("magnifyingglass", secondary));
        clear_->setIcon(symbolIcon("xmark.circle.fill", secondary));
    });
    clear_->setToolTip("Clear Search");
    clear_->setText("Clear search");
    // The field starts empty, so there is nothing to clear; the textChanged handler below shows
    // the action as soon as there is text.
    clear_->setVisible(false);
    connect(clear_, &QAction::triggered, this, &QLineEdit::clear);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { clear_->setVisible(!text.isEmpty()); });
    if (snapshot) {
        setReadOnly(true);
        setFocusPolicy(Qt::NoFocus);
    } else {
        // A click gives the field focus, but tabbing through the window passes it by.
        setFocusPolicy(Qt::ClickFocus);
    }
}

// ---- The folder chip.

MediaFolderChip::MediaFolderChip(OperatorActions& actions, MediaFolder folder, int count, bool snapshot,
                                 QWidget* parent)
    : QAbstractButton(parent), actions_(actions), folder_(std::move(folder)), count_(count) {
    // Runs the work on the next turn of the event loop. The chip is the timer's context, so work
    // still waiting when the chip is deleted is dropped.
    defer = [this](std::function<void()> work) { QTimer::singleShot(0, this, std::move(work)); };
    setFont(Fonts::callout());
    setText(menuText(folder_.name));
    setToolTip(plainToolTip(QString::fromStdString(folder_.name) +
                            ". Shows this folder. Drop files or tiles here to put them in it."));
    setAccessibleName(accessibleNameFor(folder_.name, count_));
    setAccessibleDescription("Opens the folder");
    setAcceptDrops(!snapshot);
    setFocusPolicy(snapshot ? Qt::NoFocus : Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QString MediaFolderChip::accessibleNameFor(const std::string& folderName, int count) {
    // Gives "Trailers, 1 item" for one, and the plural for other counts, as in "Trailers, 0
    // items".
    return QString::fromStdString(folderName) + ", " +
           (count == 1 ? QString("1 item") : QString::number(count) + " items");
}

void MediaFolderChip::setCount(int count) {
    if (count == count_) return;
    count_ = count;
    setAccessibleName(accessibleNameFor(folder_.name, count_));
    // The count is part of the width: going from 9 to 10 adds a digit, so the layout has to ask
    // for the size again, not just repaint.
    updateGeometry();
    update();
}

QSize MediaFolderChip::sizeHint() const {
    const QFontMetrics metrics(font());
    const QFontMetrics digits(Fonts::text(font().pointSizeF()));
    // The painted name's advance is fractional: round it up so the whole name fits.
    const int name = std::min(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(QString::fromStdString(folder_.name)))), 220);
    // From the left: edge 8, icon 14, gap 4, name, gap 4, count, edge 8. A name of 60 and a count
    // of 14 make 112. A name wider than 220 gets just 220, so one long name cannot fill the row.
    return {8 + 14 + 4 + name + 4 + digits.horizontalAdvance(QString::number(count_)) + 8, 22};
}

void MediaFolderChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    // Half the width of the 1.5 outline drawn while targeted, so the stroke is not cut off at the
    // widget's edge.
    const QRectF capsule = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    const qreal radius = capsule.height() / 2;
    QColor fill;
    if (targeted_) {
        fill = accent;
        fill.setAlphaF(0.2);
    } else {
        fill = palette().color(QPalette::Text);
        fill.setAlphaF(0.06);
    }
    painter.setBrush(fill);
    painter.setPen(targeted_ ? QPen(accent, 1.5) : QPen(Qt::NoPen));
    painter.drawRoundedRect(capsule, radius, radius);

    const QColor ink = palette().color(QPalette::ButtonText);
    QColor secondary = ink;
    secondary.setAlphaF(0.6);
    qreal x = 8;
    SymbolIcon::paint(painter, QRectF(x, (height() - 14) / 2.0, 14, 14), "folder", ink);
    x += 18;
    const QString count = QString::number(count_);
    const QFont digitsFont = Fonts::text(font().pointSizeF());
    const int countWidth = QFontMetrics(digitsFont).horizontalAdvance(count);
    // The name gets what the other parts leave. At the hinted width of 112 with a count of 14 that
    // is 112 - 8 - 14 - 4 - 26 = 60, exactly the name's width, so this and sizeHint must use the
    // same fonts and gaps. The lower bound of 0 covers a chip squeezed narrower than its fixed
    // parts.
    const QRectF nameBox(x, 0, std::max(0.0, width() - 8 - countWidth - 4 - x), height());
    painter.setFont(font());
    painter.setPen(ink);
    PaintedText::draw(painter, nameBox, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                      QString::fromStdString(folder_.name));
    painter.setFont(digitsFont);
    painter.setPen(secondary);
    painter.drawText(QRectF(width() - 8 - countWidth, 0, countWidth, height()), Qt::AlignVCenter | Qt::AlignRight,
                     count);
}

void MediaFolderChip::setTargeted(bool targeted) {
    if (targeted == targeted_) return;
    targeted_ = targeted;
    update();
}

void MediaFolderChip::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    // Only the presence of URLs or text is checked; what they hold is parsed at the drop.
    // Returning without accepting refuses the drag and leaves targeted_ false.
    if (!data || !(data->hasUrls() || data->hasText())) return;
    event->acceptProposedAction();
    setTargeted(true);
}

void MediaFolderChip::dragMoveEvent(QDragMoveEvent* event) {
    if (targeted_) event->acceptProposedAction();
}

void MediaFolderChip::dragLeaveEvent(QDragLeaveEvent*) { setTargeted(false); }

void MediaFolderChip::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the highlight has to be cleared here.
    setTargeted(false);
    const QMimeData* data = event->mimeData();
    if (!data) return;
    // Read now, while the drop's data lives; act on the copies on the next turn.
    std::vector<std::filesystem::path> files = MediaPoolDrop::fileURLs(*data);
    std::vector<Uuid> ids = MediaPoolDrop::assetIDs(*data);
    event->acceptProposedAction();
    // Text or links that yield neither a file nor an asset id pass the check on entry and end here
    // without effect.
    if (files.empty() && ids.empty()) return;
    OperatorActions* actions = &actions_;
    // The work captures the actions pointer and copies, not the chip: importing or moving can
    // change the document, and the folder bar then deletes its chips while this is still running.
    defer([actions, folder = folder_.id, files = std::move(files), ids = std::move(ids)] {
        if (!files.empty()) actions->importMedia(files, folder, std::nullopt, false, {});
        // One drop may carry both kinds, so this is not an alternative to the import. The set
        // removes repeated ids.
        if (!ids.empty()) actions->moveMediaAssets(std::set<Uuid>(ids.begin(), ids.end()), folder);
    });
}

// ---- The action menus.

std::string addToPlaylistHelp(size_t assetCount) {
    // Both 0 and 1 read as "it"; from 2 on the text says "the selection".
    return std::string("Add to Playlist. Adds ") + (assetCount < 2 ? "it" : "the selection") +
           " to the end of a playlist.";
}

void fillAddToPlaylistMenu(QMenu& menu, OperatorActions& actions, MediaModel& media,
                           const std::vector<Uuid>& assetIDs) {
    for (const MediaPlaylist& playlist : MediaPlaylistOrder::sorted(media.mediaDocument().playlists)) {
        QAction* action = addSymbolAction(
            menu, menuText(playlist.name) + " (" + QString::number(playlist.items.size()) + ")",
            playlistSymbol(playlist.kind));
        // Keeps the playlist's id and a copy of the asset ids, since the loop's playlist is gone
        // by the time of a click. With no ids the entry is listed but does nothing.
        QObject::connect(action, &QAction::triggered, &menu, [&actions, assetIDs, id = playlist.id] {
            if (!assetIDs.empty()) actions.addToPlaylist(assetIDs, id);
        });
    }
    // There is one holding item, so the entry appears only for exactly one asset.
    if (assetIDs.size() == 1) {
        menu.addSeparator();
        QAction* holding = menu.addAction("Use as Holding Slide");
        QObject::connect(holding, &QAction::triggered, &menu, [&actions, id = assetIDs.front()] {
            actions.setHoldingItem(id);
        });
    }
}

void fillMoveToFolderMenu(QMenu& menu, OperatorActions& actions, const MediaQueries& queries,
                          const std::set<Uuid>& assetIDs, bool symbols) {
    // Copied into the handler of each entry below, together with the ids, because this local ends
    // before the menu is used. No value means out of any folder.
    auto move = [&actions, assetIDs](std::optional<Uuid> to) { actions.moveMediaAssets(assetIDs, to); };
    QObject::connect(menu.addAction("No Folder"), &QAction::triggered, &menu, [move] { move(std::nullopt); });
    menu.addSeparator();
    for (const MediaFolder& folder : queries.mediaFolders()) {
        QAction* action =
            symbols ? addSymbolAction(menu, menuText(folder.name), "folder") : menu.addAction(menuText(folder.name));
        QObject::connect(action, &QAction::triggered, &menu, [move, id = folder.id] { move(id); });
    }
}

MediaPoolMenuButton* makeAddToPlaylistMenu(OperatorActions& actions, MediaModel& media, std::vector<Uuid> assetIDs,
                                           bool iconOnly, bool bordered, QWidget* parent) {
    // Worked out before the call below, which moves assetIDs into the builder. Arguments are
    // evaluated in no fixed order, so asking for the size there could find the list already
    // emptied.
    const std::string help = addToPlaylistHelp(assetIDs.size());
    auto* button = new MediaPoolMenuButton(
        help, "Add to Playlist", bordered,
        [&actions, &media, ids = std::move(assetIDs)](QMenu& menu) {
            fillAddToPlaylistMenu(menu, actions, media, ids);
        },
        mediaSnapshotActive(), parent);
    button->setText("Add to Playlist");
    showSymbol(button, "text.badge.plus");
    // Just the starting style; MediaSelectionBar::fit() changes it later as the room changes.
    button->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    return button;
}

MediaPoolMenuButton* makeMoveToFolderMenu(OperatorActions& actions, const MediaQueries& queries,
                                          std::set<Uuid> assetIDs, bool iconOnly, QWidget* parent) {
    auto* button = new MediaPoolMenuButton(
        "Move to Folder. Files stay where they are on disk.", "Move to Folder", true,
        [&actions, &queries, ids = std::move(assetIDs)](QMenu& menu) {
            fillMoveToFolderMenu(menu, actions, queries, ids);
        },
        mediaSnapshotActive(), parent);
    button->setText("Move to Folder");
    showSymbol(button, "folder");
    button->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    return button;
}

}  // namespace velmorant
