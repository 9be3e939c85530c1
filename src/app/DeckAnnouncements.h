#pragma once
// Feeds the deck's announcer from the application model: each change of Program's source, its
// tally, the main stream, the delay's safety level, the list of alerts and the building delay
// reaches the announcer's handler with the old and the new value, in that order, never for the
// values present when the feed starts. One per deck window; main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "base/Connection.h"
#include "control/DeckAnnouncer.h"

namespace velmorant {

class AppState;

class DeckAnnouncements {
public:
    /// Starts listening at once (the deck appears); must not outlive `state`.
    DeckAnnouncements(AppState& state, MainScheduler& scheduler, DeckAnnouncer::Clock now = {});
    ~DeckAnnouncements();
    DeckAnnouncements(const DeckAnnouncements&) = delete;
    DeckAnnouncements& operator=(const DeckAnnouncements&) = delete;

    /// The model's values as the announcer reads them now.
    AnnouncerValues values() const;

private:
    /// Compares every watched value with the one last seen and hands each change on.
    void recheck();

    struct Seen {
        ProgramSource source = ProgramSource::live;
        TallyKind tally = TallyKind::noOutput;
        StreamState stream;
        SafetyLevel safety = SafetyLevel::off;
        std::vector<Uuid> alertIDs;
        std::optional<DelayBuild> build;
    };
    Seen read() const;

    AppState& state_;
    DeckAnnouncer announcer_;
    Seen seen_;
    bool rechecking_ = false, recheckAgain_ = false;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
