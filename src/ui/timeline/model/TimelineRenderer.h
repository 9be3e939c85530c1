#pragma once
// Paints one timeline scene: lane backgrounds, thumbnails and waveforms, what has aired and what
// has not, removed ranges and cut points, signal gaps, the edit or replay selection, footage
// about to be deleted, frame ticks, markers, the heads, and last the label row, whose texts avoid
// one another. The renderer makes a list of drawing operations (fills, strokes, symbols, texts,
// images and clips); `paintTimeline` plays the list on a QPainter. Text is measured through an
// injected function, so the placements are pure. Main thread; the renderer keeps nothing between
// paints but what the draw cache memoises.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include "ui/timeline/model/TimelineDrawCache.h"
#include "ui/timeline/model/TimelineScene.h"

class QPainter;

namespace velmorant {

/// The timeline's colour roles for an appearance.
struct TimelinePalette {
    bool dark = true;
    bool increased = false;
    QColor canvas, videoLane, audioLane, removedEdge, autoCutFill, removedGlyph, label;
    double selectionOpacity = 0.22;
    double airedDim = 0.55;
    QColor hatch, expiringFill, markerHalo, endHead, rulerLabel, frameTick;
    /// White in the dark appearance, black in the light one.
    QColor ink;

    static TimelinePalette make(TimelineAppearance appearance);
    /// Wide lines: 1.5 with increased contrast, else 1; strong: 2 or 1.5.
    double wide() const { return increased ? 1.5 : 1; }
    double strong() const { return increased ? 2 : 1.5; }
};

/// `color` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor color, double opacity);

/// Caption 2 in its regular or semibold weight; the face's digits are all one width, so the
/// semibold style with digits (a removal's length) is the semibold face.
enum class TimelineTextStyle { caption, captionSemibold, captionSemiboldDigits, symbol };

/// The size of a single line of text (or of a symbol) in a style, in points.
using TimelineMeasure = std::function<QSizeF(std::string_view text, TimelineTextStyle style)>;
/// DejaVu caption 2 through QFontMetricsF, each text measured once per function made; symbols
/// at the icon size. Needs a QGuiApplication; main thread.
TimelineMeasure fontMeasure();

struct TimelineDrawOp {
    enum class Kind { fillRect, fillPath, strokePath, symbol, text, image, clipRect, restore, fillBars };
    enum class Dash { none, dash3on2off, dash2on2off };
    Kind kind = Kind::fillRect;
    /// fillRect and image (corner `radius`), image target, clipRect.
    QRectF rect;
    double radius = 0;
    /// fillPath, strokePath; drawn moved by `offset`.
    std::shared_ptr<const QPainterPath> path;
    QPointF offset;
    /// Off for the hatching (45° lines at a low opacity, where smoothing costs Qt's stroker far
    /// more than it shows: hundreds of milliseconds at a pixel ratio of 2) and for the removed
    /// ranges' fill, whose edges are stroked over it.
    bool antialias = true;
    /// strokePath of the hatching: the backend may fill `rect` (its clip) with a tile of the same
    /// lines instead, whose phase is `hatchPhase` (x + y of the points on a line, modulo 10).
    bool hatch = false;
    double hatchPhase = 0;
    /// fillBars: rectangles filled in `color` without smoothing, as one call.
    std::vector<QRectF> bars;
    QColor color;
    double lineWidth = 1;
    Dash dash = Dash::none;
    /// symbol: drawn over a halo of eight shifted copies in this colour, when valid.
    QColor halo;
    /// symbol: its name; text: the text. Centred on `center`.
    std::string text;
    QPointF center;
    TimelineTextStyle style = TimelineTextStyle::caption;
    QImage image;
};
using TimelineDrawList = std::vector<TimelineDrawOp>;

/// One vertical head with its label.
struct TimelineHead {
    double px = 0;
    QColor color;
    std::string label;
    QColor labelColor;
    bool leading = false;
    bool required = false;
    bool onAir = false;
};

/// One text of the label row, drawn on a capsule.
struct LaneLabel {
    std::string text;
    TimelineTextStyle style = TimelineTextStyle::captionSemibold;
    QColor color;
    QSizeF size;
    QPointF center;
    /// Its capsule: 4 points of room left and right, 1 above and below.
    QRectF rect() const;
};

/// A text over a horizontal span of the label row ("Aired", "Building", …).
struct SpanLabel {
    std::string text;
    double left = 0, right = 0;
};

/// Everything the label row is placed from.
struct LabelStageInput {
    double width = 0;
    double labelWidth = 28;
    double laneY = 8;
    std::vector<TimelineHead> heads;
    std::vector<QRectF> markerRects;
    std::vector<LaneLabel> pointLabels;
    std::vector<SpanLabel> spans;
    QColor spanColor;
    /// The ruler: frames shown, scale, rate and the date of frame 0 (none: ticks only).
    FrameRange window;
    double pxPerFrame = 1;
    FrameRate fr{1001, 60000};
    std::optional<Date> seriesStart;
    QColor rulerColor;
};

/// Where the label row's texts go.
struct LabelStage {
    struct Badge {
        QRectF rect;
        std::string symbol;
    };
    struct RulerLabel {
        std::string text;
        QPointF center;
    };
    std::vector<LaneLabel> laneLabels;
    std::vector<Badge> badges;
    std::vector<RulerLabel> rulerLabels;
    /// x of every tick drawn.
    std::vector<double> ticks;
};

LabelStage placeLabels(const LabelStageInput& in, const TimelineMeasure& measure);

class TimelineRenderer {
public:
    /// The thumbnail of a frame, or of the nearest one within a tolerance; a null image when
    /// none is cached.
    using ThumbnailLookup = std::function<TimelineThumb(int64_t frame, int64_t tolerance)>;

    static constexpr double laneRowCenter = 8;

    TimelineRenderer(const TimelineScene& scene, TimelineDrawCache& cache, TimelineAppearance appearance,
                     TimelineMeasure measure);

    /// Thumbnails come from the scene's data source unless set.
    void setThumbnailLookup(ThumbnailLookup lookup) { thumbs_ = std::move(lookup); }

    /// The whole paint for the scene's size.
    TimelineDrawList draw();

    /// The ruler step in seconds: the first of 1, 2, 5 … 1800 at least 70 points wide, else 3600.
    static double tickSeconds(double pxPerSecond);
    /// "In" and "Out" inside the selection when both capsules and 12 points fit between the
    /// points, flipped outside otherwise; In first; no In without an in x.
    std::vector<LaneLabel> placePointLabels(std::optional<double> inX, std::optional<double> outX,
                                            const QColor& color) const;
    /// The heads of the scene inside its window, in drawing order.
    std::vector<TimelineHead> heads() const;
    /// The live head's label of a recording (not an archive): "Live · REC", or "Live · not
    /// recorded" while the drive keeps the recording from writing; empty without a live frame.
    static std::string liveHeadLabel(const TimelineScene& scene);

    const TimelinePalette& palette() const { return pal_; }

private:
    void fill(const QRectF& rect, const QColor& color, double radius = 0);
    void fillPath(std::shared_ptr<const QPainterPath> path, const QColor& color, QPointF offset = {});
    void stroke(std::shared_ptr<const QPainterPath> path, const QColor& color, double width,
                TimelineDrawOp::Dash dash = TimelineDrawOp::Dash::none, QPointF offset = {});
    void symbol(std::string name, QPointF center, const QColor& color);
    void text(std::string text, QPointF center, const QColor& color, TimelineTextStyle style);
    void clipRect(const QRectF& rect);
    void restore();
    /// Left and right of a span clamped to the drawable part; none when empty.
    std::optional<std::pair<double, double>> span(double x0, double x1) const;

    void drawThumbnails(double width);
    void drawWaveforms();
    /// The stroke just listed is the hatching over `clip`, the lane band starting at `top`.
    void markHatch(const QRectF& clip, double top);
    void drawRemoved();
    void drawGaps();
    void drawSelection();
    void drawMarkers();

    const TimelineScene& s_;
    TimelineDrawCache& cache_;
    TimelinePalette pal_;
    TimelineMeasure measure_;
    ThumbnailLookup thumbs_;
    double laneY_ = laneRowCenter;
    double width_ = 0, height_ = 0;
    double lanesBottom_ = 0, lanesHeight_ = 0, videoMiddle_ = 0;
    TimelineDrawList ops_;
    std::optional<QRectF> notAired_;
    std::optional<std::pair<double, double>> aired_;
    std::vector<LaneLabel> pointLabels_;
    std::vector<QRectF> markerRects_;
    /// The edit list's removed ranges, read once per drawing.
    std::vector<HalfOpenFrameRange> removed_;
};

/// Plays `list` on `painter` (antialiased), in points. With `opSeconds`, the time each operation
/// took, in list order (for measurements). With `within`, operations that paint nothing there
/// are passed over (clips and restores still apply).
void paintTimeline(QPainter& painter, const TimelineDrawList& list, std::vector<double>* opSeconds = nullptr,
                   const QRectF* within = nullptr);

/// The scene drawn into an image of its size at `devicePixelRatio`.
QImage renderTimelineImage(const TimelineScene& scene, TimelineDrawCache& cache, TimelineAppearance appearance,
                           double devicePixelRatio = 1,
                           TimelineRenderer::ThumbnailLookup lookup = nullptr);

}  // namespace velmorant
