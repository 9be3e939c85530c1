/*
 * Shows one confidence source as a black widget with a fitted video picture and a small caption
 * above it. The constructor picks the channel from the source and the current Preview inputs and
 * builds the picture. From then on, a view of the Preview source asks again on each switcher
 * change, and whenever its owner calls followPreview. That either swaps the channel of the
 * existing picture or replaces the picture widget. Resizing only refits the picture, because the
 * caption's place doesn't depend on the window's size.
 */
#include "ui/outputs/ConfidenceView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "app/SwitchingState.h"
#include "ui/kit/model/Fonts.h"
#include "ui/stage/VideoSurfaceHost.h"

namespace velmorant {
namespace {

// The corner label, above the picture.
class CornerLabel : public QWidget {
public:
    CornerLabel(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
        // Clicks on the caption pass through to what lies below, so it doesn't block a context
        // menu or other mouse handling there.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        font_ = Fonts::text(14, QFont::DemiBold);
        const QFontMetrics metrics(font_);
        // The size is fixed once from the measured text: a text of 100 by 17 gives a capsule of
        // 116 by 23 at (12, 12).
        setGeometry(ConfidenceView::labelRect(QSize(metrics.horizontalAdvance(text_), metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath capsule;
        capsule.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(capsule, QColor(0, 0, 0, int(0.55 * 255)));
        painter.setFont(font_);
        painter.setPen(QColor(255, 255, 255, int(0.85 * 255)));
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    QFont font_;
};

}  // namespace

ConfidenceView::ConfidenceView(SwitchingState& switching, MonitorPictures pictures, ConfidenceSource source,
                               std::function<PreviewMonitorInputs()> previewInputs, QWidget* parent)
    : QWidget(parent),
      switching_(switching),
      pictures_(std::move(pictures)),
      source_(source),
      previewInputs_(std::move(previewInputs)) {
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    // The label has to exist before buildPicture runs, which raises it above the new picture.
    label_ = new CornerLabel(QString::fromUtf8(cornerLabel(source).data(), qsizetype(cornerLabel(source).size())), this);
    // Remembered before connecting, so that a first notice with the same input doesn't rebuild the
    // picture.
    previewID_ = switching_.switcher().previewID;
    buildPicture(channel(source_, previewInputs_ ? previewInputs_() : PreviewMonitorInputs{}));
    if (source_ == ConfidenceSource::preview)
        switcherChanged_ = switching_.switcher.connect([this](const SwitcherState&) { followPreview(); });
}

// Tries the full width first and falls back to the full height. An area of 1920 by 1200 gives 1920
// by 1080 at y = 60; one of 1000 by 500 would need a height of 562, so it gives 888 by 500 at x =
// 56. Integer division rounds down, and an empty area gives an empty rectangle.
QRect ConfidenceView::pictureRect(const QRect& area) {
    if (area.isEmpty()) return {};
    int width = area.width(), height = width * 9 / 16;
    if (height > area.height()) {
        height = area.height();
        width = height * 16 / 9;
    }
    return {area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2, width, height};
}

QRect ConfidenceView::labelRect(const QSize& textSize) {
    return {12, 12, textSize.width() + 16, textSize.height() + 6};
}

void ConfidenceView::buildPicture(MonitorChannel channel) {
    // Null on the first call, which delete accepts. Later calls drop the old picture here, so a
    // reference taken from picture() doesn't survive a rebuild.
    delete picture_;
    picture_ = new VideoSurfaceHost(pictures_, channel, this);
    picture_->setGeometry(pictureRect(rect()));
    // A child added to a parent that is already visible stays hidden until it is shown, and it
    // lands on top of its siblings, hence the raise below.
    picture_->show();
    label_->raise();
}

void ConfidenceView::followPreview() {
    if (source_ != ConfidenceSource::preview) return;
    const MonitorChannel wanted = channel(source_, previewInputs_ ? previewInputs_() : PreviewMonitorInputs{});
    const auto previewID = switching_.switcher().previewID;
    // A new Preview input gets a fresh picture even when the channel stays the same; with the same
    // input, only a different channel changes anything.
    if (previewID != previewID_) {
        previewID_ = previewID;
        buildPicture(wanted);
    } else if (picture_->channel() != wanted) {
        picture_->setChannel(wanted);
    }
}

void ConfidenceView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    picture_->setGeometry(pictureRect(rect()));
}

void ConfidenceView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    QWidget::paintEvent(event);
}

}  // namespace velmorant
