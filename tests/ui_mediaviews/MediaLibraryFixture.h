/*
 * Gives each test an app state and a media library in a scratch folder, joined by a change
 * callback that copies committed assets and playlists into the state. Tests change the library or
 * the state and then call settle(), since a change is only sure to be readable in the state once
 * the library's work and the main executor have run. The helpers that add assets or import a
 * folder settle on their own. Services are faked except for the library, which the fakes reach
 * through a plain pointer while the fixture keeps ownership.
 */
#pragma once
// A test model over a real media library in a scratch folder, with the engines faked: every
// committed library document reaches the model, as the engine coordinator hands it on.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "app/support/FakeServices.h"
#include "media/MediaLibrary.h"
#include "media/ThumbnailService.h"
#include "support/TestSupport.h"

namespace velmorant::test {

class MediaLibraryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        state = makeState();
        library = std::make_shared<MediaLibrary>(scratch.path() / "library",
                                                 std::make_shared<ThumbnailService>(scratch.path() / "thumbs"),
                                                 mainExecutor());
        documents = library->connectChange([this](const MediaLibrary::Document& document) {
            // Only assets and playlists are passed on, so folders have to be read from the
            // library's own document.
            state->mediaModel.mediaDocument.forceSet(MediaDocument{document.assets, document.playlists});
        });
        services->library = library.get();
        state->services.forceSet(services);
        settle();
    }
    void TearDown() override {
        // The drain comes after the shutdown so that work still queued runs while the state and
        // the callback's target exist; only then is the callback cut.
        library->shutdown();
        mainExecutor().drain();
        documents.disconnect();
    }
    void settle() {
        // Library work can post to the main executor, so draining first would miss what it posts.
        library->waitForPendingWork();
        mainExecutor().drain();
    }
    MediaAsset add(const std::string& name, std::optional<Uuid> folder = std::nullopt) {
        MediaAsset asset;
        asset.name = name;
        // The path is only recorded and no file is written, so such an asset suits tests that
        // never read its media.
        asset.url = scratch.path() / (name + ".mov");
        asset.folderID = folder;
        library->mutate([&](MediaLibrary::Document& document) { document.assets.push_back(asset); });
        settle();
        return asset;
    }
    void putOnProgram(const MediaAsset& asset) {
        // The status is copied, changed and set back, which keeps its other fields as they were.
        ProgramStatus program = state->program();
        program.source = ProgramSource::media;
        state->program.set(program);
        MediaStatus media = state->media();
        media.player.assetID = asset.id;
        media.player.assetName = asset.name;
        state->media.set(media);
    }
    /// Imports a folder through the model and waits for its report (none when none came).
    std::optional<MediaImportReport> importFolder(const std::filesystem::path& folder) {
        std::optional<MediaImportReport> report;
        state->importMedia({folder}, std::nullopt, std::nullopt, false, [&](MediaImportReport r) { report = r; });
        test::waitFor([&] {
            settle();
            return report.has_value();
        }, 60'000);
        return report;
    }
    std::vector<std::string> alertTitles() {
        std::vector<std::string> titles;
        for (const auto& alert : state->alertsModel.alerts()) titles.push_back(alert.title);
        return titles;
    }

    // Members are destroyed in reverse order, so the folder declared first outlasts the library
    // that stores its files there.
    TemporaryFolder scratch;
    std::unique_ptr<AppState> state;
    std::shared_ptr<MediaLibrary> library;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    Connection documents;

    /// A 32 × 18 picture made by ffmpeg in the scratch folder.
    std::filesystem::path picture(const std::string& name) {
        const auto file = scratch.path() / name;
        commandOutput("ffmpeg -v error -nostdin -y -f lavfi -i color=c=red:s=32x18 -frames:v 1 '" + file.string() +
                      "' 2>&1");
        return file;
    }
};

}  // namespace velmorant::test
