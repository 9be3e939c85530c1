#include "program/titles/QtTitleRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextLayout>

namespace velmorant {

namespace {

bool fontsAvailable() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

// Qt sets fonts at whole pixel sizes; a title's sizes are fractional (1 point = 1 pixel). So
// the text is set at the next whole size up and scaled down by `scale` when measured and drawn.
struct TitleFont {
    QFont font;
    double scale = 1;
};

TitleFont titleFont(double size, TitleFontWeight weight) {
    const int pixels = std::max(1, int(std::ceil(size)));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(weight == TitleFontWeight::bold);
    font.setPixelSize(pixels);
    font.setHintingPreference(QFont::PreferNoHinting);
    return {font, size > 0 ? size / pixels : 1};
}

QString qText(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// One line of text set with design metrics: unhinted, fractional advances, so its width
// scales with the size as a typographic width does. Drawn with its baseline at `origin`.
class SetLine {
public:
    SetLine(std::string_view text, double size, TitleFontWeight weight) : font_(titleFont(size, weight)) {
        layout_.setText(qText(text));
        layout_.setFont(font_.font);
        QTextOption option;
        option.setUseDesignMetrics(true);
        option.setWrapMode(QTextOption::NoWrap);
        layout_.setTextOption(option);
        layout_.beginLayout();
        line_ = layout_.createLine();
        layout_.endLayout();
    }
    double width() const { return line_.isValid() ? line_.naturalTextWidth() * font_.scale : 0; }
    double ascent() const { return line_.isValid() ? line_.ascent() * font_.scale : 0; }
    double descent() const { return line_.isValid() ? line_.descent() * font_.scale : 0; }
    void draw(QPainter& painter, QPointF origin) const {
        painter.save();
        painter.translate(origin);
        painter.scale(font_.scale, font_.scale);
        layout_.draw(&painter, QPointF(0, line_.isValid() ? -line_.ascent() : 0));
        painter.restore();
    }

private:
    TitleFont font_;
    QTextLayout layout_;
    QTextLine line_;
};

QColor qColour(const TitleColour& c) {
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// Layout coordinates run up from the bottom; the picture's rows run down from the top.
QRectF barRect(const TitleBar& bar, int imageHeight) {
    return QRectF(bar.x, imageHeight - bar.y - bar.height, bar.width, bar.height);
}
QPointF baselineOrigin(const TitleLine& line, int imageHeight) { return QPointF(line.x, imageHeight - line.baseline); }

void drawItems(QPainter& painter, const TitleLayout& layout) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const size_t count = std::max(layout.bars.size(), layout.lines.size());
    for (size_t i = 0; i < count; ++i) {
        if (i < layout.bars.size()) painter.fillRect(barRect(layout.bars[i], layout.height), qColour(layout.bars[i].colour));
        if (i < layout.lines.size()) {
            const auto& line = layout.lines[i];
            painter.setPen(Qt::white);
            SetLine(line.text, line.size, line.weight).draw(painter, baselineOrigin(line, layout.height));
        }
    }
}

// One box-blur pass of radius r along each row (edges repeat the border value).
void horizontalPass(std::vector<float>& values, int width, int height, int r, std::vector<float>& scratch) {
    scratch.resize(size_t(width));
    const float norm = 1.0f / float(2 * r + 1);
    for (int y = 0; y < height; ++y) {
        float* row = values.data() + size_t(y) * size_t(width);
        std::copy(row, row + width, scratch.begin());
        float sum = 0;
        for (int i = -r; i <= r; ++i) sum += scratch[size_t(std::clamp(i, 0, width - 1))];
        for (int x = 0; x < width; ++x) {
            row[x] = sum * norm;
            sum += scratch[size_t(std::min(x + r + 1, width - 1))] - scratch[size_t(std::max(x - r, 0))];
        }
    }
}

// The same down the columns, walking rows so that memory is read in order.
void verticalPass(std::vector<float>& values, int width, int height, int r, std::vector<float>& scratch) {
    scratch = values;
    std::vector<float> sums(size_t(width), 0.0f);
    const float norm = 1.0f / float(2 * r + 1);
    auto row = [&](int y) { return scratch.data() + size_t(std::clamp(y, 0, height - 1)) * size_t(width); };
    for (int i = -r; i <= r; ++i) {
        const float* src = row(i);
        for (int x = 0; x < width; ++x) sums[size_t(x)] += src[x];
    }
    for (int y = 0; y < height; ++y) {
        float* out = values.data() + size_t(y) * size_t(width);
        const float* enter = row(y + r + 1);
        const float* leave = row(y - r);
        for (int x = 0; x < width; ++x) {
            out[x] = sums[size_t(x)] * norm;
            sums[size_t(x)] += enter[x] - leave[x];
        }
    }
}

// Three box passes each way: close to a Gaussian with sigma = radius / 2.
void blur(std::vector<float>& values, int width, int height, double radius) {
    const double sigma = radius / 2;
    const int r = int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    if (r <= 0) return;
    std::vector<float> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        horizontalPass(values, width, height, r, scratch);
        verticalPass(values, width, height, r, scratch);
    }
}

// The shadow: the coverage of everything drawn, blurred, offset and tinted, composited over
// the (so far transparent) picture before the title itself is drawn.
void drawShadow(QImage& image, const TitleLayout& layout, const TitleShadow& shadow) {
    const int H = layout.height;
    QRectF bounds;
    for (const auto& bar : layout.bars) bounds |= barRect(bar, H);
    for (const auto& line : layout.lines) {
        SetLine set(line.text, line.size, line.weight);
        bounds |= QRectF(0, -set.ascent(), set.width(), set.ascent() + set.descent()).translated(baselineOrigin(line, H));
    }
    const int margin = int(std::ceil(shadow.blur * 2)) + 2;
    const QPointF offset(shadow.dx, -shadow.dy);
    const QRect area =
        bounds.translated(offset).toAlignedRect().adjusted(-margin, -margin, margin, margin).intersected(image.rect());
    if (area.isEmpty()) return;

    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        painter.translate(offset - QPointF(area.topLeft()));
        drawItems(painter, layout);
    }
    const int w = area.width(), h = area.height();
    std::vector<float> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const uchar* row = mask.constScanLine(y);
        for (int x = 0; x < w; ++x) alpha[size_t(y) * size_t(w) + size_t(x)] = row[4 * x + 3] / 255.0f;
    }
    blur(alpha, w, h, shadow.blur);

    const float r = float(shadow.colour.red), g = float(shadow.colour.green), b = float(shadow.colour.blue);
    for (int y = 0; y < h; ++y) {
        uchar* row = image.scanLine(area.y() + y) + 4 * area.x();
        for (int x = 0; x < w; ++x) {
            const float a = alpha[size_t(y) * size_t(w) + size_t(x)] * float(shadow.colour.alpha);
            if (a <= 0) continue;
            const float keep = 1 - a;
            const float src[4] = {b * a * 255, g * a * 255, r * a * 255, a * 255};  // B G R A, premultiplied
            for (int c = 0; c < 4; ++c) row[4 * x + c] = uchar(std::lround(std::min(255.0f, src[c] + row[4 * x + c] * keep)));
        }
    }
}

}  // namespace

double QtTextMeasurer::width(std::string_view text, double size, TitleFontWeight weight) const {
    if (!fontsAvailable()) return 0;
    return SetLine(text, size, weight).width();
}

PixelBufferRef QtTitleRenderer::image(const TitleContent& title, int width, int height) const {
    if (!fontsAvailable()) return nullptr;
    QtTextMeasurer measurer;
    auto layout = computeTitleLayout(title, width, height, measurer);
    return layout ? draw(*layout) : nullptr;
}

PixelBufferRef QtTitleRenderer::makeBuffer(int width, int height) const {
    std::lock_guard g(poolMutex_);
    if (!pool_ || pool_->width() != width || pool_->height() != height)
        pool_ = PixelBufferPool::create(PixelFormat::bgra, width, height, 4);
    return pool_ ? pool_->acquire() : nullptr;
}

PixelBufferRef QtTitleRenderer::draw(const TitleLayout& layout) const {
    if (!fontsAvailable()) return nullptr;
    auto buffer = makeBuffer(layout.width, layout.height);
    if (!buffer) return nullptr;
    // Format_ARGB32_Premultiplied is B, G, R, A in memory on this little-endian machine:
    // the premultiplied BGRA layout the compositor takes. The image paints into the buffer.
    // Cleared with memset: QImage::fill hands large images to Qt's thread pool, which on a
    // busy machine costs tens of milliseconds.
    std::memset(buffer->data(), 0, buffer->allocationSize());
    QImage image(buffer->data(), layout.width, layout.height, qsizetype(buffer->stride()),
                 QImage::Format_ARGB32_Premultiplied);
    if (layout.shadow) drawShadow(image, layout, *layout.shadow);
    QPainter painter(&image);
    drawItems(painter, layout);
    painter.end();
    return buffer;
}

}  // namespace velmorant
