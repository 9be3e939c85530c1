#pragma once
// A read-only picture of the running application for the operator suite, which drives the real
// executable from outside. With VELMORANT_STATE_DUMP set to a file path, the model's deck values,
// the switcher, the visible windows and their buttons and sliders (by name, with their place on
// screen), the texts they show, the keyboard focus and the alerts are written there as JSON
// every 100 ms (through a rename, so a reader never sees half a file), and every log entry is
// appended to the same path with ".log" added. Nothing here writes to the model. Unset: inert.
#include <QObject>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "base/Uuid.h"

namespace velmorant {

class AppState;

class StateDump : public QObject {
public:
    /// The dump asked for by the environment; none when VELMORANT_STATE_DUMP is unset or empty.
    /// Made before the first log entry that should reach the log file.
    static std::unique_ptr<StateDump> fromEnvironment();
    ~StateDump() override;

    /// Starts writing the state of `state`, which must outlive this.
    void watch(AppState& state);

private:
    explicit StateDump(std::filesystem::path file);
    void write();

    std::filesystem::path file_;
    AppState* state_ = nullptr;
    QTimer timer_;
    uint64_t sequence_ = 0;
    std::optional<Uuid> logObserver_;
    std::shared_ptr<std::mutex> logLock_;
};

}  // namespace velmorant
