/*
 * Lays out and draws a monitor: a header row above a 16:9 well that stacks video, slate, overlay
 * and a decoration layer. Setters store their state, then either rebuild the header, re-run
 * `placeWell` or repaint the decoration, which reads tally, ring and corner values from the frame
 * as it paints. `placeWell` is the one place that sets geometry and stacking order, so a change
 * that adds, replaces or resizes a layer has to end there. The ring and tally animations only move
 * a number and ask the decoration to redraw, leaving the video widget's geometry alone.
 */
#include "ui/stage/MonitorFrame.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/CachedLayer.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/stage/FitChooser.h"

namespace velmorant {

namespace {
// The gap between header and well. `heightForWidth` and `placeWell` both count it; if they
// disagreed, the well would no longer have the 16:9 height the layout was asked for.
constexpr int stackSpacing = 6;
constexpr int truncatedWidth = 64;
constexpr double ringOpacityShown = 0.9;
constexpr int animationMilliseconds = 200;

QFont subheadline() { return Fonts::subheadline(); }
}  // namespace

// ---- The well: the well colour, and the picture, slate and overlay on the picture rectangle.

class MonitorFrame::Well : public PaintCounted<QWidget> {
public:
    explicit Well(MonitorFrame* frame) : PaintCounted<QWidget>(frame), frame_(frame) {
        // Everything inside the well takes the dark appearance.
        QPalette dark = palette();
        // Child widgets without a palette of their own inherit these colours, so labels over the
        // picture stay light on dark even when the rest of the window is light.
        dark.setColor(QPalette::Window, Theme::well());
        dark.setColor(QPalette::WindowText, Theme::primary(ColorScheme::dark));
        dark.setColor(QPalette::Text, Theme::primary(ColorScheme::dark));
        setPalette(dark);
        setAutoFillBackground(false);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        PaintCounted<QWidget>::paintEvent(event);
        QPainter painter(this);
        painter.fillRect(rect(), Theme::well());
    }

private:
    MonitorFrame* frame_;
};

// ---- Over everything in the well: the corners painted in the frame's background, the tally
// border and the highlight ring. Pointer input passes through.

class MonitorFrame::Decoration : public PaintCounted<QWidget> {
public:
    // Parented to the well but reading its state from the frame, so setters need only call
    // `update()` on it.
    explicit Decoration(MonitorFrame* frame, QWidget* parent) : PaintCounted<QWidget>(parent), frame_(frame) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        PaintCounted<QWidget>::paintEvent(event);
        // Drawn once for what it shows and blitted along the edges at each picture beneath it.
        const double radius = frame_->cornerRadius();
        std::vector<TallyStroke::Line> lines = frame_->shownTallyLines();
        const QColor background = frame_->palette().color(QPalette::Window);
        // How far in from the edge anything is drawn, the corner arcs included. With a radius of 8
        // and a line of inset 0, width 3 and radius 8, this gives 11, and 13 is passed on below. A
        // decoration reaching further inward must enlarge it.
        double edge = radius;
        for (const TallyStroke::Line& line : lines) edge = std::max(edge, line.inset + line.width + line.radius);
        // Holds each value the drawing below reads from the frame; size and pixel ratio are passed
        // separately. Anything new that the drawing depends on belongs in the key too, or a stale
        // layer could be reused.
        const Key key{background.rgba(), radius, frame_->ringOpacity_, lines};
        QPainter painter(this);
        layer_.paint(
            painter, size(), devicePixelRatioF(), key,
            [&](QPainter& layer) {
                layer.setRenderHint(QPainter::Antialiasing);
                const QRectF box(rect());
                // The well is rounded by painting over its corners (a mask on a video surface is costly).
                QPainterPath outside;
                outside.addRect(box);
                QPainterPath rounded;
                rounded.addRoundedRect(box, radius, radius);
                layer.fillPath(outside.subtracted(rounded), background);
                TallyStroke::paint(layer, box, lines);
                if (frame_->ringOpacity_ > 0) {
                    QColor white(Qt::white);
                    white.setAlphaF(frame_->ringOpacity_);
                    TallyStroke::paint(layer, box, {{white, 2, 0, radius, {}}});
                }
            },
            edge + 2);
    }

private:
    struct Key {
        QRgb background;
        double radius, ring;
        std::vector<TallyStroke::Line> lines;
        bool operator==(const Key&) const = default;
    };
    MonitorFrame* frame_;
    CachedLayer<Key> layer_;
};

// Fills a menu on demand and runs it modally at `at`, a global position as `QMenu::exec` expects.
// An empty function, or one that adds no entries, shows no menu at all.
void execContextEntries(QWidget* owner, const std::function<void(QMenu&)>& entries, const QPoint& at) {
    if (!entries) return;
    QMenu menu(owner);
    entries(menu);
    if (!menu.isEmpty()) menu.exec(at);
}

// ---- MonitorFrame

MonitorFrame::MonitorFrame(Clocks& clocks, Header header, bool compact, QWidget* video, QWidget* overlay,
                           QWidget* headerTrailing, QWidget* parent)
    : QWidget(parent), clocks_(clocks), header_(std::move(header)), compact_(compact), trailing_(headerTrailing) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask `heightForWidth`, and the well would lose its 16:9
    // shape as the column changes width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    headerWidget_ = new PaintCounted<QWidget>(this);
    headerLayout_ = new QHBoxLayout(headerWidget_);
    headerLayout_->setContentsMargins(0, 0, 0, 0);
    headerLayout_->setSpacing(8);
    well_ = new Well(this);
    video_ = video ? video : new QWidget;
    video_->setParent(well_);
    overlay_ = overlay;
    if (overlay_) overlay_->setParent(well_);
    decoration_ = new Decoration(this, well_);
    ring_.setDuration(animationMilliseconds);
    ring_.setEasingCurve(QEasingCurve::InOutQuad);
    QObject::connect(&ring_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        ringOpacity_ = value.toDouble();
        decoration_->update();
    });
    tallyChange_.setDuration(animationMilliseconds);
    tallyChange_.setEasingCurve(QEasingCurve::InOutQuad);
    // This runs a blend factor from 0 to 1 between two sets of lines, whereas `ring_` animates the
    // opacity itself and gets its end values on each change.
    tallyChange_.setStartValue(0.0);
    tallyChange_.setEndValue(1.0);
    QObject::connect(&tallyChange_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        tallyProgress_ = value.toDouble();
        decoration_->update();
    });
    // The tally lines depend on the contrast and colour settings and are worked out at paint time,
    // so a repaint is enough to follow a change.
    accessibility_ = AccessibilitySettings::current().connect([this](const auto&) { decoration_->update(); });
    buildHeader(nullptr);
    placeWell();
}

MonitorFrame::~MonitorFrame() {
    // The handlers of both animations write to members and repaint the decoration, so they are
    // halted before teardown begins.
    ring_.stop();
    tallyChange_.stop();
}

// Builds one version of the subtitle for the slot to choose from. `nothing` is a zero-size box
// that fits any width; the others hold the symbol, if there is one, and all but `symbolOnly` add
// the text.
QWidget* MonitorFrame::subtitleCandidate(SubtitleForm form) {
    auto* box = new QWidget;
    if (form == SubtitleForm::nothing) {
        box->setFixedSize(0, 0);
        return box;
    }
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const ColorScheme scheme = colorSchemeOf(this);
    if (header_.subtitleSymbol) {
        const QColor color = header_.subtitleSymbolRole ? RoleInk{*header_.subtitleSymbolRole}.resolve(scheme)
                                                        : Theme::primary(scheme);
        auto* symbol = new QLabel(box);
        symbol->setPixmap(SymbolIcon::pixmap(*header_.subtitleSymbol, 13, color));
        symbol->setFixedSize(13, 13);
        symbol->setObjectName("subtitleSymbol");
        layout->addWidget(symbol);
    }
    if (form == SubtitleForm::symbolOnly) return box;
    ElidingLabel* text = nullptr;
    // A clock-driven subtitle takes precedence over the fixed string when both are set. Each form
    // gets its own leaf, but only the full form's is remembered in `subtitleLeafText_`.
    if (header_.subtitleLeaf) {
        auto* leaf = new ClockLeafText(clocks_, *header_.subtitleLeaf, box);
        if (form == SubtitleForm::full) subtitleLeafText_ = leaf;
        text = leaf;
    } else if (!header_.subtitle.empty()) {
        text = new ElidingLabel(box);
        text->setText(QString::fromStdString(header_.subtitle));
    }
    if (text) {
        text->setObjectName("subtitleText");
        text->setFont(subheadline());
        const bool increased = AccessibilitySettings::current().increaseContrast();
        const QColor color = header_.subtitleRole ? RoleInk{*header_.subtitleRole}.resolve(scheme)
                                                  : (increased ? Theme::primary(scheme) : Theme::secondary(scheme));
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, color);
        text->setPalette(palette);
        if (form == SubtitleForm::truncated) {
            text->setElideMode(MonitorHeader::subtitleElideMode(header_.subtitleRole));
            text->setMinimumWidth(truncatedWidth);
            text->setMaximumWidth(truncatedWidth);
        }
        layout->addWidget(text);
    }
    // Pins the box to its content so the chooser measures a definite width: with a symbol, 13 + 4
    // + 64 = 81; without one, 64.
    if (form == SubtitleForm::truncated) box->setFixedWidth(box->sizeHint().width());
    return box;
}

// Rebuilds the whole row from `header_`, so title and subtitle pointers obtained earlier are
// invalid afterwards. The trailing controls survive each rebuild, and the accessory does when the
// same one is passed again; a different or null accessory deletes the old one.
void MonitorFrame::buildHeader(QWidget* titleAccessory) {
    // The help leaf belongs to the old title label: released before the label goes with it.
    delete titleHelpLeaf_;
    titleHelpLeaf_ = nullptr;
    // Clear the row, keeping the trailing controls.
    while (QLayoutItem* item = headerLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget(); widget && widget != trailing_ && widget != accessory_) delete widget;
        delete item;
    }
    if (accessory_ && accessory_ != titleAccessory) delete accessory_.data();
    // The slot and its candidates were deleted with the row above; these pointers must not outlive
    // them, since a header without a subtitle creates no replacement.
    subtitleSlot_ = nullptr;
    subtitleLeafText_ = nullptr;
    accessory_ = titleAccessory;

    title_ = new QLabel(QString::fromStdString(header_.title), headerWidget_);
    title_->setTextFormat(Qt::PlainText);
    title_->setObjectName("monitorTitle");
    title_->setFont(compact_ ? Fonts::text(11, QFont::DemiBold) : Fonts::text(13, QFont::DemiBold));
    // A fixed policy keeps the title at its full width, so a narrow header takes the room from the
    // subtitle instead.
    title_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    markAsHeading(title_);
    if (header_.titleHelpLeaf) titleHelpLeaf_ = new ClockLeafHelp(title_, clocks_, *header_.titleHelpLeaf);
    else optionalHelp(title_, header_.titleHelp);
    headerLayout_->addWidget(title_);
    if (accessory_) headerLayout_->addWidget(accessory_);
    if (header_.hasSubtitleSlot()) {
        subtitleSlot_ = new FitChooser(FitChooser::Axis::horizontal, headerWidget_);
        subtitleSlot_->setObjectName("subtitleSlot");
        subtitleSlot_->setFont(subheadline());
        for (SubtitleForm form : MonitorHeader::subtitleForms(header_.subtitleWins))
            subtitleSlot_->add(subtitleCandidate(form));
        // Short of room the slot gives way (the candidates decide what it shows).
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // When the subtitle wins, the slot shares spare width 2 to 1 with the stretch added after
        // it; otherwise the stretch takes the spare width.
        policy.setHorizontalStretch(header_.subtitleWins ? 2 : 0);
        subtitleSlot_->setSizePolicy(policy);
        headerLayout_->addWidget(subtitleSlot_, 0, Qt::AlignVCenter);
    }
    headerLayout_->addStretch(1);
    headerLayout_->addSpacing(4);
    if (trailing_) {
        trailing_->setParent(headerWidget_);
        headerLayout_->addWidget(trailing_, 0, Qt::AlignVCenter);
    }
    headerWidget_->setFixedHeight(headerHeight(compact_));
    updateAccessibility();
}

void MonitorFrame::setHeader(Header header, QWidget* titleAccessory) {
    // Equal input returns early, which keeps the existing labels and leaves instead of recreating
    // them on each refresh.
    if (header == header_ && titleAccessory == accessory_) return;
    header_ = std::move(header);
    buildHeader(titleAccessory);
    placeWell();
}

std::optional<MonitorFrame::SubtitleForm> MonitorFrame::shownSubtitleForm() const {
    if (!subtitleSlot_) return std::nullopt;
    // The chosen index counts candidates in the order `buildHeader` added them, so both must walk
    // the same list for the same `subtitleWins`.
    return MonitorHeader::subtitleForms(header_.subtitleWins)[size_t(subtitleSlot_->chosen())];
}

void MonitorFrame::updateAccessibility() {
    const std::optional<std::string> slateTitle = slate_ ? std::optional(slate_->title) : std::nullopt;
    setAccessibleName(QString::fromStdString(MonitorHeader::accessibilityText(header_.title, header_.subtitle, slateTitle)));
}

std::vector<TallyStroke::Line> MonitorFrame::shownTallyLines() const {
    const auto& access = AccessibilitySettings::current().values();
    std::vector<TallyStroke::Line> lines =
        TallyStroke::lines(tally_, cornerRadius(), access.increaseContrast, access.differentiateWithoutColor);
    // Below 1 a change is under way and the result lies between the old and the new lines; at 1
    // `tallyFrom_` is ignored.
    return tallyProgress_ < 1 ? TallyStroke::blended(tallyFrom_, lines, tallyProgress_) : lines;
}

void MonitorFrame::setTally(MonitorTally tally) {
    if (tally == tally_) return;
    // A change eases from what is drawn now, also when an earlier change is still under way.
    std::vector<TallyStroke::Line> from = shownTallyLines();
    // `from` had to be taken before this, because `shownTallyLines` reads the tally and progress
    // changed here. Interrupted at 0.5, the half-blended lines become the new starting point, so
    // nothing jumps.
    tally_ = tally;
    tallyChange_.stop();
    // The default is an immediate switch; a hidden frame or reduced motion stays at 1 and draws
    // the new tally outright.
    tallyProgress_ = 1;
    if (!AccessibilitySettings::current().reduceMotion() && isVisible()) {
        tallyFrom_ = std::move(from);
        tallyProgress_ = 0;
        tallyChange_.start();
    }
    decoration_->update();
}

void MonitorFrame::setHighlighted(bool highlighted) {
    if (highlighted == highlighted_) return;
    highlighted_ = highlighted;
    // With reduce motion the ring never shows.
    const bool reduceMotion = AccessibilitySettings::current().reduceMotion();
    const double target = highlighted_ && !reduceMotion ? ringOpacityShown : 0;
    ring_.stop();
    if (reduceMotion) {
        ringOpacity_ = target;
        decoration_->update();
        return;
    }
    // Starts from the current opacity, not from an end value: switched off while at 0.45, the ring
    // fades from 0.45 to 0 without a jump.
    ring_.setStartValue(ringOpacity_);
    ring_.setEndValue(target);
    ring_.start();
}

// Creates, updates or deletes the slate view to match. An existing view is reused for a new slate,
// and `placeWell` then sets its geometry, its stacking and whether the overlay lets clicks
// through.
void MonitorFrame::setSlate(std::optional<MonitorSlate> slate) {
    const bool had = slate_.has_value();
    slate_ = std::move(slate);
    if (!slate_) {
        delete slateView_;
        slateView_ = nullptr;
    } else if (slateView_) {
        slateView_->setSlate(*slate_);
    } else {
        slateView_ = new MonitorSlateView(*slate_, compact_, well_);
        slateView_->show();
    }
    // Skipped only when there was no slate before and there is none now; a replaced slate may
    // carry a different title, which is part of the accessible name.
    if (had != slate_.has_value() || slate_) updateAccessibility();
    placeWell();
}

void MonitorFrame::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    // Passing the current accessory back keeps it alive through the rebuild; null would delete it.
    buildHeader(accessory_);
    if (slate_) {
        // The view receives `compact_` only when constructed, so it is dropped and `setSlate`
        // makes a new one in the new size.
        delete slateView_;
        slateView_ = nullptr;
        setSlate(slate_);
    }
    placeWell();
}

void MonitorFrame::setVideo(QWidget* video) {
    // The frame owns its video widget: the previous one is destroyed here, and null leaves an
    // empty widget in its place.
    delete video_;
    video_ = video ? video : new QWidget;
    video_->setParent(well_);
    // A widget given a new parent is hidden until shown, even if that parent is already on screen.
    video_->show();
    placeWell();
}

QWidget* MonitorFrame::well() const { return well_; }

QRectF MonitorFrame::pictureRect() const { return fit169(QRectF(well_->rect())); }

double MonitorFrame::cornerRadius() const {
    // This platform has no newer chrome: the older corners, whatever the forcing flag says.
    return monitorCornerRadius(false);
}

int MonitorFrame::framePaints() const {
    return paints_ + headerWidget_->paints() + well_->paints() + decoration_->paints();
}

int MonitorFrame::heightForWidth(int width) const {
    // For a width of 480 the well takes 480 × 9 / 16 = 270, plus the header height and the gap of
    // 6. Negative widths count as 0.
    return headerHeight(compact_) + stackSpacing + int(std::lround(std::max(width, 0) * 9.0 / 16.0));
}

QSize MonitorFrame::sizeHint() const { return {480, heightForWidth(480)}; }

// Only counts; the frame itself draws nothing. `framePaints` adds this to the counts of header,
// well and decoration, leaving out video, slate and overlay.
void MonitorFrame::paintEvent(QPaintEvent*) { ++paints_; }

void MonitorFrame::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeWell();
}

void MonitorFrame::placeWell() {
    const int header = headerHeight(compact_);
    headerWidget_->setGeometry(0, 0, width(), header);
    // A frame shorter than its header gets a well of height 0 rather than a negative one.
    const QRect wellRect(0, header + stackSpacing, width(), std::max(height() - header - stackSpacing, 0));
    well_->setGeometry(wellRect);
    const QRectF fitted = pictureRect();
    // Aligning rounds outward, so edges at 10.3 and 200.7 become 10 and 201; the intersection
    // keeps that extra pixel inside the well.
    const QRect picture = fitted.isEmpty() ? QRect() : fitted.toAlignedRect().intersected(well_->rect());
    video_->setGeometry(picture);
    if (slateView_) slateView_->setGeometry(picture);
    if (overlay_) overlay_->setGeometry(picture);
    // Stacking from the bottom is video, slate, overlay, decoration. It is restored on each call
    // because a newly created slate or video would otherwise land on top.
    video_->lower();
    if (slateView_) slateView_->raise();
    if (overlay_) {
        // The overlay's chips stay above the slate, readable. The overlay covers the whole
        // picture and would take every click on it, also where it shows nothing: while a slate
        // offers buttons (Go To Program), clicks go through it to them.
        overlay_->raise();
        const bool slateButtons =
            slateView_ && slate_ && MonitorSlate::shownActionCount(MonitorSlate::resolved(*slate_)) > 0;
        overlay_->setAttribute(Qt::WA_TransparentForMouseEvents, slateButtons);
    }
    decoration_->setGeometry(well_->rect());
    decoration_->raise();
}

}  // namespace velmorant
