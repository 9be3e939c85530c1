#pragma once
// The now-playing readout's time: elapsed and remaining time of the Program media item, read
// from the media position clock and redrawn for it alone. Its width is that of the duration's
// template (every digit a zero), so the digits advancing never lay the strip out again. Opaque,
// so a tick repaints this widget and nothing under it.
#include <QColor>
#include <QString>
#include <QWidget>

#include "base/Connection.h"

namespace velmorant {

class Clocks;

class NowPlayingTime final : public QWidget {
public:
    NowPlayingTime(Clocks& clocks, QWidget* parent = nullptr);

    /// The item's duration (seconds); no-op when equal.
    void setDuration(double duration);
    /// The fill drawn behind the text (the readout's panel colour).
    void setBackground(const QColor& color);

    QString shownText() const { return text_; }
    QString shownTemplate() const { return template_; }
    /// Paints since it was made.
    int paints() const { return paints_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    int measuredWidth() const;

    Clocks& clocks_;
    double duration_ = 0;
    QString text_, template_;
    QColor background_;
    int width_ = 0;
    int paints_ = 0;
    Connection position_;
};

}  // namespace velmorant
