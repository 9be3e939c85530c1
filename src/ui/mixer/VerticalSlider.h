#pragma once
// A small vertical level slider for a closed range of decibels: a thin track, a mark at the
// middle of the range and a small thumb. It is the mixer's hand control with its own drag (the
// whole travel covers the whole range), a double-click to the middle and a 1 dB step for
// assistive technology. Any rounding is the owner's, through the setter.
#include <string>

#include "ui/mixer/model/AudioSettingsRules.h"
#include "ui/mixer/MixerControls.h"

namespace velmorant {

class VerticalSlider : public MixerControl {
public:
    VerticalSlider(Getter value, Setter setValue, VerticalSliderRules::Range range, std::string name,
                   QWidget* parent = nullptr);

    QString accessibleValueText() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Slider; }
    void accessibilityIncrement() override;
    void accessibilityDecrement() override;
    double accessibleNumber() const override { return value(); }
    double accessibleMinimum() const override { return range_.lower; }
    double accessibleMaximum() const override { return range_.upper; }

    QSize sizeHint() const override { return {22, 180}; }

protected:
    double startValue() const override;
    double dragged(double start, QPointF translation) const override;
    double resetValue() const override { return VerticalSliderRules::middle(range_); }
    QString helpText() const override;
    void paintEvent(QPaintEvent* event) override;

private:
    VerticalSliderRules::Range range_;
    std::string name_;
};

}  // namespace velmorant
