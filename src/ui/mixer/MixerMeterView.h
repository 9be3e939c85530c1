#pragma once
// The stereo meter of a mixer strip: two thin bars on the −60…0 dBFS scale in fixed level zones
// (greens to red while the strip is heard, blues while it is not), each with a hold line, and,
// while the pointer rests on it, the held peaks above it refreshed every quarter second. It
// calls `read` on its window's mixer-meter refresh and repaints only when one of the four
// values changed; a resize or a change of `heard` or of the palette redraws at once.
#include <array>
#include <functional>
#include <string>

#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "audio/StereoMeter.h"
#include "ui/mixer/MeterRefresh.h"
#include "ui/mixer/MixerAccessibility.h"
#include "ui/mixer/model/MixerMeterRules.h"



namespace velmorant {

class MixerMeterView : public QWidget, public MeterRefresh::Client, public AccessibleValueSource {
public:
    using Read = std::function<StereoMeter::Reading()>;

    MixerMeterView(Read read, bool heard, std::string label, QWidget* parent = nullptr);
    ~MixerMeterView() override;

    void setRead(Read read);
    void setHeard(bool heard);
    bool heard() const { return heard_; }
    void setLabel(std::string label);
    /// The colour behind the bars (the strip's background).
    void setBackground(const QColor& colour);

    void refreshTick() override;
    int paintCount() const { return paintCount_; }
    /// The hover readout, while the pointer is over the meter.
    QLabel* readout() const { return readout_; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Indicator; }
    QString accessibleValueText() const override;

    QSize sizeHint() const override { return {10, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void draw(bool force);
    void updateReadout();
    /// The full-height zone gradient of one bar, drawn once per bar size and colour set; a
    /// paint shows the part below the level.
    const QPixmap& gradientSprite(double width, double height);

    Read read_;
    bool heard_;
    std::string label_;
    QColor background_;
    MixerMeterRules::Gradient gradient_;
    QPixmap sprite_;
    QSizeF spriteSize_;
    qreal spriteRatio_ = 0;
    bool spriteHeard_ = true;
    std::array<float, 4> drawn_{};
    bool hasDrawn_ = false;
    int paintCount_ = 0;
    QPointer<QLabel> readout_;
    QTimer readoutTimer_;
    MeterRefreshMembership refresh_{*this, MeterRefresh::mixerMeterPeriodMs};
};

}  // namespace velmorant
