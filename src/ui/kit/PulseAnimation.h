#pragma once
// The repeating pulse of status dots, symbols and the on-air badge: the widget's opacity eases
// between full and dim. It runs only while it is wanted and reduce motion is off; turning reduce
// motion on stops every pulse at once, at full opacity. The target paints itself at `opacity()`
// (each step asks it to repaint): no graphics effect, which would render it through an offscreen
// layer at every step for as long as the show is on air.
#include <QObject>
#include <QPointer>

#include "base/Connection.h"

class QVariantAnimation;
class QWidget;

namespace velmorant {

class PulseAnimation : public QObject {
public:
    explicit PulseAnimation(QWidget* target);
    ~PulseAnimation() override;

    /// Whether the owner wants the pulse; it runs only when reduce motion is off too.
    void setWanted(bool wanted);
    bool isRunning() const;
    /// What the target paints with now: full unless a pulse runs.
    double opacity() const { return opacity_; }
    /// The running pulse (tests move it along).
    QVariantAnimation* animation() const { return animation_; }
    /// Pulses running in the process now.
    static int runningCount();

private:
    void update();
    void setOpacity(double opacity);

    QPointer<QWidget> target_;
    double opacity_ = 1;
    QVariantAnimation* animation_ = nullptr;
    bool wanted_ = false;
    Connection accessibility_;
};

}  // namespace velmorant
