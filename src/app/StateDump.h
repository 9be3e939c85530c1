#pragma once
// A read-only picture of the running application for the operator suite, which drives the real
// executable from outside. With VELMORANT_STATE_DUMP set to a file path, the model's deck values,
// the switcher, the visible windows and their buttons and sliders (by name, with their place on
// screen), the texts they show, the keyboard focus and the alerts are written there as JSON
// every 100 ms (through a rename, so a reader never sees half a file), and every log entry is
// appended to the same path with ".log" added. Nothing here writes to the model. Unset: inert.
//
// Cheap enough to run in every scenario: the windows' widgets are walked again only after a
// widget was added somewhere (or a window came or went), and an unchanged picture is not written again; the
// count of dumps made ("sequence") goes on in the file beside it with ".sequence" added, so a
// reader can tell a dump made after a moment from one made before it. The files are written on
// a thread of their own (a rename can wait for the drive while recordings fill it); a write still
// under way when the next dump is made takes the newest one with it.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/SerialQueue.h"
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

    /// Made for `file`, which need not exist yet (tests; the application uses `fromEnvironment`).
    explicit StateDump(std::filesystem::path file);
    /// Makes one dump now, as the timer does; its files are written soon after.
    void write();
    /// Returns once the files of the dumps made so far are written (tests).
    void waitForWrites();
    /// The file with the count of dumps made.
    std::filesystem::path sequenceFile() const { return file_.string() + ".sequence"; }
    /// Walks of the windows' widgets, and writes of the picture, so far.
    int64_t walks() const { return walks_; }
    int64_t rewrites() const { return rewrites_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct WalkedWindow {
        QPointer<QWidget> window;
        std::vector<QPointer<QWidget>> widgets;
    };
    /// The visible windows with their widgets in tree order, walked again only when the set of
    /// windows or any window's tree changed.
    const std::vector<WalkedWindow>& walkWindows();
    nlohmann::json content();
    /// On the writer: the newest picture handed over (when one changed) and the count.
    void writePending();

    std::filesystem::path file_;
    AppState* state_ = nullptr;
    QTimer timer_;
    uint64_t sequence_ = 0;
    nlohmann::json written_;
    std::vector<WalkedWindow> walked_;
    bool widgetsChanged_ = true;
    int64_t walks_ = 0, rewrites_ = 0;
    struct Pending {
        std::optional<std::string> picture;
        uint64_t sequence = 0;
    };
    std::mutex pendingLock_;
    std::optional<Pending> pending_;
    std::optional<Uuid> logObserver_;
    std::shared_ptr<std::mutex> logLock_;
    SerialQueue writer_{"com.torvanel.Velmorant.statedump", SerialQueue::Priority::utility};  // last: joined first
};

}  // namespace velmorant
