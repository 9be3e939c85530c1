#pragma once
// The one queue through which the deck speaks. Lines said within 0.15 s of the first line of a
// batch are joined into one announcement (in the order first said, repeats dropped, high when
// any call asked for high); a line said after the flush starts a new batch. It also keeps the
// ids of alerts their posters have already spoken (the newest 32), so that the announcer of new
// alerts does not speak them again, and when the last deck key was pressed.
//
// Main thread only; nothing is locked. The flush runs on the scheduler it is given; without
// one each line is announced at once, on its own.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/MainScheduler.h"
#include "base/Uuid.h"
#include "control/AnnouncementSink.h"

namespace velmorant {

class DeckSpeech {
public:
    /// How long a batch collects lines, from its first line.
    static constexpr double window = 0.15;
    /// How many spoken alert ids are kept.
    static constexpr size_t spokenAlertLimit = 32;

    DeckSpeech();
    ~DeckSpeech();
    DeckSpeech(const DeckSpeech&) = delete;
    DeckSpeech& operator=(const DeckSpeech&) = delete;

    /// The queue of the process.
    static DeckSpeech& shared();

    /// Queues one line. An empty line changes nothing, not even the batch's priority.
    void say(std::string_view text, bool high);
    /// Records that the alert with this id was spoken by the code that posted it; called
    /// before the alert is added to the model's list.
    void markSpoken(const Uuid& id);
    /// Oldest first, at most `spokenAlertLimit`.
    const std::vector<Uuid>& spokenAlertIDs() const { return spokenAlertIDs_; }
    bool wasSpoken(const Uuid& id) const;

    /// When the keyboard last handled a deck key that was not an auto-repeat; none before the
    /// first (the distant past). A steady clock, so that a step of the wall clock cannot make
    /// a key press look recent or old.
    std::optional<std::chrono::steady_clock::time_point> lastDeckKeyAt;

    /// The timers of the batch window; none: no batching. A batch still waiting on the
    /// previous timers is spoken at once. Not owned; must outlive its use here.
    void setScheduler(MainScheduler* scheduler);
    /// The voice; none: silent. Not owned; must outlive its use here.
    void setSink(AnnouncementSink* sink) { sink_ = sink; }

    /// Back to the state at start (a waiting batch is dropped unspoken); for tests.
    void reset();

private:
    void flush();

    MainScheduler* scheduler_ = nullptr;
    AnnouncementSink* sink_ = nullptr;
    std::vector<std::string> pending_;
    bool pendingHigh_ = false;
    bool scheduled_ = false;
    std::unique_ptr<ScheduledWork> flushWork_, spentWork_;
    std::vector<Uuid> spokenAlertIDs_;
};

}  // namespace velmorant
