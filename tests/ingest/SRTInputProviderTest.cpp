// The SRT input family: one device per stored input, kept while its setting is unchanged,
// replaced (stopped and reported removed) when it changes, dropped with its input; the
// passphrase lookup is the installed one, "" before; the stored form needs all five keys.
#include <gtest/gtest.h>

#include "base/HostTime.h"
#include "ingest/SRTInputProvider.h"
#include "RecordingDelegate.h"
#include "support/ScriptedSRTSockets.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

class SRTInputProviderTest : public ::testing::Test {
protected:
    SRTInputSetting input(std::string name, int port) {
        return {Uuid::random(), std::move(name), SRTReceiverMode::listener(port), 120, ""};
    }
    TestHostClock clock;
    std::shared_ptr<test::ScriptedSockets> sockets = std::make_shared<test::ScriptedSockets>();
    SRTCaptureEnvironment environment{&clock, sockets, 1};
};

TEST_F(SRTInputProviderTest, DevicesFollowTheListOfInputs) {
    const auto a = input("A", 9001), b = input("B", 9002), c = input("C", 9003);
    SRTInputProvider provider({a, b, c}, environment);
    int changes = 0;
    Connection listening = provider.connectDevicesDidChange([&] { ++changes; });
    const auto devices = provider.devices();
    ASSERT_EQ(devices.size(), 3u);
    std::vector<std::shared_ptr<test::RecordingDelegate>> delegates;
    for (const auto& device : devices) {
        delegates.push_back(std::make_shared<test::RecordingDelegate>());
        device->setDelegate(delegates.back());
        device->start({});
    }

    // The same list again: nothing replaced or stopped, the listeners still told.
    provider.setInputs({a, b, c}, true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(provider.devices(), devices);
    for (const auto& device : devices) EXPECT_TRUE(device->isCapturing());

    // A renamed input gets a new device; the old one is stopped and reported removed.
    auto renamed = b;
    renamed.name = "B2";
    provider.setInputs({a, renamed, c}, false);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(devices[1]->isCapturing());
    EXPECT_EQ(delegates[1]->removed, 1);
    const auto after = provider.devices();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_NE(after[1], devices[1]);
    EXPECT_EQ(after[1]->info().name, "B2");
    EXPECT_EQ(after[1]->info().id.persistentID, b.id.toString());

    // Deleting one of three leaves the others running, in list order.
    provider.setInputs({c, a}, true);
    EXPECT_FALSE(after[1]->isCapturing());
    EXPECT_TRUE(devices[0]->isCapturing());
    EXPECT_TRUE(devices[2]->isCapturing());
    EXPECT_EQ(provider.devices(), (std::vector<std::shared_ptr<CaptureDevice>>{devices[2], devices[0]}));
    EXPECT_EQ(delegates[0]->removed + delegates[2]->removed, 0);
}

TEST_F(SRTInputProviderTest, ThePassphraseComesFromTheInstalledLookup) {
    SRTInputSetting caller{Uuid::random(), "Remote", SRTReceiverMode::caller("127.0.0.1", 9000), 120, ""};
    SRTInputProvider provider({caller}, environment);
    auto device = provider.devices().at(0);
    auto delegate = std::make_shared<test::RecordingDelegate>();
    device->setDelegate(delegate);

    // Before the lookup: unencrypted, so the call goes out.
    device->start({});
    ASSERT_TRUE(test::waitFor([&] { return sockets->last() && sockets->last()->sentCount() > 0; }));
    device->stop();

    std::string asked;
    provider.setSecretLookup([&](const SRTInputSetting& s) -> std::optional<std::string> {
        asked = SRTInputProvider::account(s);
        return std::string("too short");
    });
    device->start({});
    ASSERT_TRUE(test::waitFor([&] { return delegate->read([&] { return !delegate->warnings.empty(); }); }));
    EXPECT_EQ(asked, "srt-input-" + caller.id.toString());
    EXPECT_EQ(delegate->read([&] { return delegate->warnings.back(); }),
              "Remote: Server rejected the stream: An SRT passphrase is 10 to 79 characters. Trying again.");
    device->stop();
}

TEST(SRTInputSettingTest, StoredFormAndSummary) {
    const Uuid id = Uuid::random();
    const nlohmann::json stored = {{"id", id.toString()},
                                   {"name", "Field"},
                                   {"mode", {{"caller", {{"host", "cam.example"}, {"port", 9000}}}}},
                                   {"latencyMs", 250},
                                   {"streamID", "live/1"}};
    const SRTInputSetting setting = srtInputSettingFromJson(stored);
    EXPECT_EQ(summary(setting), "Calls cam.example:9000");
    EXPECT_EQ(toJson(setting), stored);
    EXPECT_EQ(summary(SRTInputSetting{id, "L", SRTReceiverMode::listener(9000), 120, ""}), "Listens on port 9000");
    for (const char* key : {"id", "name", "mode", "latencyMs", "streamID"}) {
        nlohmann::json missing = stored;
        missing.erase(key);
        EXPECT_THROW(srtInputSettingFromJson(missing), JsonDecodeError) << key;
    }
    nlohmann::json both = stored;
    both["mode"]["listener"] = {{"port", 1}};
    try {
        srtInputSettingFromJson(both);
        FAIL() << "two modes decoded";
    } catch (const JsonDecodeError& error) {
        EXPECT_NE(std::string(error.what()).find("Invalid number of keys found, expected one."), std::string::npos);
    }
}

}  // namespace
}  // namespace velmorant
