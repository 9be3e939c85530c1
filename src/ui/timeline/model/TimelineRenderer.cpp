/*
 * Turns a timeline scene into a list of drawing operations and paints that list with Qt.
 * TimelineRenderer::draw appends operations from back to front, so the order of its steps decides
 * what covers what. Some steps leave results for later ones: the removed ranges for Program's
 * stretch, the marker boxes and In and Out labels for the label row. placeLabels works out that
 * row from measured text sizes. paintTimeline then replays the list, using pixel-aligned fills and
 * cached images where it can. Those image caches are function statics without locks, so painting
 * has to stay on one thread.
 */
#include "ui/timeline/model/TimelineRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <unordered_map>

#include <QFontMetricsF>
#include <QPainter>

#include "capture/TimeFormatter.h"
#include "delay/ProgramTimeline.h"
#include "diagnostics/PerfSignpost.h"
#include "format/UIFormat.h"
#include "media/WaveformStore.h"
#include "recording/SignalGapStore.h"
#include "timeline/TimelineCuts.h"
#include "timeline/TimelineDataSource.h"
#include "timeline/TimelineThumbnailService.h"
#include "ui/kit/model/BandedBlit.h"
#include "ui/kit/model/ColorHex.h"
#include "ui/kit/model/DisplayTitles.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/timeline/model/TimelineDrawDamage.h"
#include "ui/timeline/model/TimelineThumbnailImage.h"

namespace velmorant {

namespace {

using Dash = TimelineDrawOp::Dash;
using Kind = TimelineDrawOp::Kind;

QColor rgb(int r, int g, int b) { return QColor(r, g, b); }
QColor white(double opacity) { return withOpacity(Qt::white, opacity); }
QColor black(double opacity) { return withOpacity(Qt::black, opacity); }

// Shared, because an operation in the list keeps its path alive until it is painted, and a cached
// path can then serve several lists.
std::shared_ptr<QPainterPath> newPath() { return std::make_shared<QPainterPath>(); }

// Rectangles that only touch along an edge do not meet, so labels may stand flush against each
// other.
bool meets(const QRectF& a, const QRectF& b) { return a.intersects(b); }

/// Symbols of the label row and the lanes sit in a caption-sized box.
constexpr double symbolSize = 12;

}  // namespace

QColor withOpacity(QColor color, double opacity) {
    // Multiplies the alpha the colour already has: 0.5 at an opacity of 0.6 gives 0.3. The clamp
    // keeps a product above 1 from reaching Qt.
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

TimelinePalette TimelinePalette::make(TimelineAppearance appearance) {
    TimelinePalette p;
    p.dark = appearance.dark;
    p.increased = appearance.increased;
    const bool d = p.dark, inc = p.increased;
    // Increased contrast doubles the faint tints instead of naming new ones: the automatic cut's
    // fill in dark mode goes from 0.14 to 0.28.
    const double twice = inc ? 2 : 1;
    p.ink = d ? QColor(Qt::white) : QColor(Qt::black);
    p.canvas = d ? rgb(28, 28, 30) : rgb(255, 255, 255);
    p.videoLane = d ? (inc ? rgb(58, 58, 60) : rgb(44, 44, 46)) : (inc ? rgb(229, 229, 234) : rgb(242, 242, 247));
    p.audioLane = d ? (inc ? rgb(44, 44, 46) : rgb(36, 36, 38)) : (inc ? rgb(242, 242, 247) : rgb(247, 247, 250));
    p.removedEdge = inc ? withOpacity(p.ink, 0.8) : (d ? white(0.55) : black(0.5));
    p.autoCutFill = withOpacity(Theme::delayed(), (d ? 0.14 : 0.12) * twice);
    p.removedGlyph = d ? white(0.7) : black(0.6);
    p.label = inc ? withOpacity(p.ink, 0.85) : (d ? white(0.6) : black(0.6));
    p.selectionOpacity = d ? 0.22 : 0.26;
    p.airedDim = d ? 0.55 : 0.6;
    p.hatch = d ? white(0.1 * twice) : black(0.08 * twice);
    p.expiringFill = withOpacity(Theme::caution(), (d ? 0.16 : 0.14) * twice);
    p.markerHalo = d ? black(0.7) : white(0.88);
    p.endHead = d ? white(0.6) : black(0.6);
    p.rulerLabel = inc ? withOpacity(p.ink, 0.85) : (d ? white(0.55) : black(0.55));
    p.frameTick = d ? white(0.35) : black(0.3);
    return p;
}

TimelineMeasure fontMeasure() {
    // The same few texts come back every paint (head names, ruler times): each measuring is
    // remembered, per function, until a few thousand are held.
    struct Memo {
        std::unordered_map<std::string, QSizeF> sizes[3];
    };
    // The returned function holds the memo by shared pointer, so copies of the function go on
    // sharing the sizes already measured.
    auto memo = std::make_shared<Memo>();
    return [memo](std::string_view text, TimelineTextStyle style) -> QSizeF {
        if (style == TimelineTextStyle::symbol) return {symbolSize, symbolSize};
        // The style's value is the index, so a style numbered 3 or more would need a larger array.
        // Symbols have left by now and use no entry.
        auto& sizes = memo->sizes[int(style)];
        std::string key(text);
        if (const auto hit = sizes.find(key); hit != sizes.end()) return hit->second;
        // Made at the first text measured, not at program start, because Qt's fonts need a running
        // QGuiApplication.
        static const QFontMetricsF regular(Fonts::caption());
        static const QFontMetricsF semibold(Fonts::caption(QFont::DemiBold));
        // Every text style but the plain caption is measured semibold, which matches the font
        // paintTimeline picks for drawing. The two choices have to stay alike, or labels would be
        // placed by the wrong width.
        const QFontMetricsF& metrics = style == TimelineTextStyle::caption ? regular : semibold;
        const QSizeF size = metrics.size(Qt::TextSingleLine, QString::fromUtf8(text.data(), qsizetype(text.size())));
        // Clears the whole map when it is over the limit; the size is returned by value, so no
        // caller is left with a reference into it.
        if (sizes.size() > 4096) sizes.clear();
        sizes.emplace(std::move(key), size);
        return size;
    };
}

QRectF LaneLabel::rect() const {
    // The text's box grown by 4 points at each side and 1 above and below: a 30 by 14 text takes
    // 38 by 16. Collision tests and the pill behind the text both use this rectangle.
    return {center.x() - size.width() / 2 - 4, center.y() - size.height() / 2 - 1, size.width() + 8,
            size.height() + 2};
}

double TimelineRenderer::tickSeconds(double pxPerSecond) {
    // Takes the first step whose ticks stand at least 70 points apart. At 3 points a second 15 s
    // gives 45 and is passed over, 30 s gives 90 and is chosen.
    for (const double seconds : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0, 900.0, 1800.0})
        if (pxPerSecond * seconds >= 70) return seconds;
    return 3600;
}

namespace {

/// A measured size kept within the proposed box, as a one-line layout in that box would be.
QSizeF measured(const TimelineMeasure& measure, std::string_view text, TimelineTextStyle style, double proposedWidth) {
    const QSizeF size = measure(text, style);
    return {std::min(size.width(), proposedWidth), std::min(size.height(), 20.0)};
}

// Tries each head's preferred side, then the other. A head with no free side is dropped unless it
// is required, in which case it takes the preferred side whatever lies there. Heads earlier in the
// list get their place first, and each placed label becomes an obstacle for those after it.
void placeHeadLabels(const LabelStageInput& in, const TimelineMeasure& measure, const std::vector<QRectF>& headRects,
                     std::vector<QRectF>& placed, LabelStage& out) {
    for (size_t i = 0; i < in.heads.size(); ++i) {
        const TimelineHead& head = in.heads[i];
        const QSizeF textSize = measured(measure, head.label, TimelineTextStyle::captionSemibold, 200);
        const double tw = textSize.width(), th = textSize.height();
        const char* badgeSymbol = "dot.radiowaves.left.and.right";
        const double sw = head.onAir ? measured(measure, badgeSymbol, TimelineTextStyle::symbol, 200).width() : 0;
        // The text box is 8 wider than its text; the badge adds its symbol, 10 of padding and a
        // gap of 4. A text of 40 with a 12-point symbol needs 48 + 26 = 74.
        const double full = tw + 8 + (head.onAir ? sw + 14 : 0);
        const double top = in.laneY - (th + 2) / 2;
        const QRectF leftPlace(head.px - 10 - full, top, full, th + 2);
        const QRectF rightPlace(head.px + 10, top, full, th + 2);
        // A side is free when it lies between the label column and the right edge, stays 3 points
        // clear of the labels already placed, and covers no other head's triangle.
        const auto free = [&](const QRectF& r) {
            if (r.left() < in.labelWidth || r.right() > in.width) return false;
            for (const QRectF& p : placed)
                if (meets(r, p.adjusted(-3, 0, 3, 0))) return false;
            for (size_t j = 0; j < headRects.size(); ++j)
                if (j != i && meets(r, headRects[j])) return false;
            return true;
        };
        const bool prefersLeft = head.leading;
        const QRectF& preferred = prefersLeft ? leftPlace : rightPlace;
        const QRectF& other = prefersLeft ? rightPlace : leftPlace;
        bool onLeft;
        if (free(preferred)) onLeft = prefersLeft;
        else if (free(other)) onLeft = !prefersLeft;
        else if (head.required) onLeft = prefersLeft;
        else continue;
        const QRectF& place = onLeft ? leftPlace : rightPlace;
        // The text stands next to its head on either side, with the badge on the far side of the
        // text. On the left the text box is therefore measured back from the right end of the
        // place.
        const double boxLeft = onLeft ? place.right() - tw - 8 : place.left();
        out.laneLabels.push_back({head.label, TimelineTextStyle::captionSemibold, head.labelColor, QSizeF(tw, th),
                                  QPointF(boxLeft + (tw + 8) / 2, in.laneY)});
        if (head.onAir) {
            const QRectF badge = onLeft ? QRectF(boxLeft - 4 - (sw + 10), in.laneY - 6.5, sw + 10, 13)
                                        : QRectF(boxLeft + tw + 8 + 4, in.laneY - 6.5, sw + 10, 13);
            out.badges.push_back({badge, badgeSymbol});
        }
        // Records the whole place, badge included, so that later labels keep off the badge as
        // well.
        placed.push_back(place);
    }
}

// Puts each span's text as near to the middle of its stretch as the obstacles allow, and leaves it
// out when no position works. Spans are handled in order, so an earlier one can push a later one
// aside.
void placeSpanLabels(const LabelStageInput& in, const TimelineMeasure& measure, const std::vector<QRectF>& headRects,
                     std::vector<QRectF>& placed, LabelStage& out) {
    for (const SpanLabel& span : in.spans) {
        const QSizeF textSize = measured(measure, span.text, TimelineTextStyle::captionSemibold, 300);
        const double tw = textSize.width(), th = textSize.height();
        const double w = tw + 8, half = w / 2;
        // Needs 6 points of room at each end of the label. Written as a negation so that a NaN
        // width is turned away too.
        if (!(span.right - span.left >= w + 12)) continue;
        // Built again for every span, because the label placed for the one before is now among the
        // obstacles.
        std::vector<QRectF> obstacles = placed;
        obstacles.insert(obstacles.end(), headRects.begin(), headRects.end());
        obstacles.insert(obstacles.end(), in.markerRects.begin(), in.markerRects.end());
        const double middle = (span.left + span.right) / 2;
        // For a span from 100 to 300 and a label 60 wide, the first three centres are 200, 136 and
        // 264. An obstacle from 180 to 220 adds 256 and 144, a gap of 6 points to its right and
        // left.
        std::vector<double> candidates{middle, span.left + 6 + half, span.right - 6 - half};
        for (const QRectF& o : obstacles) candidates.push_back(o.right() + 6 + half);
        for (const QRectF& o : obstacles) candidates.push_back(o.left() - 6 - half);
        std::erase_if(candidates, [&](double c) {
            return !(c - half >= span.left + 2 && c + half <= span.right - 2 && c - half >= in.labelWidth &&
                     c + half <= in.width);
        });
        // Nearest to the middle wins. The sort is stable, so among equal distances the order of
        // insertion decides: of 256 and 144 around a middle of 200, the right one is tried first.
        std::stable_sort(candidates.begin(), candidates.end(),
                         [&](double a, double b) { return std::abs(a - middle) < std::abs(b - middle); });
        for (const double c : candidates) {
            const QRectF r(c - half, in.laneY - (th + 2) / 2, w, th + 2);
            if (std::any_of(obstacles.begin(), obstacles.end(), [&](const QRectF& o) { return meets(r, o); })) continue;
            LaneLabel label{span.text, TimelineTextStyle::captionSemibold, in.spanColor, QSizeF(tw, th),
                            QPointF(c, in.laneY)};
            placed.push_back(label.rect());
            out.laneLabels.push_back(std::move(label));
            break;
        }
    }
}

// Sets ticks and clock times in whatever room the other labels left. It only reads the placed
// rectangles and adds none of its own, so it has to run last.
void placeRuler(const LabelStageInput& in, const TimelineMeasure& measure, const std::vector<QRectF>& headRects,
                const std::vector<QRectF>& placed, LabelStage& out) {
    if (!std::isfinite(in.pxPerFrame) || !std::isfinite(in.width) || in.pxPerFrame <= 0) return;
    const double fps = in.fr.fps();
    const double stepSeconds = TimelineRenderer::tickSeconds(in.pxPerFrame * fps);
    // At least one frame, since the step is a divisor below and the loop's increment.
    const int64_t step = std::max<int64_t>(1, in.fr.frames(stepSeconds));
    // Rounds down to a multiple of the step: with a window from frame 130 and a step of 50 the
    // ticks start at 100. Ticks thus stay on the same frames while the window moves.
    const int64_t start = std::max<int64_t>(in.window.lowerBound, 0) / step * step;
    const auto xOf = [&](int64_t f) {
        // The frames are turned into doubles before subtracting, so bounds far apart cannot
        // overflow an integer.
        return in.labelWidth + (double(f) - double(in.window.lowerBound)) * in.pxPerFrame;
    };
    // One tick per point at most, whatever the scale: a degenerate scale cannot spin the loop.
    const int64_t maxTicks = int64_t(std::clamp(in.width, 0.0, 65536.0)) + 2;
    int64_t count = 0;
    for (int64_t f = start; f <= in.window.upperBound && count < maxTicks; ++count) {
        const double x = xOf(f);
        if (x > in.width) break;
        // The first tick may lie left of the window because of the rounding, so it can fall in the
        // label column and is passed over there.
        if (x >= in.labelWidth) {
            const bool covered =
                std::any_of(placed.begin(), placed.end(), [&](const QRectF& p) { return p.left() <= x && x <= p.right(); });
            if (!covered) out.ticks.push_back(x);
            // Times keep 26 points from the label column and 30 from the right edge, so a centred
            // text is not cut off at either end. Ticks have no such margin.
            if (in.seriesStart && in.labelWidth + 26 < x && x < in.width - 30) {
                const auto offset = std::chrono::duration_cast<Date::duration>(
                    std::chrono::duration<double>(in.fr.seconds(f)));
                std::string text = TimeFormatter::clock(*in.seriesStart + offset);
                const QSizeF size = measured(measure, text, TimelineTextStyle::caption, 200);
                const QRectF r(x - size.width() / 2 - 3, in.laneY - size.height() / 2, size.width() + 6, size.height());
                const auto hits = [&](const std::vector<QRectF>& rects) {
                    return std::any_of(rects.begin(), rects.end(), [&](const QRectF& o) { return meets(r, o); });
                };
                // A time gives way to any label, head or marker it would overlap. Its tick is
                // judged separately and may remain without a time.
                if (!hits(placed) && !hits(headRects) && !hits(in.markerRects))
                    out.rulerLabels.push_back({std::move(text), QPointF(x, in.laneY)});
            }
        }
        // Tested before adding, so the frame number cannot overflow when the window ends near the
        // largest integer.
        if (f > in.window.upperBound - step) break;
        f += step;
    }
}

}  // namespace

// The order of the calls is the order of priority. In and Out labels are taken as given, then come
// the heads, then the span texts, and the ruler fills what is left.
LabelStage placeLabels(const LabelStageInput& in, const TimelineMeasure& measure) {
    LabelStage out;
    // The label row needs the label column at least; a narrower canvas has no labels.
    if (!(in.width >= in.labelWidth)) return out;
    std::vector<QRectF> headRects;
    // One point more on each side than the triangle drawn for the head, which is 14 wide, and 2
    // points more below its height of 7.
    for (const TimelineHead& head : in.heads) headRects.emplace_back(head.px - 8, 0, 16, 9);
    std::vector<QRectF> placed;
    for (const LaneLabel& label : in.pointLabels) placed.push_back(label.rect());
    out.laneLabels = in.pointLabels;
    placeHeadLabels(in, measure, headRects, placed, out);
    placeSpanLabels(in, measure, headRects, placed, out);
    placeRuler(in, measure, headRects, placed, out);
    return out;
}

TimelineRenderer::TimelineRenderer(const TimelineScene& scene, TimelineDrawCache& cache, TimelineAppearance appearance,
                                   TimelineMeasure measure)
    : s_(scene), cache_(cache), pal_(TimelinePalette::make(appearance)), measure_(std::move(measure)) {}

std::vector<LaneLabel> TimelineRenderer::placePointLabels(std::optional<double> inX, std::optional<double> outX,
                                                          const QColor& color) const {
    const double wI = measured(measure_, "In", TimelineTextStyle::captionSemibold, 100).width();
    const QSizeF outSize = measured(measure_, "Out", TimelineTextStyle::captionSemibold, 100);
    const QSizeF inSize = measured(measure_, "In", TimelineTextStyle::captionSemibold, 100);
    const double wO = outSize.width();
    // The labels stand inside the selection while both fit with 28 points to spare. With texts of
    // 12 and 20, points closer than 60 apart push In to the left of its line and Out to the right.
    // A single point is never flipped.
    const bool flipped = inX && outX && wI + wO + 16 + 12 > *outX - *inX;
    std::vector<LaneLabel> labels;
    if (inX)
        labels.push_back({"In", TimelineTextStyle::captionSemibold, color, inSize,
                          QPointF(flipped ? *inX - wI / 2 - 5 : *inX + wI / 2 + 5, laneY_)});
    if (outX)
        labels.push_back({"Out", TimelineTextStyle::captionSemibold, color, outSize,
                          QPointF(flipped ? *outX + wO / 2 + 5 : *outX - wO / 2 - 5, laneY_)});
    return labels;
}

// Lists the heads that lie within the window. Program goes first, so its label takes its place
// before the others. The bus has one source at a time, so at most one head carries the on-air
// badge.
std::vector<TimelineHead> TimelineRenderer::heads() const {
    const ColorScheme scheme = pal_.dark ? ColorScheme::dark : ColorScheme::light;
    std::vector<TimelineHead> list;
    const auto shown = [this](int64_t f) { return s_.window.contains(f); };
    if (s_.program && shown(*s_.program))
        list.push_back({s_.x(*s_.program), Theme::delayed(), "On Air", Theme::inkColor(Theme::Role::delayed, scheme),
                        false, true, s_.onAir && s_.busSource == ProgramSource::editedDelay});
    if (s_.reviewFrame && shown(*s_.reviewFrame))
        list.push_back({s_.x(*s_.reviewFrame), Theme::caution(), "Playhead",
                        Theme::inkColor(Theme::Role::caution, scheme), false, false, false});
    if (!s_.programFocus && s_.replayEngaged && s_.replayFrame && shown(*s_.replayFrame))
        list.push_back({s_.x(*s_.replayFrame), Theme::replay(), "Playhead", pal_.label, false, false,
                        s_.onAir && s_.busSource == ProgramSource::replay});
    if (s_.hasLive && shown(s_.live)) {
        // In an archive the newest frame is only the end of the footage, so it gets a neutral
        // colour and no badge.
        if (s_.isArchive)
            list.push_back({s_.x(s_.live), pal_.endHead, "End", pal_.label, true, false, false});
        else
            list.push_back({s_.x(s_.live), Theme::recording(), liveHeadLabel(s_),
                            Theme::inkColor(Theme::Role::onAir, scheme),
                            true, false, s_.onAir && s_.busSource == ProgramSource::live});
    }
    return list;
}

std::string TimelineRenderer::liveHeadLabel(const TimelineScene& scene) {
    if (!scene.hasLive || scene.isArchive) return {};
    return scene.recordingPaused ? "Live · not recorded" : "Live · REC";
}

void TimelineRenderer::fill(const QRectF& rect, const QColor& color, double radius) {
    TimelineDrawOp op;
    op.kind = Kind::fillRect;
    op.rect = rect;
    op.color = color;
    op.radius = radius;
    ops_.push_back(std::move(op));
}

// The path is shared, not copied, and the offset moves it when painted. A path kept in the cache
// can therefore be drawn at any scroll position without being built again.
void TimelineRenderer::fillPath(std::shared_ptr<const QPainterPath> path, const QColor& color, QPointF offset) {
    TimelineDrawOp op;
    op.kind = Kind::fillPath;
    op.path = std::move(path);
    op.color = color;
    op.offset = offset;
    ops_.push_back(std::move(op));
}

void TimelineRenderer::stroke(std::shared_ptr<const QPainterPath> path, const QColor& color, double width, Dash dash,
                              QPointF offset) {
    TimelineDrawOp op;
    op.kind = Kind::strokePath;
    op.path = std::move(path);
    op.color = color;
    op.lineWidth = width;
    op.dash = dash;
    op.offset = offset;
    ops_.push_back(std::move(op));
}

void TimelineRenderer::symbol(std::string name, QPointF center, const QColor& color) {
    TimelineDrawOp op;
    op.kind = Kind::symbol;
    op.text = std::move(name);
    op.center = center;
    op.color = color;
    op.style = TimelineTextStyle::symbol;
    ops_.push_back(std::move(op));
}

void TimelineRenderer::text(std::string content, QPointF center, const QColor& color, TimelineTextStyle style) {
    TimelineDrawOp op;
    op.kind = Kind::text;
    op.text = std::move(content);
    op.center = center;
    op.color = color;
    op.style = style;
    ops_.push_back(std::move(op));
}

// Opens a clip that lasts until the matching restore. paintTimeline saves the painter's state here
// and brings it back there, so every call needs its partner, on each way out of the drawing.
void TimelineRenderer::clipRect(const QRectF& rect) {
    TimelineDrawOp op;
    op.kind = Kind::clipRect;
    op.rect = rect;
    ops_.push_back(std::move(op));
}


void TimelineRenderer::restore() {
    TimelineDrawOp op;
    op.kind = Kind::restore;
    ops_.push_back(std::move(op));
}

// Cuts a stretch down to the part between the label column and the right edge. With a label column
// of 40, a stretch from 10 to 90 becomes 40 to 90; one that lies wholly outside gives none.
std::optional<std::pair<double, double>> TimelineRenderer::span(double x0, double x1) const {
    const double left = std::max(s_.labelWidth, x0);
    const double right = std::min(x1, width_);
    if (!(right > left)) return std::nullopt;
    return std::pair{left, right};
}

TimelineDrawList TimelineRenderer::draw() {
    const PerfSignpost::IntervalState interval = PerfSignpost::begin("Timeline draw");
    // The list was moved out at the end of the previous drawing and is in an unspecified state
    // until it is cleared.
    ops_.clear();
    removed_.clear();
    width_ = s_.size.width();
    height_ = s_.size.height();
    const auto& lanes = s_.lanes;
    lanesBottom_ = lanes.bottom();
    lanesHeight_ = lanesBottom_ - lanes.videoY;
    videoMiddle_ = lanes.videoY + lanes.videoHeight / 2;
    const double twice = pal_.increased ? 2 : 1;
    // Positions are products of the scale, so a zero or non-finite scale or size leaves just the
    // background. This way out comes before the first clip, so it owes no restore.
    const bool drawable = std::isfinite(s_.pxPerFrame) && s_.pxPerFrame > 0 && std::isfinite(width_) &&
                          std::isfinite(height_) && std::isfinite(lanesBottom_);

    // 2. Background; 3. everything else but the lane separators stays right of the label column.
    fill(QRectF(0, 0, width_, height_), pal_.canvas);
    if (!drawable) {
        PerfSignpost::end("Timeline draw", interval);
        return std::move(ops_);
    }
    const QRectF clip(s_.labelWidth, 0, std::max(width_ - s_.labelWidth, 0.0), height_);
    clipRect(clip);

    // 4. Lane backgrounds over the available footage.
    if (s_.avail) {
        // The available range includes its last frame, so the lane runs to the start of the frame
        // after it. Frames 0 to 99 at 2 points each cover 200 points, not 198.
        if (const auto r = span(s_.x(s_.avail->lowerBound), s_.x(s_.avail->upperBound + 1))) {
            fill(QRectF(r->first, lanes.videoY, r->second - r->first, lanes.videoHeight), pal_.videoLane);
            fill(QRectF(r->first, lanes.a1Y, r->second - r->first, lanes.a1Height + lanes.a2Height), pal_.audioLane);
        }
    }
    // 5. What has not aired yet.
    notAired_.reset();
    if (s_.program) {
        if (const auto r = span(s_.x(*s_.program), s_.x(s_.live + 1))) {
            notAired_ = QRectF(r->first, lanes.videoY, r->second - r->first, lanesHeight_);
            fill(*notAired_, withOpacity(Theme::delayed(), (pal_.dark ? 0.1 : 0.08) * twice));
        }
    }
    // 6, 7.
    drawThumbnails(width_);
    drawWaveforms();
    // 8. Lane separators, across the label column too.
    restore();
    {
        // Drawn between a restore and a new clip, because the lines must reach into the label
        // column, which the clip would cut off.
        auto separators = newPath();
        for (const double y : {lanes.videoY, lanes.a1Y, lanes.a2Y, lanesBottom_}) {
            separators->moveTo(0, y);
            separators->lineTo(width_, y);
        }
        stroke(std::move(separators), withOpacity(pal_.ink, pal_.increased ? 0.16 : 0.08), pal_.wide());
    }
    // Stays open for the rest of the drawing; the restore just before the list is returned closes
    // it.
    clipRect(clip);
    // 9. The top edge of what has not aired.
    if (notAired_) {
        auto edge = newPath();
        edge->moveTo(notAired_->left(), lanes.videoY + 0.5);
        edge->lineTo(notAired_->right(), lanes.videoY + 0.5);
        stroke(std::move(edge), Theme::delayed(), pal_.wide());
    }
    // Has to run before Program's stretch is worked out, because it also fills the removed ranges
    // read there.
    drawRemoved();
    drawGaps();
    // 12. The stretch Program plays in, between the edit boundaries around it.
    if (s_.program) {
        const auto cuts = s_.data ? s_.data->cuts() : std::vector<int64_t>{};
        const int64_t end = s_.avail ? s_.avail->upperBound : s_.live;
        if (const auto segment = TimelineCuts::segment(*s_.program, cuts, removed_, end))
            if (const auto r = span(s_.x(segment->lowerBound), s_.x(segment->upperBound)))
                fill(QRectF(r->first, lanes.videoY, r->second - r->first, 3), Theme::delayed());
    }
    // 13. Cut points.
    if (s_.data) {
        auto path = newPath();
        for (const int64_t c : s_.data->cuts()) {
            if (!s_.window.contains(c)) continue;
            path->moveTo(s_.x(c), lanes.videoY);
            path->lineTo(s_.x(c), lanesBottom_);
        }
        if (!path->isEmpty()) stroke(std::move(path), pal_.removedGlyph, pal_.wide(), Dash::dash3on2off);
    }
    // Leaves the In and Out labels for the label row, which is drawn much later so that its texts
    // lie over everything here.
    drawSelection();
    // 15. What has aired, dimmed and hatched.
    aired_.reset();
    if (s_.program && s_.avail) {
        if (const auto r = span(s_.x(s_.avail->lowerBound), s_.x(*s_.program))) {
            const QRectF rect(r->first, lanes.videoY, r->second - r->first, lanesHeight_);
            // A translucent layer of the canvas colour fades all that was drawn below it:
            // pictures, waveforms, cuts and selection. Markers, heads and labels come later and
            // keep their full strength.
            fill(rect, withOpacity(pal_.canvas, pal_.airedDim));
            clipRect(rect);
            stroke(cache_.hatch(width_, lanes.videoY, lanesBottom_, s_.labelWidth), pal_.hatch, pal_.wide());
            // Must follow the stroke at once, since it changes the operation appended last.
            markHatch(rect, lanes.videoY);
            restore();
            aired_ = *r;
        }
    }
    // 16. Footage the rolling buffer drops within the minute.
    if (s_.expiring)
        if (const auto r = span(s_.x(s_.expiring->lowerBound), s_.x(s_.expiring->upperBound + 1)))
            fill(QRectF(r->first, lanes.videoY, r->second - r->first, lanesHeight_), pal_.expiringFill);
    // 17. Frame ticks once frames are 7 points apart; at most one per 7 points of canvas.
    if (s_.pxPerFrame >= 7 && s_.avail) {
        auto path = newPath();
        // Limited to frames both in the window and still held, so no ticks appear over empty
        // canvas.
        const int64_t from = std::max(s_.window.lowerBound, s_.avail->lowerBound);
        const int64_t to = std::min(s_.window.upperBound, s_.avail->upperBound);
        for (int64_t f = from; f <= to; ++f) {
            const double x = s_.x(f);
            if (x > width_) break;
            path->moveTo(x, lanes.videoY);
            path->lineTo(x, lanes.videoY + 4);
        }
        if (!path->isEmpty()) stroke(std::move(path), pal_.frameTick, 1);
    }
    // 18. The oldest frame still held, once the buffer's start has been trimmed.
    if (s_.avail && s_.window.contains(s_.avail->lowerBound) && s_.avail->lowerBound > 0) {
        auto line = newPath();
        const double x = s_.x(s_.avail->lowerBound);
        line->moveTo(x, 12);
        line->lineTo(x, lanesBottom_);
        stroke(std::move(line), s_.expiring ? Theme::caution() : pal_.removedEdge, pal_.wide(), Dash::dash2on2off);
    }
    // Also collects the markers' boxes, which the label row needs as obstacles; it therefore has
    // to run before the label input is filled.
    drawMarkers();
    // 20. Heads.
    const std::vector<TimelineHead> headList = heads();
    // Later heads cover earlier ones where they meet, so the live head or the archive's end lies
    // on top. Lines start at the very top of the canvas and run through all lanes.
    for (const TimelineHead& head : headList) {
        auto line = newPath();
        line->moveTo(head.px, 0);
        line->lineTo(head.px, lanesBottom_);
        stroke(std::move(line), head.color, pal_.increased ? 2.5 : 2);
        auto triangle = newPath();
        triangle->moveTo(head.px - 7, 0);
        triangle->lineTo(head.px + 7, 0);
        triangle->lineTo(head.px, 7);
        triangle->closeSubpath();
        fillPath(std::move(triangle), head.color);
    }
    // 21. The label row.
    LabelStageInput in;
    in.width = width_;
    in.labelWidth = s_.labelWidth;
    in.laneY = laneY_;
    in.heads = headList;
    in.markerRects = markerRects_;
    in.pointLabels = pointLabels_;
    in.spanColor = pal_.label;
    in.window = s_.window;
    in.pxPerFrame = s_.pxPerFrame;
    in.fr = s_.fr;
    in.seriesStart = s_.seriesStart;
    in.rulerColor = pal_.rulerLabel;
    if (!s_.expiring) {
        if (aired_) in.spans.push_back({"Aired", aired_->first, aired_->second});
    } else {
        const double left = std::max(s_.labelWidth, s_.x(s_.expiring->lowerBound));
        const double right = std::min(s_.x(s_.expiring->upperBound + 1), width_);
        if (left < right) in.spans.push_back({"Deleted within 1 min", left, right});
        // Aired starts where the expiring stretch ends, so the two texts do not compete. With
        // aired footage from 40 to 300 and expiry up to 120 it gets 120 to 300. If expiry reaches
        // 320 the span is reversed, and placeSpanLabels drops it as too narrow.
        if (aired_) in.spans.push_back({"Aired", std::max(aired_->first, right), aired_->second});
    }
    if (notAired_) {
        const char* wording = nullptr;
        // While the drive pauses the recording the delay cannot fill, whatever it has counted.
        if (s_.building && s_.recordingPaused) wording = "Building · recording paused";
        else if (s_.building) wording = s_.ready ? "Ready · Go To Program" : "Building";
        else if (!s_.bypassAired) wording = "Not aired · editable";
        // No wording is left when the delay is not building and a bypass has aired the stretch;
        // the tint then stands without a text.
        if (wording) in.spans.push_back({wording, notAired_->left(), notAired_->right()});
    }
    const LabelStage stage = placeLabels(in, measure_);
    for (const auto& ruler : stage.rulerLabels)
        text(ruler.text, ruler.center, pal_.rulerLabel, TimelineTextStyle::caption);
    if (!stage.ticks.empty()) {
        auto ticks = newPath();
        for (const double x : stage.ticks) {
            ticks->moveTo(x, 13);
            ticks->lineTo(x, 18);
        }
        stroke(std::move(ticks), pal_.frameTick, 1);
    }
    for (const LaneLabel& label : stage.laneLabels) {
        const QRectF r = label.rect();
        // The nearly opaque pill keeps the text readable over ticks and head lines. Half the
        // height as the radius gives fully round ends.
        fill(r, withOpacity(pal_.canvas, 0.85), r.height() / 2);
        text(label.text, label.center, label.color, label.style);
    }
    for (const auto& badge : stage.badges) {
        fill(badge.rect, Theme::onAirRed(), badge.rect.height() / 2);
        symbol(badge.symbol, badge.rect.center(), Qt::white);
    }
    restore();
    PerfSignpost::end("Timeline draw", interval);
    return std::move(ops_);
}

// Lays one picture per thumbnail step along the video lane. A lookup set from outside replaces the
// service; without either, the lane keeps its plain background.
void TimelineRenderer::drawThumbnails(double width) {
    if (!s_.avail || !s_.data) return;
    ThumbnailLookup lookup = thumbs_;
    if (!lookup) {
        const auto service = s_.data->thumbnails;
        if (!service) return;
        // The lambda holds its own copy of the service pointer and joins the stored picture with
        // its serial.
        lookup = [service](int64_t frame, int64_t tolerance) {
            const auto stored = service->storedNear(frame, tolerance);
            return TimelineThumb{thumbnailImage(stored.image), stored.serial};
        };
    }
    const auto& lanes = s_.lanes;
    const int64_t step = s_.thumbStep();
    const double stepWidth = double(step) * s_.pxPerFrame;
    // The number of steps that fit in the canvas, bounded for a tiny or broken scale. Two more
    // allow for a picture cut off at each end.
    const double room = std::clamp((width - s_.labelWidth) / std::max(stepWidth, 1.0), 0.0, 65536.0);
    const int64_t maxCount = int64_t(room) + 2;
    const double height = lanes.videoHeight - 4;
    const double top = lanes.videoY + 2;
    const double footageEnd = s_.x(s_.avail->upperBound + 1);
    // Aligned to multiples of the step: a window from frame 130 with a step of 50 starts at 100.
    // The same frames are asked for while the window moves, and the clip hides the part of the
    // first picture that sticks out.
    const int64_t first = std::max(s_.window.lowerBound, s_.avail->lowerBound) / step * step;
    const int64_t last = std::min(s_.window.upperBound, s_.avail->upperBound);
    int64_t count = 0;
    for (int64_t f = first; f <= last && count < maxCount; ++count) {
        // Half a step of tolerance lets a neighbouring picture stand in without reaching into the
        // next slot's centre.
        const TimelineThumb thumb = lookup(f, step / 2);
        if (!thumb.image.isNull()) {
            // The width the picture has at the lane's height: 160 by 90 at a height of 45 is 80
            // wide.
            const double natural = double(thumb.image.width()) * height / std::max(thumb.image.height(), 1);
            const double x = s_.x(f);
            // The narrowest of the slot less a 1-point gap, the natural width and what is left of
            // the footage, but at least 1. A natural width of 80 in a slot of 41 gives 40, so the
            // crop below is asked for half the picture.
            const double w = std::max(1.0, std::min({stepWidth - 1, natural, footageEnd - x - 1}));
            // Each picture carries its own rounded corners: a clip path around all of them
            // would send every picture through Qt's span pipeline.
            TimelineDrawOp op;
            op.kind = Kind::image;
            op.image = cache_.crop(thumb, f, w / std::max(natural, 1.0));
            op.rect = QRectF(x, top, w, height);
            op.radius = 4;
            ops_.push_back(std::move(op));
        }
        // Leaves before adding the step could pass the last frame, which also rules out overflow.
        if (f > last - step) break;
        f += step;
    }
}

void TimelineRenderer::drawWaveforms() {
    if (!s_.data || !s_.avail) return;
    const int64_t lo = std::max(s_.window.lowerBound, s_.avail->lowerBound);
    const int64_t hi = std::min(s_.window.upperBound, s_.avail->upperBound);
    if (lo >= hi) return;
    const double x0 = s_.x(lo);
    const double w = s_.x(hi + 1) - x0;
    if (!std::isfinite(w)) return;
    // About one bucket a point, between 2 and 2000, so the work depends on the canvas and not on
    // how many frames are in view.
    const int buckets = std::max(2, int(std::clamp(w, 2.0, 2000.0)));
    const auto [first, second] = s_.data->waveforms->samples(FrameRange{lo, hi}, buckets);
    const QColor color = withOpacity(pal_.ink, pal_.dark ? 0.55 : 0.4);
    const auto& lanes = s_.lanes;
    const auto lane = [&](const std::vector<float>& peaks, double y, double h, bool collapsed) {
        if (collapsed || peaks.empty()) return;
        // One bar per bucket, about a point wide: the outline's shape at the canvas's resolution.
        // A connected outline of 2000 steep edges costs Qt's path rasterizer tens of
        // milliseconds; the bars cost a fraction of one.
        const double mid = y + h / 2, amplitude = h / 2 - 3;
        // Bars are spread by the number of peaks actually returned, so they fill the stretch even
        // if that differs from the number asked for.
        const double n = double(peaks.size());
        TimelineDrawOp op;
        op.kind = Kind::fillBars;
        op.color = color;
        op.bars.reserve(peaks.size());
        for (size_t j = 0; j < peaks.size(); ++j) {
            // The square root lifts quiet sound. In a lane 40 high the amplitude is 17, so a peak
            // of 0.25 reaches 8.5 above and below the middle instead of 4.25. Lanes of 6 points or
            // less get no bars.
            const double a = std::sqrt(std::clamp(double(peaks[j]), 0.0, 1.0)) * amplitude;
            if (a > 0) op.bars.emplace_back(x0 + double(j) * w / n, mid - a, w / n, 2 * a);
        }
        if (!op.bars.empty()) ops_.push_back(std::move(op));
    };
    lane(first, lanes.a1Y, lanes.a1Height, lanes.collapsed[0]);
    lane(second, lanes.a2Y, lanes.a2Height, lanes.collapsed[1]);
}

// Marks the stroke appended last as hatching, which lets paintTimeline copy a ready image instead
// of stroking each line. The clip is stored as the rectangle to cover, and the phase places the
// pattern so that neighbouring regions line up.
void TimelineRenderer::markHatch(const QRectF& clip, double top) {
    TimelineDrawOp& op = ops_.back();
    op.antialias = false;
    op.hatch = true;
    op.rect = clip;
    // The lines run from (x, bottom) to (x + h, top) for x = from − h + 10k: x + y is from + top
    // on every one of them.
    op.hatchPhase = s_.labelWidth + top;
}

void TimelineRenderer::drawRemoved() {
    if (!s_.data) return;
    // Copied out of the edit list once per drawing; Program's stretch reads the same copy.
    removed_ = s_.data->removed();
    const std::vector<HalfOpenFrameRange>& removed = removed_;
    if (removed.empty()) return;
    const auto& lanes = s_.lanes;
    // The window's start is not handed to the cache, so the paths are laid out around an anchor
    // frame and moved into place by the shift. Panning at the same scale can then use the same
    // paths.
    const auto paths = cache_.removed(removed, s_.pxPerFrame, lanes.videoY, lanesBottom_);
    const QPointF shift(s_.x(paths.anchor), 0);
    // Its edges are stroked over it, so the fill needs no smoothing of its own.
    fillPath(paths.fill, pal_.canvas, shift);
    // Without smoothing, paintTimeline can recognise the path as plain rectangles and fill them in
    // one go.
    ops_.back().antialias = false;
    stroke(paths.edges, pal_.removedEdge, pal_.wide(), Dash::dash3on2off, shift);
    const auto edits = s_.data->timeline ? s_.data->timeline->edits() : std::vector<EditDecision>{};
    const auto automatic = TimelineCuts::automaticRanges(edits, s_.window);
    for (const HalfOpenFrameRange& range : removed) {
        // The range excludes its upper end: a cut from 100 to 200 is left out of a window that
        // starts at 200, but belongs to one that ends at 100.
        if (!(s_.window.lowerBound < range.upperBound && s_.window.upperBound >= range.lowerBound)) continue;
        const double left = std::max(s_.labelWidth, s_.x(range.lowerBound));
        const double right = std::min(s_.x(range.upperBound), width_);
        const double w = right - left;
        const bool isAuto = TimelineCuts::isAutomatic(range, automatic);
        if (isAuto && w > 0) fill(QRectF(left, lanes.videoY, w, lanesHeight_), pal_.autoCutFill);
        const double mid = (left + right) / 2;
        // The symbol needs more than 14 points. Above 44 there is room for the length as well, so
        // the symbol moves up 8 points and the text goes 8 below the middle. Both are centred on
        // the visible part of the cut.
        if (w > 14) symbol(isAuto ? "pause.fill" : "scissors", QPointF(mid, videoMiddle_ - (w > 44 ? 8 : 0)),
                           pal_.removedGlyph);
        if (w > 44)
            text("\u2212" + UIFormat::duration(s_.fr.seconds(range.upperBound - range.lowerBound)),
                 QPointF(mid, videoMiddle_ + 8), pal_.removedGlyph, TimelineTextStyle::captionSemiboldDigits);
    }
}

void TimelineRenderer::drawGaps() {
    if (!s_.data) return;
    const auto& lanes = s_.lanes;
    const SignalGapStore::Gaps gaps = s_.data->gaps->gaps(s_.window);
    for (const FrameRange& run : gaps.noSignal) {
        // Runs without signal include their last frame, hence the added one; the skipped runs
        // further down exclude theirs and are used as they are.
        const auto r = span(s_.x(run.lowerBound), s_.x(run.upperBound + 1));
        if (!r) continue;
        // At least 1 point wide, so that a run of a few frames stays visible when zoomed far out.
        const QRectF rect(r->first, lanes.videoY, std::max(r->second - r->first, 1.0), lanes.videoHeight);
        fill(rect, withOpacity(pal_.canvas, 0.55));
        clipRect(rect);
        stroke(cache_.hatch(width_, lanes.videoY, lanes.videoY + lanes.videoHeight, s_.labelWidth),
               withOpacity(Theme::caution(), 0.7), pal_.wide());
        markHatch(rect, lanes.videoY);
        restore();
        if (r->second - r->first > 18) symbol("antenna.radiowaves.left.and.right.slash", rect.center(), Theme::caution());
    }
    for (const HalfOpenFrameRange& run : gaps.skipped) {
        const double left = std::max(s_.labelWidth, s_.x(run.lowerBound));
        const double right = std::min(s_.x(run.upperBound), width_);
        // Equal ends are let through, so a skipped run too short to have a width still shows as a
        // line. Only runs wholly outside the canvas are left out.
        if (!(right >= left)) continue;
        auto lines = newPath();
        for (const double x : {left, right}) {
            lines->moveTo(x, lanes.videoY);
            lines->lineTo(x, lanesBottom_);
        }
        stroke(std::move(lines), Theme::caution(), pal_.wide());
        if (right - left > 18)
            symbol("exclamationmark.triangle.fill", QPointF((left + right) / 2, videoMiddle_), Theme::caution());
    }
}

// Draws the edit selection while the deck is on Program, otherwise the replay In and Out points.
// The edit's Out excludes its frame and is drawn at that frame's start; the replay Out includes
// its frame and is drawn one frame later.
void TimelineRenderer::drawSelection() {
    const auto& lanes = s_.lanes;
    const ColorScheme scheme = pal_.dark ? ColorScheme::dark : ColorScheme::light;
    // Cleared before any return, so that labels of an earlier drawing do not reach the label row.
    pointLabels_.clear();
    if (s_.programFocus) {
        if (!s_.editIn) return;
        // With only an In point, one frame is tinted to show where the edit begins.
        const int64_t end = s_.editOut.value_or(*s_.editIn + 1);
        // An Out at or before In gets no tint, though its line and label are still drawn.
        if (s_.x(end) > s_.x(*s_.editIn))
            if (const auto r = span(s_.x(*s_.editIn), s_.x(end)))
                fill(QRectF(r->first, lanes.videoY, r->second - r->first, lanesHeight_),
                     withOpacity(Theme::caution(), pal_.selectionOpacity));
        auto lines = newPath();
        lines->moveTo(s_.x(*s_.editIn), lanes.videoY);
        lines->lineTo(s_.x(*s_.editIn), lanesBottom_);
        if (s_.editOut) {
            lines->moveTo(s_.x(*s_.editOut), lanes.videoY);
            lines->lineTo(s_.x(*s_.editOut), lanesBottom_);
        }
        stroke(std::move(lines), Theme::caution(), pal_.strong());
        pointLabels_ = placePointLabels(s_.x(*s_.editIn), s_.editOut ? std::optional(s_.x(*s_.editOut)) : std::nullopt,
                                        Theme::inkColor(Theme::Role::caution, scheme));
        return;
    }
    if (s_.inPoint && s_.outPoint && *s_.outPoint >= *s_.inPoint)
        if (const auto r = span(s_.x(*s_.inPoint), s_.x(*s_.outPoint + 1)))
            fill(QRectF(r->first, lanes.videoY, r->second - r->first, lanesHeight_), withOpacity(Theme::replay(), 0.16));
    std::optional<double> inX, outX;
    auto brackets = newPath();
    // Tested against the window, so a point out of view gets neither bracket nor label. The tint
    // above is merely cut to the canvas and can show while both points are out of view.
    if (s_.inPoint && s_.window.contains(*s_.inPoint)) {
        const double x = s_.x(*s_.inPoint);
        brackets->moveTo(x + 5, lanes.videoY);
        brackets->lineTo(x, lanes.videoY);
        brackets->lineTo(x, lanesBottom_);
        brackets->lineTo(x + 5, lanesBottom_);
        inX = x;
    }
    if (s_.outPoint && s_.window.contains(*s_.outPoint)) {
        // An Out of 99 stands at the start of frame 100, with its arms pointing back into the
        // clip.
        const double x = s_.x(*s_.outPoint + 1);
        brackets->moveTo(x - 5, lanes.videoY);
        brackets->lineTo(x, lanes.videoY);
        brackets->lineTo(x, lanesBottom_);
        brackets->lineTo(x - 5, lanesBottom_);
        outX = x;
    }
    if (!brackets->isEmpty()) stroke(std::move(brackets), Theme::replay(), pal_.strong());
    pointLabels_ = placePointLabels(inX, outX, pal_.label);
}

// Draws the newest marker first and leaves out those too close to one already drawn. Collects the
// boxes of the markers it draws as obstacles for the label row.
void TimelineRenderer::drawMarkers() {
    markerRects_.clear();
    if (s_.markers.empty()) return;
    const auto& lanes = s_.lanes;
    std::vector<const ReplayMarker*> newestFirst;
    newestFirst.reserve(s_.markers.size());
    for (const auto& marker : s_.markers) newestFirst.push_back(&marker);
    // Sorts pointers into the scene's list, so no marker is copied. For markers on one frame the
    // stable sort keeps the list's order, and the first of them is the one drawn.
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const ReplayMarker* a, const ReplayMarker* b) { return a->frame > b->frame; });
    double lastX = std::numeric_limits<double>::max();
    for (const ReplayMarker* marker : newestFirst) {
        if (!s_.window.contains(marker->frame)) continue;
        const double x = s_.x(marker->frame);
        // With markers at 300, 295 and 291 the first is drawn, the second is 5 points away and
        // skipped, and the third is 9 from the last one drawn and kept. A skipped marker shows no
        // selection ring either.
        if (!(x >= s_.labelWidth) || !(lastX - x >= 8)) continue;
        lastX = x;
        const QColor color = colorFromHex(marker->colorHex).value_or(Theme::marker());
        auto line = newPath();
        line->moveTo(x, lanes.videoY);
        line->lineTo(x, lanesBottom_);
        stroke(std::move(line), withOpacity(color, 0.35), 1);
        const QRectF box(x - 7, 5, 14, 14);
        markerRects_.push_back(box);
        // Qualified in full because the member function of the same name hides the free one here.
        const std::string name = ::velmorant::symbol(marker->category);
        symbol(name, QPointF(x, 12), color);
        // Changes the symbol appended just above, so nothing may be appended between the two
        // lines.
        ops_.back().halo = pal_.markerHalo;
        if (s_.selectedMarkerID && marker->id == *s_.selectedMarkerID) {
            auto circle = newPath();
            circle->addEllipse(box);
            stroke(std::move(circle), color, pal_.strong());
        }
    }
}

namespace {

/// One 10-point square of the hatching at `ratio` pixels a point: the line x + y = 10 and the
/// corners of its neighbours, so that tiles side by side continue every line. Kept per colour,
/// width and ratio (a few at most).
const QImage& hatchTile(const QColor& color, double lineWidth, double ratio) {
    struct Tile {
        QRgb color;
        double width, ratio;
        QImage image;
    };
    static std::vector<Tile> tiles;
    for (const Tile& t : tiles)
        if (t.color == color.rgba() && t.width == lineWidth && t.ratio == ratio) return t.image;
    // Emptying the list drops every stored tile, so a returned reference holds only until the next
    // call; callers use it at once.
    if (tiles.size() >= 16) tiles.clear();
    // A whole number of pixels, with the painter scaled to match: at a ratio of 1.25 the side is
    // 13 instead of 12.5. The lines then still meet at the edges of neighbouring tiles.
    const int side = std::max(1, int(std::lround(10 * ratio)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is moved into the list, since an image must
        // not change hands while a painter is active on it.
        QPainter tile(&image);
        tile.setRenderHint(QPainter::Antialiasing, true);
        tile.scale(double(side) / 10, double(side) / 10);
        QPen pen(color, lineWidth);
        pen.setCapStyle(Qt::FlatCap);
        tile.setPen(pen);
        // The ends lie one point outside the tile, so the flat caps are cut off and the line
        // reaches the border at full width.
        tile.drawLine(QPointF(-1, 11), QPointF(11, -1));
        tile.drawLine(QPointF(-1, 1), QPointF(1, -1));
        tile.drawLine(QPointF(9, 11), QPointF(11, 9));
    }
    tiles.push_back({color.rgba(), lineWidth, ratio, std::move(image)});
    return tiles.back().image;
}

double deviceRatio(const QPainter& painter) {
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

/// `rect` with its edges on whole device pixels.
QRectF snapped(const QRectF& rect, double ratio) {
    // Each edge is rounded by itself, not the width, so rectangles that share an edge still share
    // it afterwards. At a ratio of 2 an edge at 10.3 goes to pixel 21, which is 10.5 points. A
    // sliver can come out empty.
    const double left = std::round(rect.left() * ratio), top = std::round(rect.top() * ratio);
    const double right = std::round(rect.right() * ratio), bottom = std::round(rect.bottom() * ratio);
    return QRectF(left / ratio, top / ratio, (right - left) / ratio, (bottom - top) / ratio);
}

/// Fills `rect` (edges on device pixels) without smoothing, in bands of a few device rows: Qt
/// hands a fill of 96 spans or more to its thread pool (a row under a clip gives one span per
/// clip rectangle), and waking its threads costs far more than filling a timeline's rectangle.
void fillBanded(QPainter& painter, const QRectF& rect, const QColor& color, double ratio) {
    // The height in points of a whole number of device rows, so bands meet without a seam; the
    // last one takes what is left.
    const double band = BandedBlit::bandRows / ratio;
    for (double top = rect.top(); top < rect.bottom(); top += band)
        painter.fillRect(QRectF(rect.left(), top, rect.width(), std::min(band, rect.bottom() - top)), color);
}

/// Draws `source` (device pixels) into `target` (points, edges on device pixels) one pixel for
/// one, in bands (under a clip Qt sends an image through its span pipeline, which hands every
/// tall image to its thread pool and costs more in waking threads than in drawing).
void blit(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source) {
    painter.save();
    // paintTimeline turns smoothing on for the whole list. Here the pixels already match the
    // device one for one, and smoothing could only blur them.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    BandedBlit::draw(painter, target, image, source);
    painter.restore();
}

/// Fills many rectangles (points) in one colour without smoothing: written into an image of
/// their bounds and copied onto the device in one piece. Qt would rasterize them as one path and
/// hand its rows to its thread pool in batches.
void fillRects(QPainter& painter, const std::vector<QRectF>& rects, const QColor& color, double ratio) {
    QRect bounds;
    std::vector<QRect> pixels;
    pixels.reserve(rects.size());
    for (const QRectF& rect : rects) {
        if (!(rect.width() > 0) || !(rect.height() > 0)) continue;
        const QRectF device(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio);
        // Keeps the coordinates small enough for the casts to int below, and drops non-finite
        // ones.
        if (!(std::abs(device.x()) < 1e6 && std::abs(device.y()) < 1e6 && device.right() < 1e6 &&
              device.bottom() < 1e6))
            continue;
        // The pixels whose centres lie inside, as Qt's fill without smoothing takes them.
        const int left = int(std::round(device.left())), right = int(std::round(device.right()));
        const int top = int(std::round(device.top())), bottom = int(std::round(device.bottom()));
        // A rectangle that covers no pixel centre disappears: from 2.6 to 3.4 both edges round to
        // 3. One from 2.4 to 3.6 takes pixels 2 and 3.
        if (right <= left || bottom <= top) continue;
        // A QRect made from two points includes both corners, hence the one less here and the one
        // more when the row is filled.
        pixels.emplace_back(QPoint(left, top), QPoint(right - 1, bottom - 1));
        bounds |= pixels.back();
    }
    // The image covers the bounds of all rectangles, however sparse, so its size is limited to 16
    // Mi pixels; beyond that nothing is drawn.
    if (bounds.isEmpty() || qint64(bounds.width()) * bounds.height() > 16 * 1024 * 1024) return;
    QImage image(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Pixels are overwritten, not blended, so where rectangles overlap a translucent colour does
    // not get darker. The blend with the canvas happens once, in the copy.
    const QRgb premultiplied = qPremultiply(color.rgba());
    for (const QRect& rect : pixels)
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y - bounds.top()));
            std::fill(line + (rect.left() - bounds.left()), line + (rect.right() - bounds.left() + 1), premultiplied);
        }
    blit(painter, QRectF(bounds.x() / ratio, bounds.y() / ratio, bounds.width() / ratio, bounds.height() / ratio),
         image, QRectF(image.rect()));
}

/// A large enough stretch of the hatching, phase-aligned to the canvas, in device pixels: a
/// hatched region is then a copy of its part. Made once per colour, width, ratio and size
/// (widths rounded up to 256 pixels, so a growing region reuses it).
const QImage& hatchCanvas(const TimelineDrawOp& op, double ratio, QSize pixels) {
    struct Canvas {
        QRgb color;
        double width, ratio, phase;
        QImage image;
    };
    static std::vector<Canvas> canvases;
    // Any stored canvas that is large enough will do, since the pattern starts at the same origin
    // whatever the size.
    for (const Canvas& c : canvases)
        if (c.color == op.color.rgba() && c.width == op.lineWidth && c.ratio == ratio && c.phase == op.hatchPhase &&
            c.image.width() >= pixels.width() && c.image.height() >= pixels.height())
            return c.image;
    if (canvases.size() >= 8) canvases.clear();
    // A region reaching 300 pixels gets a canvas 512 wide, and one that grows to 500 finds it
    // again. The height is taken as it is.
    const QSize size((pixels.width() + 255) / 256 * 256, pixels.height());
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    {
        const QImage& tile = hatchTile(op.color, op.lineWidth, ratio);
        QBrush brush(tile);
        QTransform placed;
        // The tile's own lines run through x + y = 0, so a shift to the right by the phase puts
        // them where the stroked lines would be. The pattern repeats every 10 points: a phase of
        // 76 is a shift of 6.
        placed.translate(std::fmod(op.hatchPhase, 10.0), 0);
        // One tile spans 10 points however many pixels its side was rounded to.
        placed.scale(10.0 / tile.width(), 10.0 / tile.height());
        brush.setTransform(placed);
        QPainter painter(&image);
        painter.fillRect(QRectF(0, 0, size.width() / ratio, size.height() / ratio), brush);
    }
    canvases.push_back({op.color.rgba(), op.lineWidth, ratio, op.hatchPhase, std::move(image)});
    return canvases.back().image;
}

/// The eight shifts of a symbol's halo, in points.
constexpr QPointF haloShifts[] = {QPointF(-1, 0),      QPointF(1, 0),       QPointF(0, -1),     QPointF(0, 1),
                                  QPointF(-0.7, -0.7), QPointF(0.7, -0.7), QPointF(-0.7, 0.7), QPointF(0.7, 0.7)};

/// A symbol over its halo (eight copies shifted around it), drawn once per name, colours and
/// ratio into an image of `symbolSize` + 2 points a side: a marker costs one copy instead of
/// nine glyphs.
const QImage& haloSprite(const std::string& name, const QColor& color, const QColor& halo, double ratio) {
    struct Sprite {
        std::string name;
        QRgb color, halo;
        double ratio;
        QImage image;
    };
    static std::vector<Sprite> sprites;
    for (const Sprite& sprite : sprites)
        if (sprite.name == name && sprite.color == color.rgba() && sprite.halo == halo.rgba() && sprite.ratio == ratio)
            return sprite.image;
    // The sprites are searched one by one, so the list is kept short; going past the limit empties
    // it and the ones in use are drawn again.
    if (sprites.size() >= 64) sprites.clear();
    // Two points of margin on each side hold the halo, whose copies are shifted by about one
    // point, and the soft edge around it.
    const double side = symbolSize + 4;
    const int pixels = int(std::ceil(side * ratio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(ratio);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRectF box(2, 2, symbolSize, symbolSize);
        // The halo goes first so that the symbol itself covers the middle of the eight copies.
        for (const QPointF shift : haloShifts) SymbolIcon::paint(painter, box.translated(shift), name, halo);
        SymbolIcon::paint(painter, box, name, color);
    }
    sprites.push_back({name, color.rgba(), halo.rgba(), ratio, std::move(image)});
    return sprites.back().image;
}

void drawSymbolOp(QPainter& painter, const TimelineDrawOp& op) {
    const QRectF box(op.center.x() - symbolSize / 2, op.center.y() - symbolSize / 2, symbolSize, symbolSize);
    if (!op.halo.isValid()) {
        SymbolIcon::paint(painter, box, op.text, op.color);
        return;
    }
    const double ratio = deviceRatio(painter);
    const QImage& sprite = haloSprite(op.text, op.color, op.halo, ratio);
    // The 2 points taken off here are the margin at which haloSprite sets the symbol; the two must
    // change together, or markers would move off their lines. The target takes the sprite's own
    // size, so each pixel maps to one pixel.
    const QRectF target = snapped(QRectF(box.topLeft() - QPointF(2, 2), QSizeF(sprite.size()) / ratio), ratio);
    blit(painter, target, sprite, QRectF(sprite.rect()));
}

/// The hatching of a region: its part of the hatch canvas.
void fillHatch(QPainter& painter, const TimelineDrawOp& op) {
    const double ratio = deviceRatio(painter);
    // The hatch canvas begins at the origin, so parts at negative coordinates have nothing to copy
    // from and are cut away.
    const QRectF target = snapped(op.rect, ratio).intersected(QRectF(0, 0, 1e6, 1e6));
    if (target.isEmpty() || target.right() * ratio > 65536 || target.bottom() * ratio > 65536) return;
    // Measured from the origin to the region's far corner, not the region's own size, because the
    // region is copied from the same position on the canvas.
    const QSize pixels(int(std::ceil(target.right() * ratio)), int(std::ceil(target.bottom() * ratio)));
    const QImage& canvas = hatchCanvas(op, ratio, pixels);
    blit(painter, target, canvas,
         QRectF(target.x() * ratio, target.y() * ratio, target.width() * ratio, target.height() * ratio));
}

/// A thumbnail scaled to `pixels` with corners of `radius` pixels cut out, kept per picture
/// (Qt's cache key, never an address), size and radius.
const QImage& fittedThumbnail(const QImage& image, QSize pixels, double radius) {
    struct Key {
        qint64 image;
        int width, height;
        double radius;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<qint64>()(k.image) ^ (size_t(k.width) << 16) ^ (size_t(k.height) << 32) ^
                   std::hash<double>()(k.radius);
        }
    };
    static std::unordered_map<Key, QImage, KeyHash> fitted;
    // Qt gives an image a new cache key when its pixels change, so an altered picture does not
    // find its old fitted copy.
    const Key key{image.cacheKey(), pixels.width(), pixels.height(), radius};
    if (const auto hit = fitted.find(key); hit != fitted.end()) return hit->second;
    // Emptying the map ends the life of every stored picture, so the returned reference is good
    // only until the next call.
    if (fitted.size() >= 600) fitted.clear();
    // Stretches to exactly the given pixels. The picture was cropped to the drawn width
    // beforehand, so the shape changes only by the rounding to whole pixels.
    const QImage scaled = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage rounded(pixels, QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    {
        QPainter painter(&rounded);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        // The scaled picture serves as the brush of a rounded rectangle, which cuts the corners
        // with smoothing and leaves them transparent.
        painter.setBrush(QBrush(scaled));
        painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), radius, radius);
    }
    return fitted.emplace(key, std::move(rounded)).first->second;
}

void drawImageOp(QPainter& painter, const TimelineDrawOp& op) {
    if (op.image.isNull()) return;
    const double ratio = deviceRatio(painter);
    const QRectF target = snapped(op.rect, ratio);
    const QSize pixels(int(std::lround(target.width() * ratio)), int(std::lround(target.height() * ratio)));
    // Limits what one picture can take in memory; an empty target, as a sliver gives after
    // snapping, is left out as well.
    if (pixels.isEmpty() || pixels.width() > 4096 || pixels.height() > 4096) return;
    // The radius becomes pixels here: 4 points at a ratio of 2 are 8.
    const QImage& fitted = fittedThumbnail(op.image, pixels, std::max(op.radius, 0.0) * ratio);
    blit(painter, target, fitted, QRectF(fitted.rect()));
}

/// A path made only of axis-aligned rectangles (as `addRect` makes them), as those rectangles
/// moved by `offset`; none for any other path.
std::optional<std::vector<QRectF>> rectangles(const QPainterPath& path, QPointF offset) {
    const int count = path.elementCount();
    // addRect leaves five elements, a move and four lines with the last back at the start. An
    // empty path passes as well and gives an empty list, for which nothing is painted.
    if (count % 5 != 0) return std::nullopt;
    std::vector<QRectF> rects;
    rects.reserve(size_t(count / 5));
    for (int i = 0; i < count; i += 5) {
        QPointF p[5];
        for (int k = 0; k < 5; ++k) {
            const QPainterPath::Element e = path.elementAt(i + k);
            if (k == 0 ? !e.isMoveTo() : !e.isLineTo()) return std::nullopt;
            p[k] = QPointF(e);
        }
        // Corners in order around, back to the first.
        const bool axis = p[4] == p[0] && ((p[0].y() == p[1].y() && p[1].x() == p[2].x() && p[2].y() == p[3].y() &&
                                            p[3].x() == p[0].x()) ||
                                           (p[0].x() == p[1].x() && p[1].y() == p[2].y() && p[2].x() == p[3].x() &&
                                            p[3].y() == p[0].y()));
        // Both directions around are accepted, first side horizontal or first side vertical.
        // Comparing exactly is enough because addRect repeats the same coordinates in its corners.
        if (!axis) return std::nullopt;
        rects.push_back(QRectF(p[0], p[2]).normalized().translated(offset));
    }
    return rects;
}

/// A dashed path of vertical and horizontal lines as the rectangles of its dashes (dashes start
/// at each line's start, as Qt's do); none for any other path. Filled without smoothing they
/// look the same and cost a small part of Qt's dashed stroke.
std::optional<std::vector<QRectF>> axisDashes(const QPainterPath& path, QPointF offset, double width, double on,
                                              double off) {
    const int count = path.elementCount();
    if (count % 2 != 0 || !(on > 0) || !(off >= 0) || !(width > 0)) return std::nullopt;
    std::vector<QRectF> rects;
    for (int i = 0; i < count; i += 2) {
        const QPainterPath::Element from = path.elementAt(i), to = path.elementAt(i + 1);
        // Each line must be a move followed by one line. Connected outlines such as the brackets
        // of the replay points fail here and are stroked by Qt.
        if (!from.isMoveTo() || !to.isLineTo()) return std::nullopt;
        const QPointF a = QPointF(from) + offset, b = QPointF(to) + offset;
        const bool vertical = a.x() == b.x(), horizontal = a.y() == b.y();
        if (!vertical && !horizontal) return std::nullopt;
        const double length = vertical ? std::abs(b.y() - a.y()) : std::abs(b.x() - a.x());
        // Keeps the dashes starting at the line's first point when it runs up or to the left.
        const double sign = (vertical ? b.y() - a.y() : b.x() - a.x()) < 0 ? -1 : 1;
        // Bounds the number of dashes, so an extremely long line goes to Qt's stroke instead of
        // filling memory with rectangles.
        if (!std::isfinite(length) || length / (on + off) > 100000) return std::nullopt;
        for (double at = 0; at < length; at += on + off) {
            const double start = sign * at, end = sign * std::min(at + on, length);
            if (vertical)
                rects.emplace_back(QPointF(a.x() - width / 2, a.y() + std::min(start, end)),
                                   QSizeF(width, std::abs(end - start)));
            else
                rects.emplace_back(QPointF(a.x() + std::min(start, end), a.y() - width / 2),
                                   QSizeF(std::abs(end - start), width));
        }
    }
    return rects;
}

}  // namespace

void paintTimeline(QPainter& painter, const TimelineDrawList& list, std::vector<double>* opSeconds,
                   const QRectF* within) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    static const QFont regular = Fonts::caption();
    static const QFont semibold = Fonts::caption(QFont::DemiBold);
    if (opSeconds) opSeconds->assign(list.size(), 0);
    for (size_t index = 0; index < list.size(); ++index) {
        const TimelineDrawOp& op = list[index];
        // Clips and restores are carried out even outside the wanted region. Skipping one of a
        // pair would unbalance the painter's saved states and leave a wrong clip for what follows.
        if (within && op.kind != Kind::clipRect && op.kind != Kind::restore &&
            !timelineOpBounds(op).intersects(*within))
            continue;
        // The clock is read only when timings are wanted; skipped operations keep the zero
        // assigned above.
        const auto started = opSeconds ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
        switch (op.kind) {
            case Kind::fillRect:
                if (op.radius > 0) {
                    QPainterPath rounded;
                    rounded.addRoundedRect(op.rect, op.radius, op.radius);
                    painter.fillPath(rounded, op.color);
                } else {
                    // On whole device pixels without smoothing, Qt fills the rectangle directly
                    // instead of through its span pipeline.
                    const double ratio = deviceRatio(painter);
                    painter.save();
                    painter.setRenderHint(QPainter::Antialiasing, false);
                    fillBanded(painter, snapped(op.rect, ratio), op.color, ratio);
                    painter.restore();
                }
                break;
            case Kind::fillPath:
                if (!op.antialias) {
                    // A path that is not made of rectangles falls through to Qt's own fill below.
                    if (const auto rects = rectangles(*op.path, op.offset)) {
                        fillRects(painter, *rects, op.color, deviceRatio(painter));
                        break;
                    }
                }
                painter.save();
                painter.translate(op.offset);
                painter.setRenderHint(QPainter::Antialiasing, op.antialias);
                painter.fillPath(*op.path, op.color);
                painter.restore();
                break;
            case Kind::strokePath: {
                // The hatch canvas holds solid lines at a fixed phase, so dashes or an offset
                // would not show in it; such a stroke takes the ordinary way.
                if (op.hatch && op.dash == Dash::none && op.offset.isNull()) {
                    fillHatch(painter, op);
                    break;
                }
                {
                    // A solid line is one dash as long as the line.
                    const double on = op.dash == Dash::dash3on2off ? 3 : op.dash == Dash::dash2on2off ? 2 : 1e9;
                    // The gap of 2 serves both dash patterns and means nothing for a solid line.
                    // Frame ticks, separators, cuts and head lines are all upright or level and
                    // come this way, which leaves the pen below for other shapes.
                    if (const auto dashes = axisDashes(*op.path, op.offset, op.lineWidth, on, 2)) {
                        const double ratio = deviceRatio(painter);
                        painter.save();
                        painter.setRenderHint(QPainter::Antialiasing, false);
                        // A few lines are filled one by one. Many are gathered into one image,
                        // whose cost depends on their bounds more than on their number.
                        if (dashes->size() <= 4) {
                            for (const QRectF& dash : *dashes) fillBanded(painter, snapped(dash, ratio), op.color, ratio);
                        } else {
                            fillRects(painter, *dashes, op.color, ratio);
                        }
                        painter.restore();
                        break;
                    }
                }
                QPen pen(op.color, op.lineWidth);
                pen.setCapStyle(Qt::FlatCap);
                pen.setJoinStyle(Qt::MiterJoin);
                pen.setMiterLimit(10);
                // Qt counts dashes in pen widths.
                if (op.dash == Dash::dash3on2off) pen.setDashPattern({3 / op.lineWidth, 2 / op.lineWidth});
                if (op.dash == Dash::dash2on2off) pen.setDashPattern({2 / op.lineWidth, 2 / op.lineWidth});
                painter.save();
                painter.translate(op.offset);
                painter.setRenderHint(QPainter::Antialiasing, op.antialias);
                painter.strokePath(*op.path, pen);
                painter.restore();
                break;
            }
            case Kind::symbol: drawSymbolOp(painter, op); break;
            case Kind::text: {
                painter.setFont(op.style == TimelineTextStyle::caption ? regular : semibold);
                painter.setPen(op.color);
                // Centred in a box wider than the text is expected to be, so the placement needs
                // only the centre. The 20 points of height match the limit used when measuring.
                const QRectF box(op.center.x() - 200, op.center.y() - 10, 400, 20);
                painter.drawText(box, Qt::AlignCenter, QString::fromStdString(op.text));
                break;
            }
            case Kind::image: drawImageOp(painter, op); break;
            case Kind::clipRect:
                // Saved here and brought back by the restore operation, in the same order as the
                // renderer appended them.
                painter.save();
                // Intersected with the clip in force, so the hatched regions inside the frame area
                // cannot reach into the label column.
                painter.setClipRect(op.rect, Qt::IntersectClip);
                break;
            case Kind::restore: painter.restore(); break;
            case Kind::fillBars: fillRects(painter, op.bars, op.color, deviceRatio(painter)); break;
        }
        if (opSeconds)
            (*opSeconds)[index] = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
}

// Draws a scene into an image of its own, through the same renderer and painter as any other
// drawing. Sizes are rounded up to whole pixels; a scene without width or height gives a null
// image.
QImage renderTimelineImage(const TimelineScene& scene, TimelineDrawCache& cache, TimelineAppearance appearance,
                           double devicePixelRatio, TimelineRenderer::ThumbnailLookup lookup) {
    const double dpr = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1;
    const QSize pixels(int(std::ceil(scene.size.width() * dpr)), int(std::ceil(scene.size.height() * dpr)));
    if (pixels.isEmpty()) return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // The memory of a new QImage is not initialised, so it is cleared before the translucent
    // layers are blended onto it.
    image.fill(Qt::transparent);
    TimelineRenderer renderer(scene, cache, appearance, fontMeasure());
    if (lookup) renderer.setThumbnailLookup(std::move(lookup));
    const TimelineDrawList list = renderer.draw();
    QPainter painter(&image);
    paintTimeline(painter, list);
    return image;
}

}  // namespace velmorant
