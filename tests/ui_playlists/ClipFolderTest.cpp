// The clips pane over a real clip folder: a ProRes movie that the ffmpeg command line makes, its
// JPEG thumbnail and its sidecar written through the clip model, listed by the clip library.
// The table's texts, the thumbnail's decode off the main thread, the preview's first picture
// (probed in a grab), the preview of a missing or cut movie, and showing the file in a file
// manager that answers on a D-Bus daemon of the test's own.
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QPushButton>
#include <QUrl>
#include <QTest>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVirtualObject>

#include <fstream>

#include "FFmpegCommandLine.h"
#include "ViewTestSupport.h"
#include "SettingsTestSupport.h"
#include "base/MainScheduler.h"
#include "clips/ClipLibrary.h"
#include "engine/EngineCoordinator.h"
#include "support/PrivateDBus.h"
#include "support/TestSupport.h"
#include "ui/kit/model/FileManager.h"
#include "ui/playlists/ClipBrowserView.h"
#include "ui/kit/EmptyStateView.h"
#include "ui/playlists/ClipTable.h"
#include "ui/playlists/ClipThumbnail.h"
#include "ui/stage/VideoSurfaceView.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;

using test::run;

/// A 10 s 1080p25 ProRes 422 movie and its thumbnail, made once per machine.
fs::path fixtures(std::string& error) {
    // Both commands must succeed for the folder to count as made. The second reads the movie that
    // the first wrote, so their order matters, and && stops after a failed first command with its
    // text left in why.
    return test::sharedFixtureFolder(
        "velmorant-clip-pane-movies",
        [](const fs::path& folder, std::string& why) {
            const QString movie = QString::fromStdString((folder / "Goal.mov").string());
            // testsrc2 draws a coloured test pattern, which lets a grab tell a decoded picture
            // from a black surface. 25 frames a second for 10 s gives the 250 frames that the
            // clip's fields claim.
            return run({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25", "-t", "10", "-c:v", "prores_ks",
                        "-profile:v", "2", "-pix_fmt", "yuv422p10le", movie},
                       why) &&
                   run({"-i", movie, "-frames:v", "1", "-vf", "scale=480:270",
                        QString::fromStdString((folder / "Goal.jpg").string())},
                       why);
        },
        &error);
}

// Gives each test its own temporary copy of the fixture files and a clip describing them. The
// tests may rename, trash or add files there without touching the shared fixture folder that later
// runs reuse.
class ClipFolderTest : public testing::Test {
protected:
    void SetUp() override {
        std::string error;
        source = fixtures(error);
        // A skip in SetUp also keeps the test body from running, so no test sees an empty source
        // path.
        if (source.empty()) GTEST_SKIP() << error;  // ffmpeg is set up by scripts/setup
        clips = folder.path() / "clips";
        fs::create_directories(clips / ".thumbnails");
        fs::copy_file(source / "Goal.mov", clips / "Goal.mov");
        fs::copy_file(source / "Goal.jpg", clips / ".thumbnails" / "Goal.jpg");
        clip.id = Uuid::random();
        clip.name = "Goal";
        clip.url = clips / "Goal.mov";
        clip.thumbnailURL = clips / ".thumbnails" / "Goal.jpg";
        clip.frameRate = FrameRate(1, 25);
        clip.format.width = 1920;
        clip.format.height = 1080;
        // Both ends are counted: 5249 - 5000 + 1 = 250 frames, which at 25 frames a second is 10
        // s. The in point is far from zero, so a length taken from the out frame alone would show
        // up as wrong.
        clip.inFrame = 5000;
        clip.outFrame = 5249;
        // Taken from the copied file, since the encoded size is not known in advance.
        clip.byteSize = int64_t(fs::file_size(clip.url));
        clip.sourceName = "Program";
        clip.inputName = "Camera 1";
        // Written after every field above is set, because the sidecar takes the clip as it stands
        // at this call.
        ClipLibrary::writeSidecar(clip);
        // The thumbnail environment and cache are shared by the whole process. Without this, a
        // picture or decoder from an earlier test could satisfy the checks of this one.
        ClipThumbnails::resetEnvironment();
        ClipThumbnails::cache().clear();
    }

    // Declared first and so destroyed last, after the state and the clip that hold paths into it.
    test::TemporaryFolder folder;
    fs::path source, clips;
    ReplayClip clip;
    test::FakeAppState state;
};

// qWaitFor keeps the event loop running between polls, so results posted to the main thread can
// arrive. It gives up with false after 20 s.
bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

// Ticks the surface first, so that the grab can include a frame that has become ready, and then
// probes one pixel. Black sums to 0, and the sum must be above 60 out of 765, so near-black such
// as (20, 20, 20) still counts as no picture.
bool showsPicture(VideoSurfaceView& surface) {
    surface.tick();
    const QImage drawn = surface.grab().toImage();
    // testsrc2 is bright and coloured where the surface alone would be black.
    const QColor centre = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
    return centre.red() + centre.green() + centre.blue() > 60;
}

TEST_F(ClipFolderTest, TheFoldersClipIsListedDecodedAndPreviewedPaused) {
    ClipLibrary library(clips);
    const auto listed = library.load();
    ASSERT_EQ(listed.size(), 1u);
    // The state gets the clips as the library read them back, not the fixture's own object, so the
    // view's texts depend on the sidecar round trip.
    state->clips.set(listed);

    ClipBrowserView view(*state, *state, state->replayModel, state->settings(), false, nullptr, {}, {});
    view.resize(1000, 600);
    view.show();
    // 250 frames at 25 a second, shown with tenths of a second.
    EXPECT_EQ(view.model()->index(0, 3).data().toString(), QStringLiteral("00:00:10.0"));
    view.select(listed[0].id);
    EXPECT_TRUE(view.formatLabel()->text().startsWith(QStringLiteral("1920 × 1080 p25 · 250 frames · ")))
        << view.formatLabel()->text().toStdString();

    const QString thumbnail = QString::fromStdString(listed[0].thumbnailURL.value().string());
    // The decode runs on another thread, so the cache fills some time after the view is shown. The
    // lines below dereference the entry and need this assertion first.
    ASSERT_TRUE(eventually([&] { return ClipThumbnails::cached(thumbnail).has_value(); }));
    // The limit holds for the longer side: the 480 × 270 file may be at most 320 wide.
    EXPECT_LE(std::max(ClipThumbnails::cached(thumbnail)->width(), ClipThumbnails::cached(thumbnail)->height()), 320);

    ASSERT_TRUE(eventually([&] { return showsPicture(*view.player()->surface()); }));
    // Checked only once a picture is up, so it shows that the first frame appears without playback
    // having started.
    EXPECT_FALSE(view.player()->playback()->state().playing);
    EXPECT_FALSE(view.player()->errorLabel()->isVisible());
    // The length comes from the opened movie, not from the clip's frame numbers. The tolerance of
    // 0.1 s is two and a half frames.
    EXPECT_NEAR(view.player()->playback()->state().duration, 10.0, 0.1);
}

TEST_F(ClipFolderTest, AMissingOrCutMovieKeepsItsRowAndThePreviewSaysItCannotOpenIt) {
    // Cut mid-frame: the header and most of the pictures are gone.
    ReplayClip cut = clip;
    // Rows are selected by id, so the two copies of the clip need ids of their own.
    cut.id = Uuid::random();
    cut.url = clips / "Cut.mov";
    {
        std::ifstream in(clip.url, std::ios::binary);
        // 4873 bytes, a tiny part of a 10 s ProRes movie.
        std::string bytes(4096 + 777, '\0');
        in.read(bytes.data(), std::streamsize(bytes.size()));
        // gcount() limits the write to what was really read. The unnamed stream closes at the end
        // of this statement, so the file is complete before the view opens it.
        std::ofstream(cut.url, std::ios::binary).write(bytes.data(), in.gcount());
    }
    ReplayClip missing = clip;
    missing.id = Uuid::random();
    missing.url = clips / "Gone.mov";
    missing.thumbnailURL.reset();
    state->clips.set({missing, cut});

    ClipBrowserView view(*state, *state, state->replayModel, state->settings(), true, nullptr, {}, {});
    view.resize(400, 900);
    view.show();
    for (const ReplayClip& shown : {missing, cut}) {
        view.select(shown.id);
        EXPECT_TRUE(view.details()->isVisible());
        EXPECT_EQ(view.nameLabel()->text(), QStringLiteral("Goal"));
        ASSERT_TRUE(eventually([&] {
            // Each poll refreshes the player before it reads the label, so the wait does not
            // depend on a refresh coming from elsewhere.
            view.player()->refresh();
            return view.player()->errorLabel()->isVisible();
        })) << shown.url;
        EXPECT_EQ(view.player()->errorLabel()->text(), QStringLiteral("Cannot open this movie."));
        // A movie that cannot be opened must not drop its clip from the list.
        EXPECT_EQ(view.model()->rowCount(), 2);
    }
}

/// An environment variable set for the life of the object.
class ScopedEnvironment {
public:
    // Only the pointer to the name is kept, so the name must outlive the object, as a string
    // literal does.
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        // The old value is copied into a string because the pointer from getenv may stop being
        // valid once setenv changes the variable.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        // A variable that was not set before is removed again, not left as an empty one, which
        // other code could tell apart.
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(ClipFolderTest, RenameAndTrashGoThroughTheRealClipOperations) {
    // The Trash the clip library moves to is the one of XDG_DATA_HOME when it is made.
    ScopedEnvironment data("XDG_DATA_HOME", (folder.path() / "data").string());
    state->settings().clipDirectoryURL.set(clips);
    state->settings().recordingRootURL.set(folder.path() / "recordings");
    state->settings().minimumFreeSpaceGB.set(0);
    // The environment holds a plain pointer to this scheduler, so it is declared before the
    // coordinator and outlives it.
    ManualScheduler scheduler;
    EngineCoordinator::Environment environment;
    environment.mainExecutor = &test::mainExecutor();
    environment.scheduler = &scheduler;
    environment.mode = test::normalRun();
    environment.underTest = true;
    environment.playout.runsTimer = false;
    auto coordinator = std::make_shared<EngineCoordinator>(*state, std::make_shared<InMemoryCredentialStore>(),
                                                           folder.path() / "presets", folder.path() / "media",
                                                           std::move(environment));
    state->services.set(coordinator);
    state->clips.set(ClipLibrary(clips).load());
    ASSERT_EQ(state->clips().size(), 1u);
    // Copied out of the list, because the rename and the trash replace the list's contents.
    const Uuid id = state->clips()[0].id;

    {
        // The view lives in an inner block so that it is gone before the services are cleared and
        // the coordinator is released below.
        ClipBrowserView view(*state, *state, state->replayModel, state->settings(), true, nullptr,
                             [](const QString&) { return nullptr; }, {});
        view.resize(420, 900);
        view.show();
        view.select(id);
        QTest::mouseClick(view.renameButton(), Qt::LeftButton);
        ASSERT_NE(view.renameSheet(), nullptr);
        // The field starts with text in it; selecting it all makes the typed name replace it
        // instead of adding to it.
        view.renameSheet()->field()->selectAll();
        QTest::keyClicks(view.renameSheet()->field(), QStringLiteral("Great save: 2/2"));
        QTest::mouseClick(view.renameSheet()->renameButton(), Qt::LeftButton);
        state.drain();

        EXPECT_FALSE(fs::exists(clips / "Goal.mov"));
        // The file name cannot hold the typed characters as they are: ':' becomes '.' and '/'
        // becomes '-', so "Great save: 2/2" is stored as "Great save. 2-2.mov".
        const fs::path renamed = clips / "Great save. 2-2.mov";
        EXPECT_TRUE(fs::exists(renamed));
        ASSERT_EQ(state->clips().size(), 1u);
        // The clip's own name keeps the typed characters; only the file name is changed.
        EXPECT_EQ(state->clips()[0].name, "Great save: 2/2");
        // The id survives the rename, and that is what keeps the same row selected.
        EXPECT_EQ(view.selection(), id);
        EXPECT_EQ(view.nameLabel()->text(), QStringLiteral("Great save: 2/2"));
        EXPECT_EQ(view.table()->selectionModel()->selectedRows().size(), 1);

        QTest::mouseClick(view.trashButton(), Qt::LeftButton);
        state.drain();
        // The freedesktop layout puts trashed files in Trash/files under XDG_DATA_HOME, which here
        // is inside the temporary folder, so the user's own Trash stays untouched.
        EXPECT_TRUE(fs::exists(folder.path() / "data" / "Trash" / "files" / "Great save. 2-2.mov"));
        EXPECT_FALSE(fs::exists(renamed));
        EXPECT_TRUE(state->clips().empty());
        EXPECT_EQ(view.model()->rowCount(), 0);
        EXPECT_TRUE(view.noClips()->isVisible());
        EXPECT_FALSE(view.detailPane()->isVisible());
        // Neither the rename nor the trash may have raised an alert, even if the files ended up in
        // the right place.
        EXPECT_TRUE(state->alertsModel.alerts().empty());
    }
    // The state lets go of the coordinator first, then the test does, and the last drain handles
    // what their going has queued while the state still exists.
    state->services.set(nullptr);
    coordinator.reset();
    state.drain();
}

using test::PrivateBus;

using test::FakeFileManager;

TEST_F(ClipFolderTest, ShowInFileManagerReachesTheFileManagerOnTheBus) {
    PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon could not be started";
    // Two named connections to the same daemon stand for two programs, so the call really crosses
    // the bus.
    QDBusConnection fileManagerSide = bus.connect(QStringLiteral("file-manager"));
    QDBusConnection paneSide = bus.connect(QStringLiteral("pane"));
    ASSERT_TRUE(fileManagerSide.isConnected() && paneSide.isConnected());
    FakeFileManager fileManager;
    // The service name and the object must both be registered before the click, or the call would
    // find nobody to answer it.
    ASSERT_TRUE(fileManagerSide.registerService(QString::fromLatin1(FileManager::service)));
    ASSERT_TRUE(fileManagerSide.registerVirtualObject(QString::fromLatin1(FileManager::path), &fileManager));

    state->clips.set({clip});
    // Empty until the reply comes, which keeps "no answer yet" apart from an answer of false.
    std::optional<bool> answered;
    ClipBrowserView::Desktop desktop{[](const QString&) {},
                                     [&](const QString& file) {
                                         // The call goes over the test's own connection, so a file
                                         // manager running on the user's session bus is not asked.
                                         FileManager::reveal(file, paneSide, [&](bool ok) { answered = ok; });
                                     }};
    ClipBrowserView view(*state, *state, state->replayModel, state->settings(), false, nullptr,
                         [](const QString&) { return nullptr; }, desktop);
    view.select(clip.id);
    QTest::mouseClick(view.revealButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return answered.has_value(); }));
    EXPECT_TRUE(*answered);
    // The file manager receives a file URL rather than a bare path, and exactly one.
    EXPECT_EQ(fileManager.shown,
              QStringList{QUrl::fromLocalFile(QString::fromStdString(clip.url.string())).toString()});

    // The connection holds a pointer to fileManager, so the object is taken off before it goes out
    // of scope.
    fileManagerSide.unregisterObject(QString::fromLatin1(FileManager::path));
    fileManagerSide.unregisterService(QString::fromLatin1(FileManager::service));
    // Qt keeps named connections in a process-wide table until they are disconnected by name.
    QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
    QDBusConnection::disconnectFromBus(QStringLiteral("pane"));
}

}  // namespace
}  // namespace velmorant
