#pragma once
// The repeating pulse of status dots, symbols and the on-air badge: the widget's opacity eases
// between full and dim. It runs only while it is wanted and reduce motion is off; turning reduce
// motion on stops every pulse at once, at full opacity.
#include <QObject>
#include <QPointer>

#include "base/Connection.h"

class QGraphicsOpacityEffect;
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
    /// Pulses running in the process now.
    static int runningCount();

private:
    void update();

    QPointer<QWidget> target_;
    QGraphicsOpacityEffect* effect_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    bool wanted_ = false;
    Connection accessibility_;
};

}  // namespace velmorant
