/*
 * Shows what viewers get as a small badge and redraws as little as it can. A change in any
 * connected source calls refresh(), which derives a whole new look and compares it with look_;
 * only a difference rebuilds the detail leaf, lays out and repaints. Text that runs with time
 * bypasses this: clock bindings and the single-shot elapsed timer write into the leaf through
 * showLeafText(). The spoken line has a binding of its own, which must exist before the first
 * refresh(), as each refresh ends by using it. formWidth(), placeDetail() and paintEvent() add up
 * the same widths in the same order and must change together.
 */
#include "ui/overlays/ProgramStateBanner.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "app/DelayEditsModel.h"
#include "app/MediaModel.h"
#include "app/MediaState.h"
#include "app/ProgramState.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/SwitchingState.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/stage/ClockLeaf.h"

namespace velmorant {

namespace {

// Shared by formWidth(), placeDetail() and paintEvent(), so the room asked for, the leaf's place
// and the painted parts agree.
constexpr int spacing = 5;
constexpr int sidePadding = 6;
/// The longest a name in the detail is drawn before it is elided in the middle.
constexpr int nameWidthLimit = 180;

using Field = ClocksSnapshot::Field;
using ProgramStateBannerRules::elapsedText;
using ProgramStateBannerRules::secondsBetween;

/// The badge as one accessible element: "Program state", the spoken line as its value.
class BannerAccessible final : public QAccessibleWidget {
public:
    explicit BannerAccessible(ProgramStateBanner* banner) : QAccessibleWidget(banner, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        auto* banner = static_cast<ProgramStateBanner*>(widget());
        switch (t) {
            case QAccessible::Name: return "Program state";
            case QAccessible::Value: return QString::fromStdString(banner->spokenLine());
            case QAccessible::Description: return banner->toolTip();
            default: return QAccessibleWidget::text(t);
        }
    }
    // The detail leaf is a real child widget; hiding it here keeps a screen reader from reading
    // its text apart from the spoken line.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

// Qt asks installed factories about objects of many classes, so anything but this badge gets null,
// which lets Qt go on to another factory.
QAccessibleInterface* bannerAccessibleFactory(const QString&, QObject* object) {
    if (auto* banner = dynamic_cast<ProgramStateBanner*>(object)) return new BannerAccessible(banner);
    return nullptr;
}

}  // namespace

ProgramStateBanner::ProgramStateBanner(const ProgramStateBannerSources& sources, bool compact,
                                       std::optional<Date> heldSince, std::optional<Date> bypassSince, QWidget* parent)
    : ProgramBannerView(heldSince, bypassSince, parent),
      sources_(sources),
      compact_(compact),
      now_([] { return std::chrono::system_clock::now(); }) {
    // The static initialiser runs once in the process, when the first badge is built.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(bannerAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName("ProgramStateBanner");
    setAccessibleName("Program state");
    // The height stays at the hint's 18 or 22, which placeDetail() counts on when it centres the
    // leaf from the widget's top.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    elapsedTick_.setSingleShot(true);
    QObject::connect(&elapsedTick_, &QTimer::timeout, this, [this] { tick(); });

    // The spoken line follows the clocks in its own binding, never through a repaint.
    spokenBinding_ = std::make_unique<ClockLeafBinding>(
        sources_.clocks,
        ClockLeafFunction{{Field::delayFrames, Field::liveFrame, Field::programFrame, Field::recordedSeconds},
                          [this](const Clocks&) {
                              // The held date is read through the base class at each evaluation,
                              // so a later change is spoken too; the constructor parameter of that
                              // name is only the starting value. look_.air is likewise the current
                              // one.
                              return ProgramStateBannerRules::spoken(sources_, look_.air, this->heldSince(), now_());
                          }},
        [this](const std::string& line) {
            setAccessibleDescription(QString::fromStdString(line));
            // The event is built only while an assistive client listens, as this may run on many
            // clock changes.
            if (QAccessible::isActive()) {
                QAccessibleValueChangeEvent event(this, QString::fromStdString(line));
                QAccessible::updateAccessibility(&event);
            }
        });

    // The new value is ignored, since refresh() reads all the sources again. The order in which
    // sources report therefore doesn't matter, and a report that leaves the look equal causes no
    // repaint.
    auto again = [this](const auto&) { refresh(); };
    connections_.push_back(sources_.program.program.connect(again));
    connections_.push_back(sources_.program.programDelay.connect(again));
    connections_.push_back(sources_.recording.engine.connect(again));
    connections_.push_back(sources_.switching.switcher.connect(again));
    connections_.push_back(sources_.media.media.connect(again));
    connections_.push_back(sources_.replay.archive.connect(again));
    connections_.push_back(sources_.delayEdits.isEmergencyActive.connect(again));
    connections_.push_back(sources_.delayEdits.programFadedToBlack.connect(again));
    connections_.push_back(sources_.delayEdits.programMuted.connect(again));
    connections_.push_back(sources_.settings.programDelayEnabled.connect(again));
    connections_.push_back(sources_.settings.emergencyFallback.connect(again));
    connections_.push_back(sources_.mediaModel.mediaDocument.connect(again));
    refresh();
}

// Defined here because the header only declares ClockLeafBinding, and the unique_ptr members need
// the complete type to destroy it.
ProgramStateBanner::~ProgramStateBanner() = default;

// Clearing derived_ makes refresh() treat the look as changed, but an elapsed leaf survives if its
// detail is the same. tick() then rewrites that leaf by the new clock and restarts the timer,
// which was set by the old one.
void ProgramStateBanner::setClock(std::function<Date()> now) {
    now_ = std::move(now);
    derived_ = false;
    refresh();
    tick();
}

void ProgramStateBanner::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    // The leaf gets its font when it is built, so a new size means a new leaf, made after compact_
    // has changed.
    rebuildDetail();
    updateGeometry();
    update();
}

// At most one of the three pointers is set: rebuildDetail() clears them all before it makes a
// leaf.
QLabel* ProgramStateBanner::detailLeaf() const {
    if (staticLeaf_) return staticLeaf_;
    if (clockLeaf_) return clockLeaf_;
    return elapsedLeaf_;
}

std::string ProgramStateBanner::spokenLine() const { return spokenBinding_->text(); }

void ProgramStateBanner::refresh() {
    ProgramBannerLook next = ProgramStateBannerRules::derive(sources_, heldSince(), bypassSince());
    const bool changed = !derived_ || !(next == look_);
    derived_ = true;
    if (changed) {
        // Compared before look_ is overwritten below. Air, fill and ink count as well as the text,
        // because the leaf's palette and the clock binding's air state are fixed when the leaf is
        // built.
        const bool detailChanged = next.detail != look_.detail || next.detailText != look_.detailText ||
                                   next.elideMiddle != look_.elideMiddle || next.since != look_.since ||
                                   next.air != look_.air || next.fill != look_.fill || next.ink != look_.ink || !detailLeaf();
        look_ = std::move(next);
        setToolTip(QString::fromStdString(look_.help));
        if (detailChanged) rebuildDetail();
        updateGeometry();
        placeDetail();
        update();
    } else if (clockBinding_) {
        // Another value the clock detail reads (the delay figures, the build) may have moved.
        clockBinding_->refresh();
    }
    // Runs even when the look is equal, since the spoken line may depend on values that the look
    // doesn't hold.
    spokenBinding_->refresh();
}

QColor ProgramStateBanner::inkColor() const {
    return look_.ink.value_or(Theme::primary(colorSchemeOf(this)));
}

QColor ProgramStateBanner::backgroundColor() const {
    if (look_.fill) return *look_.fill;
    // The neutral fill over the window, made opaque so the detail leaf can paint alone.
    const QColor base = palette().color(QPalette::Window);
    const QColor neutral = Theme::secondary(colorSchemeOf(this));
    // The same 0.2 that paintEvent() uses as alpha, so the leaf blends into the badge. A window
    // channel of 1.0 and a neutral of 0.5 give 1.0 * 0.8 + 0.5 * 0.2 = 0.9.
    const double a = 0.2;
    return QColor::fromRgbF(float(base.redF() * (1 - a) + neutral.redF() * a),
                            float(base.greenF() * (1 - a) + neutral.greenF() * a),
                            float(base.blueF() * (1 - a) + neutral.blueF() * a));
}

QFont ProgramStateBanner::titleFont() const {
    return compact_ ? Fonts::caption(QFont::Bold) : Fonts::subheadline(QFont::Bold);
}

void ProgramStateBanner::rebuildDetail() {
    // The binding goes first because its callback writes to clockLeaf_, which is deleted just
    // below.
    clockBinding_.reset();
    delete staticLeaf_;
    delete clockLeaf_;
    delete elapsedLeaf_;
    staticLeaf_ = nullptr;
    clockLeaf_ = nullptr;
    elapsedLeaf_ = nullptr;
    elapsedTick_.stop();

    auto style = [this](ElidingLabel* leaf) {
        leaf->setFont(compact_ ? Fonts::caption() : Fonts::subheadline());
        leaf->setAutoFillBackground(true);
        QPalette palette = leaf->palette();
        palette.setColor(QPalette::Window, backgroundColor());
        palette.setColor(QPalette::WindowText, inkColor());
        leaf->setPalette(palette);
        leaf->setAttribute(Qt::WA_TransparentForMouseEvents);
        leaf->show();
    };
    switch (look_.detail) {
        case ProgramBannerLook::Detail::none: break;
        case ProgramBannerLook::Detail::text:
            staticLeaf_ = new ElidingLabel(this);
            staticLeaf_->setObjectName("ProgramStateDetail");
            if (look_.elideMiddle) staticLeaf_->setElideMode(Qt::ElideMiddle);
            staticLeaf_->setText(QString::fromStdString(look_.detailText));
            style(staticLeaf_);
            break;
        case ProgramBannerLook::Detail::clock: {
            // Captured by value: the binding serves the air state it was made for, and refresh()
            // rebuilds the leaf when that state changes.
            const ProgramAirState air = look_.air;
            clockLeaf_ = new ElidingLabel(this);
            clockLeaf_->setObjectName("ProgramStateDetail");
            // Styled before the binding exists, so showLeafText() measures widths in the leaf's
            // final font.
            style(clockLeaf_);
            clockBinding_ = std::make_unique<ClockLeafBinding>(
                sources_.clocks,
                ClockLeafFunction{{Field::delayFrames, Field::liveFrame, Field::programFrame, Field::recordedSeconds,
                                   Field::replayOffsetFromLiveSeconds},
                                  [this, air](const Clocks&) { return ProgramStateBannerRules::clockDetail(sources_, air); }},
                [this](const std::string& text) { showLeafText(clockLeaf_, QString::fromStdString(text)); });
            break;
        }
        case ProgramBannerLook::Detail::elapsed:
            elapsedLeaf_ = new ElidingLabel(this);
            elapsedLeaf_->setObjectName("ProgramStateElapsed");
            elapsedLeaf_->setText(QString::fromStdString(elapsedText(look_.since, now_())));
            style(elapsedLeaf_);
            scheduleTick();
            break;
    }
    placeDetail();
}

void ProgramStateBanner::scheduleTick() {
    if (!elapsedLeaf_ || !look_.since) return;
    // Fire just after the elapsed count reaches its next whole second.
    const double elapsed = secondsBetween(*look_.since, now_());
    // The rest of the current second: 12.25 s elapsed leaves 0.75, so the timer gets 750 + 5 = 755
    // ms, and exactly 12 s gives the longest wait, 1005. A start in the future works too, as
    // floor(-0.25) is -1 and leaves 0.25. An elapsed time that isn't finite waits a full second.
    const double toNext = std::isfinite(elapsed) ? 1.0 - (elapsed - std::floor(elapsed)) : 1.0;
    elapsedTick_.start(std::clamp(int(std::ceil(toNext * 1000)) + 5, 5, 1005));
}

void ProgramStateBanner::showLeafText(ElidingLabel* leaf, const QString& text) {
    if (text == leaf->text()) return;
    // Measured before setText(), while the leaf still holds the old text.
    const bool widthChanges =
        leaf->fontMetrics().horizontalAdvance(text) != leaf->fontMetrics().horizontalAdvance(leaf->text());
    leaf->setText(text);
    // Digits share one width, so a running figure keeps its room and only the leaf repaints; a
    // text of another width moves the mute icon, and only then does the badge lay out again.
    if (widthChanges) {
        updateGeometry();
        placeDetail();
        update();
    }
}

void ProgramStateBanner::tick() {
    if (elapsedLeaf_) {
        showLeafText(elapsedLeaf_, QString::fromStdString(elapsedText(look_.since, now_())));
        // The timer is single-shot, so each tick arms the next from the clock itself and lateness
        // doesn't add up.
        scheduleTick();
    }
    spokenBinding_->refresh();
}

int ProgramStateBanner::detailWidth() const {
    const QLabel* leaf = detailLeaf();
    if (!leaf) return 0;
    // The whole advance, fractions rounded up: a room rounded down would cut the text's end.
    const int natural = int(std::ceil(QFontMetricsF(leaf->font()).horizontalAdvance(leaf->text())));
    if (natural == 0) return 0;
    // Only fixed text that elides in the middle is capped: 240 becomes 180, while a clock or
    // elapsed text of 240 keeps its full width.
    return staticLeaf_ && look_.elideMiddle ? std::min(natural, nameWidthLimit) : natural;
}

// With an icon of 16, a title of 60, a detail of 40 and the mute icon: 6 + 16 + 5 + 60 = 87, then
// 5 + 40, then 5 + 16, then 6 makes 159. Without the detail it is 114.
int ProgramStateBanner::formWidth(bool withDetail) const {
    const int iconSize = QFontMetrics(titleFont()).height();
    int width = sidePadding + iconSize + spacing + QFontMetrics(titleFont()).horizontalAdvance(QString::fromStdString(look_.title));
    if (withDetail && detailWidth() > 0) width += spacing + detailWidth();
    if (look_.muted) width += spacing + iconSize;
    return width + sidePadding;
}

QSize ProgramStateBanner::sizeHint() const { return {formWidth(true), compact_ ? 18 : 22}; }

// Leaves out the detail, so a layout may squeeze the badge down to icon, title and mute icon.
QSize ProgramStateBanner::minimumSizeHint() const { return {formWidth(false), compact_ ? 18 : 22}; }

void ProgramStateBanner::resizeEvent(QResizeEvent* event) {
    ProgramBannerView::resizeEvent(event);
    // The detail shows whole or not at all: one pixel short of the full form hides it.
    showsDetail_ = width() >= formWidth(true);
    placeDetail();
}

void ProgramStateBanner::changeEvent(QEvent* event) {
    ProgramBannerView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // The leaf carries its own palette copied from the old colours, so it is built again.
        // Before the first refresh there is no look to build from.
        if (derived_ && detailLeaf()) rebuildDetail();
    }
}

void ProgramStateBanner::placeDetail() {
    QLabel* leaf = detailLeaf();
    if (!leaf) return;
    const int height = compact_ ? 18 : 22;
    const int iconSize = QFontMetrics(titleFont()).height();
    const int x = sidePadding + iconSize + spacing +
                  QFontMetrics(titleFont()).horizontalAdvance(QString::fromStdString(look_.title)) + spacing;
    const int h = leaf->fontMetrics().height();
    leaf->setGeometry(x, (height - h) / 2, detailWidth(), h);
    // Overrides the show() done while styling, so a leaf built in a narrow badge stays hidden.
    leaf->setVisible(showsDetail_ && detailWidth() > 0);
}

void ProgramStateBanner::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The badge takes only the width of its form and sits at the left, even in a wider widget.
    const int width = formWidth(showsDetail_);
    const int height = compact_ ? 18 : 22;
    const QRectF badge(0, (this->height() - height) / 2.0, width, height);
    QPainterPath shape;
    shape.addRoundedRect(badge, 4, 4);
    if (look_.fill) {
        painter.fillPath(shape, *look_.fill);
    } else {
        QColor neutral = Theme::secondary(colorSchemeOf(this));
        neutral.setAlphaF(0.2f);
        painter.fillPath(shape, neutral);
    }
    if (look_.innerBorder) {
        QColor white(255, 255, 255);
        white.setAlphaF(0.85f);
        painter.setPen(QPen(white, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(badge.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    }
    const QColor ink = inkColor();
    const QFont font = titleFont();
    const int iconSize = QFontMetrics(font).height();
    double x = sidePadding;
    SymbolIcon::paint(painter, QRectF(x, badge.center().y() - iconSize / 2.0, iconSize, iconSize), look_.symbol, ink);
    x += iconSize + spacing;
    painter.setFont(font);
    painter.setPen(ink);
    const QString title = QString::fromStdString(look_.title);
    const int titleWidth = QFontMetrics(font).horizontalAdvance(title);
    painter.drawText(QRectF(x, badge.top(), titleWidth + 1, height), Qt::AlignVCenter | Qt::AlignLeft, title);
    x += titleWidth;
    // The leaf paints the detail itself; here its room is only skipped, so the mute icon lands
    // after it.
    if (showsDetail_ && detailWidth() > 0) x += spacing + detailWidth();
    if (look_.muted) {
        x += spacing;
        // A look with its own ink colours the mute icon too; otherwise the icon stands out in the
        // on-air colour.
        QColor muteInk = look_.ink ? *look_.ink : Theme::onAir();
        SymbolIcon::paint(painter, QRectF(x, badge.center().y() - iconSize / 2.0, iconSize, iconSize), "speaker.slash.fill",
                          muteInk);
    }
}

}  // namespace velmorant
