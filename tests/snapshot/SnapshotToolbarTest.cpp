#include <gtest/gtest.h>

#include <QImageReader>
#include <QLabel>
#include <QTimer>

#include "SnapshotTestSupport.h"
#include "app/AppServices.h"
#include "app/AppState.h"
#include "snapshot/SnapshotToolbar.h"
#include "ui/alerts/KeyHelpSheet.h"
#include "ui/frame/LibraryMenu.h"
#include "ui/frame/OutputToggle.h"
#include "ui/frame/StreamControls.h"

namespace velmorant::test {
namespace {

using namespace SnapshotComposite;

/// The one child of type `View` (the views have no meta-object of their own, so `findChild`
/// would stop at their Qt base class).
template <class View>
View* childOf(QWidget& parent) {
    View* found = nullptr;
    for (QWidget* child : parent.findChildren<QWidget*>())
        if (auto* view = dynamic_cast<View*>(child)) {
            EXPECT_EQ(found, nullptr);
            found = view;
        }
    return found;
}

TEST(ToolbarRowWidth, ReadsTheFirstPieceOfSize) {
    struct Case {
        std::vector<std::string> arguments;
        int width;
    };
    const std::vector<Case> cases{
        {{"v", "--size", "1600x1000"}, 1600},
        {{"v", "--size", "900"}, 900},
        {{"v", "--size", "x900"}, 900},
        {{"v", "--size", "xx700x"}, 700},
        {{"v", "--size", "640.4"}, 640},
        {{"v", "--size", "16384"}, 16384},
        // Unreadable values keep the default.
        {{"v", "--size", "1600X1000"}, 1180},
        {{"v", "--size", "abc"}, 1180},
        {{"v", "--size", "x"}, 1180},
        {{"v", "--size", ""}, 1180},
        {{"v", "--size"}, 1180},
        {{"v"}, 1180},
        // Numbers that are no width, or would make a huge image, are treated as unreadable.
        {{"v", "--size", "0x900"}, 1180},
        {{"v", "--size", "-1200"}, 1180},
        {{"v", "--size", "inf"}, 1180},
        {{"v", "--size", "nan"}, 1180},
        {{"v", "--size", "1e9x1e9"}, 1180},
        {{"v", "--size", "16385"}, 1180},
    };
    for (const Case& c : cases) {
        const std::string shown = c.arguments.size() > 2 ? c.arguments[2] : "(none)";
        EXPECT_EQ(ToolbarSnapshot::rowWidth(c.arguments), c.width) << shown;
    }
}

TEST(ToolbarSamples, RowsChangeTheStreamCumulatively) {
    FakeAppState state;
    StreamStatus before = state->stream();
    before.presetName = "Sunday Service";
    before.eventName = "Morning";
    before.lastError = "old";
    state->stream.set(before);
    const Date now = std::chrono::system_clock::now();
    std::vector<StreamStatus> seen;
    for (size_t i = 0; i < ToolbarSample::rows().size(); ++i) {
        ToolbarSample::apply(i, *state, now);
        seen.push_back(state->stream());
    }
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_FALSE(seen[0].isConfigured);
    EXPECT_EQ(seen[0].state, StreamState::offline());
    EXPECT_TRUE(seen[1].isConfigured);
    EXPECT_TRUE(seen[1].hasKey);
    EXPECT_EQ(seen[1].destination, StreamDestinationKind::youtube);
    EXPECT_EQ(seen[1].resolutionName, "1920\u00D71080");
    EXPECT_EQ(seen[1].videoBitrateMbps, 6.0);
    EXPECT_EQ(seen[1].audioBitrate, 160000);
    EXPECT_EQ(seen[2].state, StreamState::connecting());
    EXPECT_TRUE(seen[2].isConfigured);
    ASSERT_EQ(seen[3].state.kind, StreamState::Kind::live);
    EXPECT_EQ(*seen[3].state.since, now - std::chrono::seconds(723));
    EXPECT_EQ(state->clocks.streamElapsedSeconds(), 723);
    EXPECT_EQ(seen[4].state, StreamState::failed("Connection refused"));
    EXPECT_EQ(seen[4].resolutionName, "1920\u00D71080");
    // Fields the rows do not name keep the application's values.
    for (const StreamStatus& status : seen) {
        EXPECT_EQ(status.presetName, "Sunday Service");
        EXPECT_EQ(status.eventName, "Morning");
        EXPECT_EQ(status.lastError, "old");
    }
    const auto& rows = ToolbarSample::rows();
    EXPECT_EQ(rows[0].label, "Unconfigured");
    EXPECT_EQ(rows[4].label, "Failed, operator mode");
}

TEST(ToolbarSamples, OnlyRowFiveHasOperatorModeAndOnlyRowFourTheOutputOn) {
    FakeAppState state;
    const auto& rows = ToolbarSample::rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto row = ToolbarSnapshot::buildRow(*state, rows[i], 1180, ColorScheme::dark);
        auto* operatorMode = childOf<OperatorModeButtonView>(*row);
        auto* output = childOf<OutputToggleView>(*row);
        ASSERT_TRUE(operatorMode && output);
        EXPECT_EQ(!operatorMode->isHidden(), i == 4) << "row " << i + 1;
        EXPECT_EQ(output->shown().condition == OutputToggle::Condition::showing, i == 3) << "row " << i + 1;
        EXPECT_EQ(row->findChild<QLabel*>("sampleLabel")->text().toStdString(), rows[i].label);
    }
}

class ToolbarPieces : public ::testing::Test {
protected:
    SnapshotModel model;
};

TEST_F(ToolbarPieces, EachPieceSeesItsStreamAndTheStreamComesBack) {
    StreamStatus original = model.state->stream();
    original.presetName = "Main";
    original.state = StreamState::reconnecting(2);
    model.state->stream.set(original);
    std::vector<std::pair<std::string, StreamStatus>> seen;
    const auto pieces = ToolbarSnapshot::renderPieces(
        *model.state, 1180, ColorScheme::dark, std::chrono::system_clock::now(),
        [&](const std::string& piece) { seen.emplace_back(piece, model.state->stream()); });

    std::vector<std::string> names;
    for (const auto& [name, status] : seen) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"row 1", "row 2", "row 3", "row 4", "row 5", "go-live configured",
                                               "go-live not configured", "checklist", "key reference"}));
    EXPECT_EQ(seen[5].second.state, StreamState::offline());
    EXPECT_TRUE(seen[5].second.isConfigured);
    EXPECT_EQ(seen[6].second.state, StreamState::offline());
    EXPECT_FALSE(seen[6].second.isConfigured);
    EXPECT_EQ(seen[7].second, original);
    EXPECT_EQ(seen[8].second, original);
    EXPECT_EQ(model.state->stream(), original);
    EXPECT_EQ(model.state->clocks.streamElapsedSeconds(), 723);

    ASSERT_EQ(pieces.rows.size(), 5u);
    for (const QImage& row : pieces.rows) EXPECT_EQ(row.width(), 1180);
    EXPECT_TRUE(pieces.goLiveConfigured && pieces.goLiveNotConfigured && pieces.checklist && pieces.keyReference);
    EXPECT_EQ(pieces.goLiveConfigured->width(), 480);
    EXPECT_EQ(pieces.keyReference->width(), 560);
}

TEST_F(ToolbarPieces, RowsSitOnPanelsWithTheCanvasBehindTheirLabels) {
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        const auto pieces = ToolbarSnapshot::renderPieces(*model.state, 900, scheme, std::chrono::system_clock::now());
        const QImage composite = ToolbarSnapshot::compose(pieces, scheme);
        const uint32_t canvas = scheme == ColorScheme::dark ? 0x1E1E1E : 0xECECEC;
        const uint32_t panel = scheme == ColorScheme::dark ? 0x2B2B2B : 0xF6F6F6;
        ASSERT_FALSE(pieces.rows.empty());
        const QImage& first = pieces.rows.front();
        EXPECT_EQ(rgbAt(composite, 0, 0), canvas);
        // The label line of the first row: transparent in the row, so the canvas in the composite.
        EXPECT_EQ(rgbAt(composite, 16 + first.width() - 2, 16 + 1), canvas);
        // The panel's bottom edge, right of every control.
        EXPECT_EQ(rgbAt(composite, 16 + first.width() - 2, 16 + first.height() - 2), panel);
        // The go-live sheet's panel, left edge of the band below the rows.
        int bandTop = 16;
        for (const QImage& row : pieces.rows) bandTop += row.height() + 16;
        EXPECT_EQ(rgbAt(composite, 16 + 1, bandTop + 1), panel);
        EXPECT_EQ(composite.width(), 32 + std::max(900, pieces.goLiveConfigured->width() + 24 +
                                                            pieces.checklist->width() + 24 +
                                                            pieces.keyReference->width()));
    }
}

TEST(KeyHelpPreview, NotOnScreenNoteAppearsOnceUnderItsGroup) {
    const auto preview = DebugSnapshot::keyHelpPreview(ColorScheme::dark);
    const auto notes = preview->findChildren<QLabel*>("notOnScreenNote");
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.front()->text().toStdString(), KeyHelpSheet::notOnScreenNote());
    const auto captions = preview->findChildren<QLabel*>("keyHelpCaption");
    ASSERT_EQ(captions.size(), 1);
    const QString caption = captions.front()->text();
    EXPECT_FALSE(caption.contains("Full Keyboard Access"));
    EXPECT_FALSE(caption.contains(QChar(0x2318)));  // no other platform's key glyphs
    EXPECT_TRUE(caption.startsWith("This window can stay open while you work."));
}

class ToolbarRun : public ::testing::Test {
protected:
    SnapshotModel model;
    RecordedRun run;
    TemporaryFolder folder;
};

TEST_F(ToolbarRun, WritesOnlyTheCompositeAndEnds) {
    const auto png = folder.path() / "t.png";
    const int returned =
        DebugSnapshot::runToolbarSnapshot(*model.state, {"v", "--snapshot", png.string(), "--shell-ui"}, run.hooks());
    EXPECT_EQ(returned, stillRunning);
    EXPECT_EQ(run.waits, (std::vector<double>{3, 1}));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(model.services->count("runDeferredStartup"), 1u);
    EXPECT_EQ(model.services->count("stopCapture"), 1u);
    const QImage image = QImageReader(QString::fromStdString(png.string())).read();
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 1180 + 32);
    EXPECT_EQ(rgbAt(image, 0, 0), 0x1E1E1Eu);
    EXPECT_FALSE(std::filesystem::exists(png.string() + ".txt"));
}

TEST_F(ToolbarRun, StartWaitsLongerAndSizeSetsTheRowWidth) {
    const auto png = folder.path() / "w.png";
    DebugSnapshot::runToolbarSnapshot(*model.state, {"v", "--snapshot", png.string(), "--start", "--size", "700x9"},
                                      run.hooks());
    EXPECT_EQ(run.waits, (std::vector<double>{6, 1}));
    EXPECT_EQ(model.services->count("stopCapture"), 1u);
    const QImage image = QImageReader(QString::fromStdString(png.string())).read();
    ASSERT_FALSE(image.isNull());
    // Narrow rows: the lower band sets the width.
    EXPECT_GT(image.width(), 700 + 32);
}

TEST_F(ToolbarRun, NoOutputPathAndFailedWrites) {
    EXPECT_EQ(DebugSnapshot::runToolbarSnapshot(*model.state, {"v", "--shell-ui", "--snapshot"}, run.hooks()),
              noOutputPathExitCode);
    EXPECT_TRUE(run.waits.empty());
    EXPECT_TRUE(model.services->calls().empty());

    const auto png = folder.path() / "gone" / "t.png";
    DebugSnapshot::runToolbarSnapshot(*model.state, {"v", "--snapshot", png.string()}, run.hooks());
    EXPECT_EQ(run.exitCode, writeFailedExitCode);
    EXPECT_EQ(run.errorLines.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace velmorant::test

namespace velmorant::test {
namespace {

// The run goes on in the application's event loop through timers and ends the loop itself with
// its exit code; here the waits are timers of no length, so nothing depends on the clock.
TEST(ToolbarEventLoop, TheRunEndsTheEventLoopWithItsCode) {
    SnapshotModel model;
    TemporaryFolder folder;
    SnapshotComposite::Hooks hooks;
    std::vector<double> waits;
    hooks.wait = [&](double seconds, std::function<void()> then) {
        waits.push_back(seconds);
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(then));
    };
    hooks.errorLine = [](const std::string&) {};
    const auto png = folder.path() / "missing" / "t.png";
    ASSERT_EQ(DebugSnapshot::runToolbarSnapshot(*model.state, {"v", "--snapshot", png.string()}, hooks),
              SnapshotComposite::stillRunning);
    // Nothing is drawn before the event loop turns.
    EXPECT_EQ(model.services->count("stopCapture"), 0u);
    EXPECT_EQ(QCoreApplication::exec(), SnapshotComposite::writeFailedExitCode);
    EXPECT_EQ(waits, (std::vector<double>{3, 1}));
    EXPECT_EQ(model.services->count("stopCapture"), 1u);
}

}  // namespace
}  // namespace velmorant::test
