// The streams service over fake streaming services, settings of its own and a manual main
// thread: Go Live with its extra destinations, reports that reach the main thread only for the
// service that sent them, reconnection, lasting trouble, keys and the shutdown.
#include "streamservice/StreamsService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "FakeStreamingService.h"
#include "StreamPresets.h"
#include "base/HostTime.h"
#include "base/MainExecutor.h"
#include "program/ProgramClock.h"
#include "streaming/EncodedStreamingService.h"
#include "streaming/MockStreamingService.h"
#include "streamservice/StreamsSettings.h"

namespace velmorant {
namespace {

using test::FakeStreamingService;
using test::presetOf;

class TestStreamsSettings final : public StreamsSettings {
public:
    std::vector<StreamPreset> presets() const override { return list; }
    std::vector<Uuid> alsoStreamTo() const override { return also; }
    std::optional<CaptureFormat> sourceFormat() const override { return std::nullopt; }
    std::optional<std::string> streamKey(const StreamPreset& preset) override {
        const auto found = keys.find(preset.credentialID);
        if (found != keys.end()) return found->second;
        if (preset.destination == StreamDestinationKind::srt) return std::string();
        return std::nullopt;
    }
    bool storesKey(const std::string& credentialID) const override {
        ++storeReads;
        return keys.count(credentialID) > 0;
    }
    bool useMockStreaming() const override { return mock; }

    std::vector<StreamPreset> list;
    std::vector<Uuid> also;
    std::map<std::string, std::string> keys;
    mutable int storeReads = 0;
    bool mock = false;
};

class StreamsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        main = presetOf(StreamDestinationKind::customRTMP, "Main");
        backup = presetOf(StreamDestinationKind::customRTMP, "Backup");
        relay = presetOf(StreamDestinationKind::srt, "Relay");
        settings.list = {main, backup, relay};
        settings.keys = {{main.credentialID, "sk-main"}, {backup.credentialID, "sk-backup"}};
        service = StreamsService::create({&executor, clock, &settings, factory.maker(), &hostClock, std::nullopt});
        connections.add(service->connectMainState([this](const StreamState& state) { mainStates.push_back(state); }));
        connections.add(service->connectAlert([this](const StreamsAlert& alert) { alerts.push_back(alert); }));
        connections.add(service->connectExtrasChanged([this] { ++extrasChanges; }));
    }
    void TearDown() override { service->shutdown(); }

    void goLive() {
        ASSERT_TRUE(service->makeWayForMainStream());
        ASSERT_TRUE(service->startMainStream(main, "sk-main"));
    }
    std::shared_ptr<FakeStreamingService> made(size_t index) const { return factory.made.at(index); }
    /// Reports `state` from the service's own thread, then runs the main thread's work.
    void report(FakeStreamingService& stream, const StreamState& state) {
        stream.report(state);
        executor.drain();
    }
    std::vector<std::string> titles() const {
        std::vector<std::string> list;
        for (const StreamsAlert& alert : alerts) list.push_back(alert.title);
        return list;
    }
    static size_t callCount(const FakeStreamingService& stream, const std::string& call) {
        const std::vector<std::string> calls = stream.calls();
        return size_t(std::count(calls.begin(), calls.end(), call));
    }

    ManualExecutor executor;
    TestHostClock hostClock;
    std::shared_ptr<ProgramClock> clock = ProgramClock::create(FrameRate{1001, 60000}, nullptr);
    TestStreamsSettings settings;
    test::FakeStreamFactory factory;
    StreamPreset main, backup, relay;
    std::shared_ptr<StreamsService> service;
    std::vector<StreamState> mainStates;
    std::vector<StreamsAlert> alerts;
    int extrasChanges = 0;
    ConnectionBag connections;
};

TEST(StreamsServiceKinds, TheMockSettingSimulatesStreamsOnlyWhereTestsHostTheApplication) {
    // Outside a test program or a snapshot run the setting changes nothing: a stream always
    // reaches its destination.
    struct Case {
        bool mock;
        bool hostedByTests;
        bool simulated;
    };
    for (const Case c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}}) {
        SCOPED_TRACE(::testing::Message() << "mock " << c.mock << ", hosted " << c.hostedByTests);
        ManualExecutor executor;
        TestStreamsSettings settings;
        settings.mock = c.mock;
        StreamsService::Environment environment;
        environment.mainExecutor = &executor;
        environment.settings = &settings;
        environment.hostedByTests = c.hostedByTests;
        const std::shared_ptr<StreamsService> service = StreamsService::create(environment);
        for (const StreamDestinationKind kind : allStreamDestinationKinds) {
            const std::shared_ptr<StreamingService> made = service->makeService(presetOf(kind, "Destination"));
            const auto* mock = dynamic_cast<const MockStreamingService*>(made.get());
            EXPECT_EQ(mock != nullptr, c.simulated);
            if (mock) {
                EXPECT_EQ(mock->kind(), kind);
            } else {
                EXPECT_NE(dynamic_cast<const EncodedStreamingService*>(made.get()), nullptr);
            }
        }
        service->shutdown();
    }
}

TEST_F(StreamsServiceTest, GoLiveStartsTheMainStreamAndTheSettingsExtraDestinationsButItsOwnPreset) {
    settings.also = {main.id, relay.id};
    goLive();
    ASSERT_EQ(factory.made.size(), 2u);
    EXPECT_EQ(service->mainService(), made(0).get());
    EXPECT_EQ(made(0)->key(), "sk-main");
    EXPECT_EQ(made(1)->kind, StreamDestinationKind::srt);
    EXPECT_EQ(made(1)->key(), "");  // SRT without a key streams unencrypted
    EXPECT_EQ(callCount(*made(1), "start"), 1u);
    const std::shared_ptr<const StreamsSnapshot> snapshot = service->snapshot();
    EXPECT_TRUE(snapshot->holdsMain);
    ASSERT_EQ(snapshot->extras.size(), 1u);
    EXPECT_TRUE(snapshot->extras.count(relay.id));
    EXPECT_EQ(extrasChanges, 1);

    // A running main stream is not replaced by a second Go Live.
    made(0)->setState(StreamState::live({}));
    EXPECT_FALSE(service->makeWayForMainStream());
    EXPECT_EQ(callCount(*made(0), "stop"), 0u);
}

TEST_F(StreamsServiceTest, AReportReachesTheMainThreadOnlyForTheServiceThatIsCurrent) {
    goLive();
    made(0)->report(StreamState::live({}));
    EXPECT_TRUE(mainStates.empty());  // not before the main thread runs it
    executor.drain();
    ASSERT_EQ(mainStates.size(), 1u);
    EXPECT_EQ(mainStates[0].kind, StreamState::Kind::live);
    EXPECT_EQ(service->snapshot()->liveSinceSeconds, HostTime::toSeconds(hostClock.now()));

    // The first attempt of an outage is told once; back live is told as a reconnection.
    report(*made(0), StreamState::reconnecting(1));
    report(*made(0), StreamState::reconnecting(2));
    report(*made(0), StreamState::live({}));
    EXPECT_EQ(titles(), (std::vector<std::string>{"Stream connection lost", "Stream reconnected"}));
    EXPECT_EQ(alerts[0].severity, StreamsAlert::Severity::warning);

    // The failed service is let go at the next Go Live; what it still reports changes nothing.
    made(0)->setState(StreamState::failed("Connection timed out"));
    goLive();
    EXPECT_EQ(callCount(*made(0), "stop"), 1u);
    const size_t heard = mainStates.size();
    report(*made(0), StreamState::failed("Connection timed out"));
    EXPECT_EQ(mainStates.size(), heard);
    EXPECT_FALSE(service->snapshot()->liveSinceSeconds);
}

TEST_F(StreamsServiceTest, ReconnectAsksARunningStreamAndHandsBackAFailedOneWithItsKey) {
    goLive();
    made(0)->setState(StreamState::reconnecting(2));
    EXPECT_FALSE(service->reconnectMainStream());
    EXPECT_EQ(callCount(*made(0), "reconnect"), 1u);

    made(0)->setState(StreamState::failed("Encoder could not open"));
    const std::optional<StreamsService::Relaunch> relaunch = service->reconnectMainStream();
    ASSERT_TRUE(relaunch);
    EXPECT_EQ(relaunch->preset.id, main.id);
    EXPECT_EQ(relaunch->streamKey, "sk-main");
    EXPECT_EQ(callCount(*made(0), "stop"), 1u);
    EXPECT_FALSE(service->holdsMainStream());

    // Without a key the failed stream stays as it is.
    goLive();
    settings.keys.erase(main.credentialID);
    made(1)->setState(StreamState::failed("Encoder could not open"));
    EXPECT_FALSE(service->reconnectMainStream());
    EXPECT_EQ(service->mainService(), made(1).get());
}

TEST_F(StreamsServiceTest, LastingWarningsWhileLiveAndEncoderRestartsAreEachToldOnce) {
    goLive();
    made(0)->setState(StreamState::live({}));
    StreamHealth health;
    health.warnings = {StreamWarning::droppedFrames, StreamWarning::connection};
    made(0)->setHealth(health);
    const double start = 100;
    service->publishStatus(start);
    service->publishStatus(start + 4.9);
    EXPECT_TRUE(alerts.empty());
    service->publishStatus(start + 5.1);
    service->publishStatus(start + 9);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Stream is dropping pictures"}));
    EXPECT_EQ(service->snapshot()->mainHealth, health);

    health.encoderRestarts = 1;
    made(0)->setHealth(health);
    service->publishStatus(start + 10);
    service->publishStatus(start + 11);
    EXPECT_EQ(titles(), (std::vector<std::string>{"Stream is dropping pictures", "Stream encoder restarted"}));

    // A new Go Live starts the count afresh.
    made(0)->setState(StreamState::offline());
    goLive();
    made(1)->setState(StreamState::live({}));
    made(1)->setHealth(health);
    service->publishStatus(start + 12);
    const std::vector<std::string> told = titles();
    EXPECT_EQ(std::count(told.begin(), told.end(), "Stream encoder restarted"), 2);
}

TEST_F(StreamsServiceTest, ExtraDestinationsStartStopAndReportOnTheirOwn) {
    settings.keys.erase(backup.credentialID);
    service->startExtraStream(backup.id);
    EXPECT_TRUE(factory.made.empty());
    EXPECT_EQ(titles(), (std::vector<std::string>{"Backup is not set up"}));

    service->startExtraStream(relay.id);
    ASSERT_EQ(factory.made.size(), 1u);
    report(*made(0), StreamState::reconnecting(1));
    EXPECT_EQ(titles().back(), "Relay lost its connection");
    EXPECT_EQ(service->snapshot()->extras.at(relay.id).state.kind, StreamState::Kind::reconnecting);

    made(0)->report(StreamState::failed("gone"));  // on its way while the destination stops
    service->stopExtraStream(relay.id);
    executor.drain();
    EXPECT_EQ(titles().back(), "Relay lost its connection");
    EXPECT_EQ(callCount(*made(0), "stop"), 1u);
    EXPECT_TRUE(service->snapshot()->extras.empty());
    EXPECT_FALSE(service->holdsServices());
}

TEST_F(StreamsServiceTest, KeyPresenceIsReadOncePerCredentialAndNotedByEachKeyRead) {
    StreamPreset twin = presetOf(StreamDestinationKind::customRTMP, "Twin");
    twin.credentialID = main.credentialID;
    settings.list.push_back(twin);
    service->refreshKeys();
    EXPECT_EQ(settings.storeReads, 3);
    EXPECT_TRUE(service->hasStoredKey(main.credentialID));
    EXPECT_FALSE(service->hasStoredKey(relay.credentialID));

    settings.keys.erase(backup.credentialID);
    service->startExtraStream(backup.id);
    EXPECT_FALSE(service->hasStoredKey(backup.credentialID));
    EXPECT_EQ(settings.storeReads, 3);
}

TEST_F(StreamsServiceTest, ShutdownStopsEveryStreamAndIgnoresReportsOnTheirWay) {
    settings.also = {backup.id};
    goLive();
    ASSERT_EQ(factory.made.size(), 2u);
    made(0)->report(StreamState::live({}));
    made(1)->report(StreamState::reconnecting(1));
    service->shutdown();
    executor.drain();
    EXPECT_TRUE(mainStates.empty());
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(callCount(*made(0), "stop"), 1u);
    EXPECT_EQ(callCount(*made(1), "stop"), 1u);
    EXPECT_FALSE(service->holdsServices());

    // Nothing starts again, and a second shutdown changes nothing.
    EXPECT_FALSE(service->makeWayForMainStream());
    service->startExtraStream(relay.id);
    service->shutdown();
    EXPECT_EQ(factory.made.size(), 2u);
}

}  // namespace
}  // namespace velmorant
