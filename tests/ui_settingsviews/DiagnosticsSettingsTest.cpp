// The Diagnostics page: the inspector button leaves Operator mode for the diagnostics tab (and
// changes nothing when already there); the export goes through the model's save chooser, writes
// nothing when cancelled, and the exported log holds no stream key, passphrase or "passphrase="
// item after secrets were saved and a connection test ran.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "PageTestSupport.h"
#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "ingest/srt/SRTInputSetting.h"
#include "settings/CredentialStore.h"
#include "streaming/StreamPreset.h"
#include "ui/kit/SettingsRows.h"
#include "ui/settingsviews/DiagnosticsSettings.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

// Returns the whole file as text. A file that cannot be opened gives an empty string and no error,
// so a caller has to check for an empty result itself.
std::string contents(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DiagnosticsSettingsTest, ShowDiagnosticsInspectorLeavesOperatorModeAndSelectsTheTab) {
    test::FakeAppState state;
    // Operator mode is on at the start, so the click has a mode to leave.
    state->settings().operatorMode.set(true);
    DiagnosticsSettings page(state->settings(), *state, *state);
    EXPECT_EQ(test::widgetsOf<SettingsGroup>(page.form()).front()->footer()->text(), "Logs never contain stream keys.");
    QTest::mouseClick(page.inspectorButton(), Qt::LeftButton);
    EXPECT_FALSE(state->settings().operatorMode());
    EXPECT_EQ(state->sidebar(), SidebarItem::diagnostics);

    int changes = 0;
    // Both watchers are connected after the first click, so they count only what the second one
    // does.
    const Connection sidebar = state->sidebar.connect([&](SidebarItem) { ++changes; });
    const Connection mode = state->settings().operatorMode.connect([&](bool) { ++changes; });
    QTest::mouseClick(page.inspectorButton(), Qt::LeftButton);
    // Lets queued work run before the count is read, so that a change arriving late would still be
    // counted.
    state.drain();
    EXPECT_EQ(changes, 0);
}

TEST(DiagnosticsSettingsTest, ACancelledSaveWritesNothing) {
    test::FakeAppState state;
    QTemporaryDir folder;
    int asked = 0;
    // An answer without a path stands for the user cancelling. The chooser is also given a
    // suggested file name, which must not be empty.
    state->chooseExportFile = [&](const std::string& name) -> std::optional<std::filesystem::path> {
        ++asked;
        EXPECT_FALSE(name.empty());
        return std::nullopt;
    };
    DiagnosticsSettings page(state->settings(), *state, *state);
    QTest::mouseClick(page.exportButton(), Qt::LeftButton);
    // Asked exactly once: a cancel is not followed by a second question.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path().toStdString()));
}

TEST(DiagnosticsSettingsTest, TheExportedLogHoldsNoSecret) {
    test::FakeAppState state;
    QTemporaryDir folder;
    const std::filesystem::path root = folder.path().toStdString();
    // Keeps the secrets in memory and away from the system's own credential storage. The test
    // holds on to it in order to read back what the model saved.
    auto credentials = std::make_shared<InMemoryCredentialStore>();
    auto services = std::make_shared<FakeServices>();
    services->presets = std::make_unique<StreamPresetStore>(root / "presets");
    services->credentialStoreInstead = credentials;
    // The services go in before anything is saved, since the presets and the secrets below are
    // meant for the stores they carry.
    state->services.forceSet(services);

    // The three secrets all differ, so a failure tells which of them reached the log.
    const std::string streamKey = "live_5f3k-KEY-91zq";
    const std::string streamPassphrase = "srt-pass-PHRASE-4410";
    const std::string inputPassphrase = "input-pass-PHRASE-2207";
    StreamPreset rtmp;
    rtmp.name = "Main";
    rtmp.destination = StreamDestinationKind::customRTMP;
    rtmp.serverURL = "rtmp://127.0.0.1:1935/live";
    rtmp.credentialID = "main-key";
    state->savePreset(rtmp);
    state->setStreamKey(streamKey, rtmp);
    StreamPreset srt;
    srt.name = "Venue";
    srt.destination = StreamDestinationKind::srt;
    // This passphrase goes in by two ways: inside the address as a query item, and below through
    // `setStreamKey`. The log has to be free of it by both.
    srt.serverURL = "srt://127.0.0.1:9000?streamid=show&passphrase=" + streamPassphrase;
    srt.credentialID = "venue-key";
    state->savePreset(srt);
    state->setStreamKey(streamPassphrase, srt);
    SRTInputSetting input{Uuid::random(), "Remote guest", SRTReceiverMode::listener(9100), 200, ""};
    // The passphrase is passed beside the input's setting and is not one of its fields.
    state->saveSRTInput(input, inputPassphrase, false);
    // Proves that the key did arrive in the store. Without this, the log could be free of secrets
    // simply because none had been saved.
    ASSERT_EQ(credentials->secret("main-key").secret(), streamKey);

    state->testStreamConnection();
    // The fake services keep the completion for the test to call. Calling an empty `std::function`
    // would throw, so its presence is checked first.
    ASSERT_TRUE(services->streamTestCompletion);
    // The connection test is answered with a failure, so the export comes after an error has been
    // handled as well.
    services->streamTestCompletion(std::string("Connection refused"));
    // Lets the answer's queued work finish before the log is exported.
    state.drain();

    const std::filesystem::path target = root / "log.txt";
    state->chooseExportFile = [&](const std::string&) -> std::optional<std::filesystem::path> { return target; };
    DiagnosticsSettings page(state->settings(), *state, *state);
    QTest::mouseClick(page.exportButton(), Qt::LeftButton);
    const std::string text = contents(target);
    // An empty log, or one never written, would pass every check below, so that case fails here
    // first.
    ASSERT_FALSE(text.empty());
    for (const std::string& secret : {streamKey, streamPassphrase, inputPassphrase})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    // The item's name must be absent too, so an address with only the value masked would still
    // fail.
    EXPECT_EQ(text.find("passphrase="), std::string::npos);
}

}  // namespace
}  // namespace velmorant
