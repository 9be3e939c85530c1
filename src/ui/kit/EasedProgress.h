#pragma once
// A progress from 0 to 1 over a motion's length, eased in and out, for views that move their
// pieces from where they stood to a new layout: `step` on every change of the value, `done`
// once it ends. The view reads the value while it runs and places its pieces from it.
#include <functional>

class QObject;
class QVariantAnimation;

namespace velmorant {

QVariantAnimation* makeEasedProgress(QObject* parent, int milliseconds, std::function<void()> step,
                                     std::function<void()> done);

}  // namespace velmorant
