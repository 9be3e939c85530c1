#pragma once
// The receipt of an edit: one line in the timeline's footer, spoken too, saying what a removal,
// KILL or restore did, what of the request could not be removed, whether viewers are not
// watching the edited delay, and what the delay now is. `EditReceipts` watches the delay's
// removed-frame total and edit count (the timeline view hands it old and new values), makes at
// most one receipt per edit whichever of the two changes it hears first, and dismisses it after
// a while, on one single-shot timer restarted per receipt. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "base/Uuid.h"
#include "capture/FrameRate.h"
#include "ui/kit/model/Theme.h"

class QTimer;

namespace velmorant {

class Clocks;
class DeckSpeech;
class ProgramStatusQueries;
class ProgramTimeline;
class TimelineInterfaceSettings;
struct ProgramState;
struct RecordingState;

struct EditReceipt {
    Uuid id;
    bool isRestore = false;
    std::string headline;
    std::optional<std::string> aside;
    /// "this already aired on Input", "viewers are seeing Vazaro".
    std::optional<std::string> bypassNote;
    /// The model's full bypass note.
    std::optional<std::string> bypassDetail;
    std::string delayNow;
    Theme::Role delayRole = Theme::Role::program;
    bool operator==(const EditReceipt&) const = default;

    /// "Killed 6.0 s of 10 s, the rest had aired. Delay now 24.0 s."
    std::string spokenLine() const;
    /// The bypass's full note, else the spoken line.
    std::string tooltip() const;
};

struct ReceiptBypass {
    std::string shortText, full;
};

class EditReceipts {
public:
    static constexpr int restoreDismissMs = 3000;
    static constexpr int otherDismissMs = 8000;

    /// The seconds of a KILL's reason "Kill <digits> s"; none for any other form.
    static std::optional<double> killSeconds(const std::string& reason);
    /// Headline and aside from frame counts; `requestedSeconds`/`requestedFrames` are a KILL's.
    static std::pair<std::string, std::optional<std::string>> receiptText(std::optional<double> requestedSeconds,
                                                                          std::optional<int64_t> requestedFrames,
                                                                          int64_t editFrames, int64_t addedFrames,
                                                                          const FrameRate& rate);
    /// On air at or under the minimum safety, caution under 1.5 × it (or with a bypass), else program.
    static Theme::Role delayRole(double delayNowSeconds, double minimumSafetySeconds, bool hasBypass);
    /// " to/in/from the live program" while an archive is open.
    static std::string archiveSuffixed(const std::string& headline, bool isRestore);

    /// Reads the delay's status and Program's source, the live series and its rate, the clocks'
    /// delay, and Program's status (the edit list, the delay figures, the bypass notes).
    /// `isArchive` tells whether an archived session is on screen; speech through `speech`.
    EditReceipts(const ProgramState& program, const RecordingState& recording, const Clocks& clocks,
                 const ProgramStatusQueries& status, TimelineInterfaceSettings& settings,
                 std::function<bool()> isArchive, DeckSpeech& speech);
    ~EditReceipts();
    EditReceipts(const EditReceipts&) = delete;
    EditReceipts& operator=(const EditReceipts&) = delete;

    /// Hears each new receipt and its clearing (none).
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
    /// Shorter waits for tests.
    void setDismissDurations(int restoreMs, int otherMs);

    void removedFramesChanged(int64_t oldTotal, int64_t newTotal);
    void editCountChanged(int64_t oldCount, int64_t newCount);
    /// A new live series: its id is recorded; receipt and accepted total are cleared.
    void seriesChanged(const std::optional<Uuid>& seriesID);
    /// The view came on screen.
    void appeared();
    /// The dismissal: clears the receipt only while `id` is still the one shown.
    void dismissIfCurrent(const Uuid& id);

    std::optional<ReceiptBypass> receiptBypass(bool isKill) const;
    void showReceipt(bool isRestore, std::string headline, std::optional<std::string> aside,
                     std::optional<ReceiptBypass> bypass, double delayNowSeconds);

    const std::optional<EditReceipt>& receipt() const { return receipt_; }
    const std::optional<Uuid>& receiptSeriesID() const { return receiptSeriesID_; }
    const std::optional<int64_t>& acceptedRemovedFrames() const { return acceptedRemovedFrames_; }
    const std::optional<int64_t>& receiptEditCount() const { return receiptEditCount_; }
    /// The dismissal timer (tests read whether it waits and for how long).
    QTimer& dismissTimer() const { return *timer_; }

private:
    const ProgramTimeline* timeline() const;
    void setReceipt(std::optional<EditReceipt> receipt);

    const ProgramState& program_;
    const RecordingState& recording_;
    const Clocks& clocks_;
    const ProgramStatusQueries& status_;
    TimelineInterfaceSettings& settings_;
    std::function<bool()> isArchive_;
    DeckSpeech& speech_;
    std::function<void()> onChange_;
    std::optional<EditReceipt> receipt_;
    std::optional<Uuid> receiptSeriesID_;
    std::optional<int64_t> acceptedRemovedFrames_;
    std::optional<int64_t> receiptEditCount_;
    /// The published total when no change has been accepted yet in this series.
    std::optional<int64_t> seenRemovedFrames_;
    std::unique_ptr<QTimer> timer_;
    std::optional<Uuid> timedID_;
    int restoreMs_ = restoreDismissMs, otherMs_ = otherDismissMs;
};

}  // namespace velmorant
