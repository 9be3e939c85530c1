#pragma once
// A test model over a real media library in a scratch folder, with this test's own temporary
// folder (TMPDIR) and a pacing that records the run's waits and bounds instead of sleeping:
// `runUntil` delivers the library's work and the main thread's posts, then the next wait.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ViewTestSupport.h"
#include "app/FakeServices.h"
#include "media/MediaLibrary.h"
#include "media/ThumbnailService.h"
#include "snapshot/SnapshotMediaPacing.h"
#include "snapshot/TestMediaFolder.h"
#include "snapshot/pooloptions/MediaPoolSnapshotOptions.h"
#include "support/TestSupport.h"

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

class SnapshotMediaFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(temporary);
        state = makeState();
        library = std::make_shared<MediaLibrary>(scratch.path() / "library",
                                                 std::make_shared<ThumbnailService>(scratch.path() / "thumbs"),
                                                 mainExecutor());
        // As the coordinator does: every committed library document reaches the model.
        documents = library->connectChange([this](const MediaLibrary::Document& document) {
            state->mediaModel.mediaDocument.forceSet(MediaDocument{document.assets, document.playlists});
        });
        services->library = library.get();
        state->services.forceSet(services);
        settle();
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
        library->shutdown();
        mainExecutor().drain();
        documents.disconnect();
        DebugSnapshot::setMediaPoolOptions({});
    }

    void settle() {
        library->waitForPendingWork();
        mainExecutor().drain();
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

    TemporaryFolder scratch;
    std::filesystem::path temporary = scratch.path() / "tmp";
    ScopedEnvironment tmpdir{"TMPDIR", temporary.string()};
    std::unique_ptr<AppState> state;
    std::shared_ptr<MediaLibrary> library;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    Connection documents;

    DebugSnapshot::SnapshotMediaPacing pacing;
    std::vector<double> waits;
    std::deque<std::function<void()>> pendingWaits;
    std::vector<std::pair<double, std::function<void()>>> deadlines;
    std::vector<std::string> traces;
};

}  // namespace velmorant::test
