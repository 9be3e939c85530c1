#pragma once
// Shows and hides one widget with an ease-in-out opacity fade of a set length: fading in shows it
// at once and raises its opacity, fading out lowers it and hides the widget at the end. With
// reduce motion on the change happens at once, unless the fade is kept for it (a fade moves
// nothing); before the widget's window is shown it always does. The opacity effect exists only
// while a fade runs.
#include <QObject>
#include <QPointer>

class QGraphicsOpacityEffect;
class QVariantAnimation;
class QWidget;

namespace velmorant {

class OpacityFade : public QObject {
public:
    OpacityFade(QWidget* target, double seconds);

    /// Fades the target in or out; nothing when it already is, or is going, that way.
    void setShown(bool shown);
    /// Keeps the fade when reduce motion is on (for a widget whose other motion that setting
    /// removes); off by default.
    void setFadesWithReduceMotion(bool fades) { fadesWithReduceMotion_ = fades; }
    /// Where the target ends up: shown, or hidden once a fade-out ends.
    bool isShown() const { return shown_; }
    bool isRunning() const;
    /// The running fade (tests move it to its end).
    QVariantAnimation* animation() const { return animation_; }

private:
    void finish();

    QPointer<QWidget> target_;
    QPointer<QGraphicsOpacityEffect> effect_;
    QVariantAnimation* animation_ = nullptr;
    bool shown_ = true;
    bool fadesWithReduceMotion_ = false;
};

}  // namespace velmorant
