#pragma once
// The outside world of the Outputs and Storage pages in their tests: a manual clock for delayed
// work, displays a test plugs in, the playout devices and modes it writes, and a folder chooser and file
// manager that answer and record without any dialog.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ui/outputs/FakeScreenDirectory.h"
#include "ui/settingsviews/SettingsPageEnvironment.h"

namespace velmorant::test {

/// Work due at a time on a clock that moves only when the test says.
class ManualAfter {
public:
    void schedule(int milliseconds, std::function<void()> action) {
        waiting_.emplace(now_ + milliseconds, std::move(action));
    }
    /// Moves the clock by `milliseconds`, running what falls due, in order.
    void advance(int64_t milliseconds) {
        const int64_t until = now_ + milliseconds;
        while (!waiting_.empty() && waiting_.begin()->first <= until) {
            auto next = waiting_.extract(waiting_.begin());
            now_ = next.key();
            next.mapped()();
        }
        now_ = until;
    }
    size_t waiting() const { return waiting_.size(); }

private:
    int64_t now_ = 0;
    std::multimap<int64_t, std::function<void()>> waiting_;
};

struct OutputPageWorld {
    ManualAfter clock;
    std::shared_ptr<FakeScreenDirectory> screens = std::make_shared<FakeScreenDirectory>(std::vector<DisplayInfo>{
        {"eDP-1", "Built-in Display", QRect(0, 0, 1280, 800), true},
        {"HDMI-1", "Studio Monitor", QRect(1280, 0, 1920, 1080), false},
    });
    /// The playout devices the engines list, and how often they were asked to.
    std::vector<HardwareOutputDevice> devices;
    int deviceQueries = 0;
    /// Modes by device identifier; every connector offers the same.
    std::map<std::string, std::vector<HardwareOutputMode>> modes;
    std::vector<std::string> modeQueries;
    std::mutex lock;
    /// What the folder chooser answers; none is a cancel.
    std::optional<std::filesystem::path> chosenFolder;
    std::vector<std::filesystem::path> chooserStarts, openedFolders;

    SettingsPageEnvironment environment() {
        SettingsPageEnvironment e;
        e.after = [this](int milliseconds, std::function<void()> action) { clock.schedule(milliseconds, std::move(action)); };
        e.deckLinkDriver = [] { return DeckLinkDriverInfo{}; };
        e.chooseMovie = [](QWidget*) { return std::optional<std::filesystem::path>(); };
        e.setSampleFile = [](const auto&, const auto&) {};
        e.outputModes = [this](const std::string& deviceID, HardwareOutputConnection connection) {
            std::lock_guard guard(lock);
            modeQueries.push_back(deviceID + "-" + std::string(toString(connection)));
            const auto found = modes.find(deviceID);
            return found == modes.end() ? std::vector<HardwareOutputMode>{} : found->second;
        };
        e.screens = screens;
        e.chooseFolder = [this](const std::filesystem::path& start, QWidget*) {
            chooserStarts.push_back(start);
            return chosenFolder;
        };
        e.openFolder = [this](const std::filesystem::path& folder) { openedFolders.push_back(folder); };
        return e;
    }
};

}  // namespace velmorant::test
