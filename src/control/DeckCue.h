#pragma once
// What the deck holds ready for Program and what waits for the operator to release a held
// Program: the delay cued while it still builds (the deck's program watcher takes a cued delay
// to Program once it is ready), a build interrupted by a hold, a delay change deferred while
// Program is held (and whether it changes only Minimum Delay), and the short settling after a
// Clear Emergency that rebuilds the delay. All false at start; never saved. Main thread.
#include "base/Connection.h"
#include "base/ModelProperty.h"

namespace velmorant {

class DeckCue {
public:
    /// A deferred delay change. Every assignment of false, whether it changes the flag or not,
    /// also clears `minimumOnlyChange`: no change waits, so none waits for Minimum Delay alone.
    class ChangePending {
    public:
        explicit ChangePending(ModelProperty<bool>& minimumOnly) : minimumOnly_(minimumOnly) {}
        bool get() const { return value_.get(); }
        bool operator()() const { return value_.get(); }
        /// Observers hear only real changes of this flag.
        void set(bool pending) {
            value_.set(pending);
            if (!pending) minimumOnly_.set(false);
        }
        [[nodiscard]] Connection connect(std::function<void(const bool&)> listener) {
            return value_.connect(std::move(listener));
        }

    private:
        ModelProperty<bool> value_{false};
        ModelProperty<bool>& minimumOnly_;
    };

    DeckCue() = default;
    DeckCue(const DeckCue&) = delete;
    DeckCue& operator=(const DeckCue&) = delete;

    /// The one cue of the application.
    static DeckCue& shared();

    /// The delay goes to Program once built; observers hear only real changes.
    ModelProperty<bool> delayCued{false};
    /// A hold or emergency cut interrupted the build: the delay is built again on release.
    ModelProperty<bool> holdInterruptedBuild{false};
    /// The waiting change is only one of Minimum Delay.
    ModelProperty<bool> minimumOnlyChange{false};
    /// A new delay or Minimum Delay waits for Resume or Clear Emergency.
    ChangePending delayChangePending{minimumOnlyChange};
    /// A Clear Emergency's rebuild is settling; the holding automation leaves the build alone.
    ModelProperty<bool> settlingBuild{false};

    /// Every mark false again.
    void reset();
};

}  // namespace velmorant
