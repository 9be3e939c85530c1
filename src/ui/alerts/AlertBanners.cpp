#include "ui/alerts/AlertBanners.h"

#include <algorithm>

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AlertsModel.h"
#include "app/DelayEditsModel.h"
#include "app/ProgramState.h"
#include "ui/alerts/AlertListPopover.h"
#include "ui/alerts/model/AlertRanking.h"
#include "ui/alerts/model/PlainToolTip.h"
#include "ui/alerts/AlertRowParts.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/SurfaceLook.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/TranslucentSurface.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {
constexpr int spacing = 8, iconWidth = 20, textMinimum = 60, textIdeal = 160, dismissSide = 24;
// Above and below the texts when they wrap.
constexpr int textPadding = 4;
constexpr int fadeMilliseconds = 200;

}  // namespace

AlertBanners::AlertBanners(AlertsModel& alerts, ProgramState& program, DelayEditsModel& delayEdits,
                           AlertWording wording, QWidget* parent)
    : QWidget(parent), alerts_(alerts), wording_(std::move(wording)) {
    setObjectName("AlertBanners");
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(bannerInset + rowInset, 0, bannerInset + rowInset, 0);
    row_->setSpacing(spacing);
    // The stage gives the width; the row drops its remedy rather than widen the banner.
    row_->setSizeConstraint(QLayout::SetNoConstraint);

    textColumn_ = new QWidget(this);
    auto* texts = new QVBoxLayout(textColumn_);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    title_ = new ElidingLabel(textColumn_);
    title_->setFont(Fonts::headline());
    detail_ = new ElidingLabel(textColumn_);
    detail_->setFont(Fonts::subheadline());
    QPalette secondary = detail_->palette();
    secondary.setColor(QPalette::WindowText, Theme::secondary(colorSchemeOf(this)));
    detail_->setPalette(secondary);
    texts->addWidget(title_);
    texts->addWidget(detail_);
    textColumn_->setMinimumWidth(textMinimum);
    // The column takes its width from the row's layout, after the banner's own resize.
    textColumn_->installEventFilter(this);
    textColumn_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Screen readers hear the column as one element.
    title_->setAccessibleName({});
    detail_->setAccessibleName({});

    remedy_ = AlertRowParts::remedyButton("", [this] {
        if (!action_) return;
        const auto run = action_->run;
        run();
    }, this);
    more_ = new QToolButton(this);
    more_->setAutoRaise(true);
    more_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    more_->setLayoutDirection(Qt::RightToLeft);  // the chevron after the count
    more_->setFont(Fonts::subheadline(QFont::DemiBold));
    more_->setIconSize(QSize(10, 10));
    // Never compressed: a narrow banner wraps its texts instead.
    more_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(more_, &QToolButton::clicked, this, [this] { setShowsMore(true); });
    dismiss_ = AlertRowParts::dismissButton("", [this] {
        if (shown_) AlertRowParts::dismissTitle(alerts_, shown_->title);
    }, this);

    row_->addWidget(textColumn_, 1);
    row_->addWidget(remedy_);
    row_->addWidget(more_);
    row_->addWidget(dismiss_);

    list_ = new AlertListPopover(alerts_, wording_, this);
    listClosed_ = list_->connectClose([this] { showsMore_ = false; });

    const auto redraw = [this](const auto&) { refresh(); };
    alertsChanged_ = alerts_.alerts.connect(redraw);
    delay_ = program.programDelay.connect(redraw);
    // What viewers see during an emergency cut follows Program's source.
    source_ = program.program.connect(redraw);
    emergency_ = delayEdits.isEmergencyActive.connect(redraw);
    hide();
    refresh();
    built_ = true;
}

AlertBanners::~AlertBanners() = default;

QLabel* AlertBanners::titleLabel() const { return title_; }
QLabel* AlertBanners::detailLabel() const { return detail_; }

QSize AlertBanners::sizeHint() const {
    int width = 2 * (bannerInset + rowInset) + iconWidth + spacing + textIdeal + spacing + dismissSide;
    if (action_) width += remedy_->sizeHint().width() + spacing;
    if (!more_->isHidden()) width += more_->sizeHint().width() + spacing;
    // Wrapped texts make the row as tall as their lines; one line each fits the row's height.
    return {width, wraps_ ? std::max(rowHeight, textHeight_ + 2 * textPadding) : rowHeight};
}

QSize AlertBanners::minimumSizeHint() const {
    // The buttons are never compressed, and the texts wrap no narrower than their longest word.
    int width = 2 * (bannerInset + rowInset) + iconWidth + spacing + textColumnMinimum() + spacing +
                std::max(dismissSide, dismiss_->sizeHint().width());
    if (!more_->isHidden()) width += more_->sizeHint().width() + spacing;
    return {width, rowHeight};
}

int AlertBanners::textColumnMinimum() const {
    // The title on two lines at most where the stage has the room; never a word cut.
    int widest = titleRoom();
    const auto words = [&](const QLabel* label) {
        if (label->text().isEmpty()) return;
        const QFontMetrics metrics(label->font());
        for (const QString& word : label->text().split(' ', Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word) + 1);
    };
    words(title_);
    words(detail_);
    return widest;
}

int AlertBanners::titleRoom() const {
    // The narrowest column that holds the whole title on at most two lines.
    if (!shown_) return textMinimum;
    const QString title = q(AlertText::displayTitle(*shown_));
    const QFontMetrics metrics(title_->font());
    const auto fits = [&](int width) {
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, title);
        return wrapped.height() <= 2 * metrics.lineSpacing() && wrapped.width() <= width;
    };
    int low = textMinimum, high = std::max(textMinimum, metrics.horizontalAdvance(title));
    if (fits(low)) return low;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (fits(middle) ? high : low) = middle;
    }
    return high;
}

int AlertBanners::rowWidthWithRemedy() const {
    int width = 2 * (bannerInset + rowInset) + iconWidth + spacing + titleRoom() + spacing +
                remedy_->sizeHint().width() + spacing + std::max(dismissSide, dismiss_->sizeHint().width());
    if (!more_->isHidden()) width += more_->sizeHint().width() + spacing;
    return width;
}

void AlertBanners::fitRemedy() { remedy_->setVisible(action_.has_value() && rowWidthWithRemedy() <= width()); }

void AlertBanners::fitTitle() {
    if (!shown_) return;
    const int room = std::max(textColumn_->contentsRect().width(), 1);
    // A text too long for its line wraps onto as many lines as it needs: the banner grows
    // rather than cut a word short.
    bool wraps = false;
    const auto fit = [room, &wraps](ElidingLabel* label) {
        const bool wrapped = QFontMetrics(label->font()).horizontalAdvance(label->text()) > room;
        label->setWordWrap(wrapped);
        wraps = wraps || wrapped;
        return wrapped ? label->heightForWidth(room) : label->sizeHint().height();
    };
    const bool titleWraps = QFontMetrics(title_->font()).horizontalAdvance(title_->text()) > room;
    int height = fit(title_);
    // A wrapped title takes the detail's line as well; the detail stays in the tool tip and
    // in what is read out.
    const bool detailShown = !titleWraps && !detail_->text().isEmpty();
    detail_->setVisible(detailShown);
    if (detailShown) height += fit(detail_);
    if (height != textHeight_ || wraps != wraps_) {
        textHeight_ = height;
        wraps_ = wraps;
        updateGeometry();
    }
}

bool AlertBanners::eventFilter(QObject* watched, QEvent* event) {
    if (watched == textColumn_ && event->type() == QEvent::Resize) fitTitle();
    return QWidget::eventFilter(watched, event);
}

void AlertBanners::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitRemedy();
}

void AlertBanners::setShowsMore(bool shows) {
    if (shows == showsMore_) return;
    showsMore_ = shows;
    if (shows) list_->showAnchored(more_);
    else list_->closeList();
}

void AlertBanners::refresh() {
    const std::vector<OperatorAlert>& alerts = alerts_.alerts();
    if (alerts.empty() && showsMore_) setShowsMore(false);
    // The list's rows follow the same live state as the banner while it is open.
    list_->followLiveDetails();
    const auto banner = AlertRanking::bannered(alerts);
    if (!banner) {
        const bool wasShown = shown_.has_value();
        shown_.reset();
        action_.reset();
        if (wasShown) fade(false);
        return;
    }
    const bool changed = !shown_ || shown_->id != banner->id;
    const bool newSeverity = !shown_ || shown_->severity != banner->severity;
    shown_ = banner;

    const std::string title = AlertText::displayTitle(*banner);
    const std::string detail = wording_.detail(*banner);
    title_->setText(q(title));
    detail_->setText(q(detail));
    // The whole texts are also the tool tips of their lines.
    title_->setToolTip(plainToolTip(title_->text()));
    detail_->setToolTip(plainToolTip(detail_->text()));
    detail_->setVisible(!detail.empty());
    textColumn_->setToolTip(plainToolTip(q(AlertRowParts::toolTip(title, detail))));
    textColumn_->setAccessibleName(q(detail.empty() ? title : title + ", " + detail));
    textColumn_->setMinimumWidth(textColumnMinimum());
    if (newSeverity || !icon_) {
        if (icon_) icon_->deleteLater();
        icon_ = AlertRowParts::severityIcon(banner->severity, this);
        row_->insertWidget(0, icon_);
    }

    action_ = wording_.action(*banner);
    if (action_) remedy_->setText(q(action_->title));

    const auto more = AlertRanking::moreButton(AlertRanking::others(alerts));
    more_->setVisible(more.has_value());
    if (more) {
        const QColor ink = more->critical ? RoleInk{Theme::Role::destructive}.resolve(this)
                                          : Theme::secondary(colorSchemeOf(this));
        QPalette palette = more_->palette();
        palette.setColor(QPalette::ButtonText, ink);
        more_->setPalette(palette);
        more_->setIcon(QIcon(SymbolIcon::pixmap("chevron.down", 10, ink)));
        more_->setText(q(more->label));
        more_->setToolTip(q(more->toolTip));
        more_->setAccessibleName(q(more->accessibleName));
        more_->setAccessibleDescription(q(more->accessibleHint));
    }
    dismiss_->setAccessibleName(q("Dismiss " + title));
    fitTitle();
    fitRemedy();
    updateGeometry();
    update();
    // A banner built over an alert shows it at once; only later changes fade.
    if (changed && !built_) show();
    else if (changed) fade(true);
}

void AlertBanners::fade(bool in) {
    // The effect exists only while a fade runs: drawn through an effect, the banner would paint
    // into an offscreen layer at every change of its texts.
    double from = in ? 0.0 : 1.0;
    if (auto* running = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect())) from = running->opacity();
    setGraphicsEffect(nullptr);
    if (AccessibilitySettings::current().reduceMotion()) {
        setVisible(in);
        return;
    }
    auto* effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(from);
    setGraphicsEffect(effect);
    show();
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(fadeMilliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(from);
    animation->setEndValue(in ? 1.0 : 0.0);
    connect(animation, &QPropertyAnimation::finished, this, [this] {
        if (!shown_) hide();
        setGraphicsEffect(nullptr);
    });
    animation->start();
}

void AlertBanners::paintEvent(QPaintEvent*) {
    if (!shown_) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(bannerInset, 0, -bannerInset, 0);
    QPainterPath path;
    path.addRoundedRect(area, cornerRadius, cornerRadius);
    const SurfaceLook look = FloatingSurfaceRules::look(currentSurfaceForm(AccessibilitySettings::current().values()),
                                                        palette().window().color(), colorSchemeOf(this));
    if (look.layer.isValid()) painter.fillPath(path, look.layer);
    painter.fillPath(path, look.fill);
    if (look.strokeWidth > 0) {
        painter.setPen(QPen(look.stroke, look.strokeWidth));
        const double half = look.strokeWidth / 2;
        QPainterPath inner;
        inner.addRoundedRect(area.adjusted(half, half, -half, -half), cornerRadius - half, cornerRadius - half);
        painter.drawPath(inner);
    }
}

}  // namespace velmorant
