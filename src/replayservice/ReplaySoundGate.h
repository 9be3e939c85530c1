#pragma once
// When replayed sound is heard: only while pictures are shown at exactly normal speed. Leaving
// normal speed (reverse, slow, fast, paused) asks the sound reader once to start afresh, so the
// next normal-speed picture fades in where it is instead of continuing where sound stopped.
//
// Owned by the queue that shows the pictures.
namespace velmorant {

class ReplaySoundGate {
public:
    enum class Action { feed, reset, none };

    /// What to do with the sound of a picture shown at `rate`.
    Action shown(double rate) {
        if (rate == 1.0) {
            feeding_ = true;
            return Action::feed;
        }
        if (!feeding_) return Action::none;
        feeding_ = false;
        return Action::reset;
    }

private:
    bool feeding_ = false;
};

}  // namespace velmorant
