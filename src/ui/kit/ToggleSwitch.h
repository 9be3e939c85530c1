#pragma once
// An on/off switch: a rounded track with a knob, tinted while on. A checkable button, so clicks,
// the space bar and screen readers treat it as one.
#include <QAbstractButton>
#include <QColor>

namespace velmorant {

class ToggleSwitch : public QAbstractButton {
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    void setTint(QColor tint);
    QSize sizeHint() const override { return {34, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint_;
};

}  // namespace velmorant
