/*
 * Shows a link's import as a tile that is itself a button: pressing it opens the sheet, while the
 * small corner button clears the import. setJob() and setCompact() store what changed and call
 * apply(), which sets the width, texts and corner button and asks for a repaint; paintEvent() then
 * draws from the same job_. A job with a failure gets a short message, one without a progress bar
 * and a status line.
 */
#include "ui/tiles/YouTubeInputDownloadTile.h"

#include <algorithm>

#include <QAccessible>
#include <QPainter>
#include <QToolButton>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/tiles/TileOutline.h"

namespace velmorant {

namespace {
constexpr int padding = 6;
}

YouTubeInputDownloadTile::YouTubeInputDownloadTile(Actions actions, QWidget* parent)
    : QAbstractButton(parent), actions_(std::move(actions)) {
    installMixerAccessibility();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFocusPolicy(Qt::NoFocus);
    // A child button takes its own clicks, so clearing does not also press the tile beneath it.
    corner_ = new QToolButton(this);
    corner_->setAutoRaise(true);
    corner_->setFocusPolicy(Qt::NoFocus);
    corner_->setIcon(QIcon(SymbolIcon::pixmap("xmark.circle.fill", 28, Theme::secondary(colorSchemeOf(this)))));
    corner_->setIconSize({14, 14});
    connect(corner_, &QToolButton::clicked, this, [this] {
        if (actions_.clear) actions_.clear();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (actions_.openSheet) actions_.openSheet();
    });
    // Needs corner_ in place; it gives the tile its width and texts before a job is set.
    apply();
}

void YouTubeInputDownloadTile::setJob(const YouTubeImportJob& job) {
    // An equal job stops here, so repeated refreshes of the bar neither repaint the tile nor
    // announce its value again.
    if (job == job_) return;
    job_ = job;
    apply();
}

void YouTubeInputDownloadTile::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    apply();
}

void YouTubeInputDownloadTile::apply() {
    using namespace YouTubeDownloadTileRules;
    // Qualified because plain `width` would find QWidget::width() before the function from the
    // using directive.
    setFixedWidth(YouTubeDownloadTileRules::width(compact_));
    setToolTip(QString::fromStdString(help(job_)));
    setAccessibleName(QString::fromStdString(accessibilityLabel(job_)));
    // The event carries the new value, so a screen reader can follow the progress; it is built
    // only while accessibility is in use.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, accessibleValueText());
        QAccessible::updateAccessibility(&event);
    }
    corner_->setVisible(showsCornerButton(job_));
    corner_->setToolTip(QString::fromStdString(cornerHelp(job_)));
    corner_->setAccessibleName(QString::fromStdString(cornerLabel(job_)));
    update();
}

QString YouTubeInputDownloadTile::accessibleValueText() const {
    return QString::fromStdString(YouTubeDownloadTileRules::accessibilityValue(job_));
}

QStringList YouTubeInputDownloadTile::accessibleActionNames() const { return {QAccessibleActionInterface::pressAction()}; }

void YouTubeInputDownloadTile::accessibleAction(const QString& name) {
    if (name == QAccessibleActionInterface::pressAction()) click();
}

// The 72 is just a preference: the vertical policy is Expanding, so the layout decides the height.
QSize YouTubeInputDownloadTile::sizeHint() const { return {YouTubeDownloadTileRules::width(compact_), 72}; }

void YouTubeInputDownloadTile::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    const QSize hint(22, 22);
    // The button is in no layout, so each resize has to place it again: in a tile 100 wide it
    // starts at x = 78.
    corner_->setGeometry(width() - hint.width(), 0, hint.width(), hint.height());
}

void YouTubeInputDownloadTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor secondary = Theme::secondary(scheme);
    const QRectF bounds(rect());
    QColor fill = secondary;
    fill.setAlphaF(0.08f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(bounds, TileOutline::corner, TileOutline::corner);
    TileOutline::paint(painter, bounds, secondary);

    const bool failed = job_.failure.has_value();
    const QRectF content = bounds.adjusted(padding, padding, -padding, -padding);
    const QFont title = Fonts::caption(QFont::DemiBold);
    const QFontMetricsF titleMetrics(title);
    const double rowHeight = std::max(14.0, titleMetrics.height());
    SymbolIcon::paint(painter, QRectF(content.left(), content.top(), 14, rowHeight),
                      failed ? "exclamationmark.triangle.fill" : "play.rectangle.fill",
                      failed ? Theme::caution() : secondary);
    painter.setPen(Theme::primary(scheme));
    painter.setFont(title);
    // The 18 is the symbol's 14 and a gap of 4, taken off the width as well so the text ends at
    // the padding.
    painter.drawText(QRectF(content.left() + 18, content.top(), content.width() - 18, rowHeight),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     titleMetrics.elidedText("YouTube video", Qt::ElideRight, content.width() - 18));
    double y = content.top() + rowHeight + 3;
    const QFont small = Fonts::text(9);
    const QFontMetricsF smallMetrics(small);
    painter.setFont(small);
    painter.setPen(secondary);
    if (failed) {
        painter.drawText(QRectF(content.left(), y, content.width(), smallMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine,
                         "Couldn't add it");
        return;
    }
    // The progress bar, then the status line.
    const QRectF track(content.left(), y + 1, content.width(), 4);
    QColor trackColor = secondary;
    trackColor.setAlphaF(0.25f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, 2, 2);
    const double shown = YouTubeDownloadTileRules::percent(job_.fraction) / 100.0;
    // Nothing is filled at 0; at 50 percent a track 88 wide gets a fill 44 wide.
    if (shown > 0) {
        painter.setBrush(Theme::program());
        painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * shown, track.height())), 2, 2);
    }
    y = track.bottom() + 3;
    painter.setPen(secondary);
    painter.drawText(QRectF(content.left(), y, content.width(), smallMetrics.height()), Qt::AlignLeft | Qt::TextSingleLine,
                     QString::fromStdString(YouTubeDownloadTileRules::status(job_)));
}

}  // namespace velmorant
