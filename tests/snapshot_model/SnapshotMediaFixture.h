#pragma once
// The media library fixture with this test's own temporary folder (TMPDIR) and a pacing that
// records the run's waits and bounds instead of sleeping: `runUntil` delivers the library's work
// and the main thread's posts, then the next wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MediaLibraryFixture.h"
#include "snapshot/model/SnapshotMediaPacing.h"
#include "snapshot/model/TestMediaFolder.h"
#include "ui/mediaviews/model/MediaPoolSnapshotOptions.h"

namespace velmorant::test {

/// Sets an environment variable for the life of the object, then puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~ScopedEnvironment() { set(old_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void set(const std::optional<std::string>& value) {
        if (value) ::setenv(name_, value->c_str(), 1);
        else ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

/// The names of the files in `folder`, sorted.
inline std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class SnapshotMediaFixture : public MediaLibraryFixture {
protected:
    void SetUp() override {
        std::filesystem::create_directories(temporary);
        MediaLibraryFixture::SetUp();
        state->alertsModel.alerts.set({});
        pacing.wait = [this](double seconds, std::function<void()> then) {
            waits.push_back(seconds);
            pendingWaits.push_back(std::move(then));
        };
        pacing.deadline = [this](double seconds, std::function<void()> then) {
            deadlines.emplace_back(seconds, std::move(then));
        };
        pacing.main = &mainExecutor();
        pacing.trace = [this](std::string_view line) { traces.emplace_back(line); };
    }
    void TearDown() override {
        MediaLibraryFixture::TearDown();
        DebugSnapshot::setMediaPoolOptions({});
    }

    /// Delivers the library's work and the posts, then runs the next recorded wait, until
    /// `finished` holds (false when it did not within a generous bound).
    bool runUntil(const std::function<bool()>& finished) {
        return waitFor([&] {
            settle();
            if (finished()) return true;
            if (!pendingWaits.empty()) {
                auto next = std::move(pendingWaits.front());
                pendingWaits.pop_front();
                next();
            }
            return finished();
        }, 120'000);
    }
    /// Lets every recorded bound pass.
    void fireDeadlines() {
        auto fired = std::move(deadlines);
        deadlines.clear();
        for (auto& [seconds, then] : fired) then();
    }
    std::vector<std::string> mediaFileNames() {
        std::vector<std::string> names;
        for (const auto& asset : state->mediaModel.mediaDocument().assets) names.push_back(asset.url.filename().string());
        return names;
    }
    std::filesystem::path mediaFolder() const { return temporary / DebugSnapshot::TestMediaFolder::folderName; }

    std::filesystem::path temporary = scratch.path() / "tmp";
    ScopedEnvironment tmpdir{"TMPDIR", temporary.string()};

    DebugSnapshot::SnapshotMediaPacing pacing;
    std::vector<double> waits;
    std::deque<std::function<void()>> pendingWaits;
    std::vector<std::pair<double, std::function<void()>>> deadlines;
    std::vector<std::string> traces;
};

}  // namespace velmorant::test
