#include <gtest/gtest.h>

#include <thread>

#include "CaptureFakes.h"
#include "base/MainExecutor.h"
#include "capture/CaptureDeviceManager.h"
#include "capture/PlaceholderCaptureDevice.h"

using namespace velmorant;
using namespace velmorant::test;

namespace {

std::shared_ptr<CaptureDevice> fakeDevice(const std::string& name, CaptureManufacturer manufacturer) {
    return std::make_shared<FakeDevice>(fakeInfo(name, manufacturer));
}

class CaptureDeviceManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeProvider> deckLink = std::make_shared<FakeProvider>(CaptureManufacturer::blackmagic);
    std::shared_ptr<FakeProvider> aja = std::make_shared<FakeProvider>(
        CaptureManufacturer::aja, ProviderAvailability::unavailable("The AJA driver is not installed."));
    std::shared_ptr<FakeProvider> mock = std::make_shared<FakeProvider>(CaptureManufacturer::mock);
    ManualExecutor main;
    Date clockNow = std::chrono::system_clock::now();
    std::unique_ptr<CaptureDeviceManager> manager = std::make_unique<CaptureDeviceManager>(
        CaptureDeviceManager::Providers{deckLink, aja, mock}, main, [this] { return clockNow += std::chrono::seconds(1); });
};

}  // namespace

TEST_F(CaptureDeviceManagerTest, BeforeTheFirstRefreshOnlyTheProvidersKnowTheDevices) {
    auto card = fakeDevice("DeckLink 8K", CaptureManufacturer::blackmagic);
    deckLink->setDevices({card});
    EXPECT_TRUE(manager->deviceInfos().empty());
    EXPECT_TRUE(manager->availability().empty());
    EXPECT_EQ(manager->lastRefresh(), CaptureDeviceManager::distantPast());
    EXPECT_LT(CaptureDeviceManager::distantPast(), Date{});
    EXPECT_FALSE(manager->info(card->info().id));
    EXPECT_EQ(manager->device(card->info().id), card);

    manager->refresh();
    ASSERT_TRUE(manager->info(card->info().id));
    EXPECT_EQ(*manager->info(card->info().id), card->info());
    EXPECT_FALSE(manager->info({CaptureManufacturer::aja, "DeckLink 8K"}));  // the family counts too
}

TEST_F(CaptureDeviceManagerTest, RefreshNotifiesObserversOnlyOfValuesThatChanged) {
    int infoChanges = 0, availabilityChanges = 0, refreshChanges = 0, devicesChanged = 0;
    manager->observeDeviceInfos([&](const auto&) { ++infoChanges; });
    manager->observeAvailability([&](const auto&) { ++availabilityChanges; });
    manager->observeLastRefresh([&](const auto&) { ++refreshChanges; });
    std::vector<std::vector<CaptureDeviceInfo>> lists;
    auto listening = manager->connectDevicesChanged([&](const auto& infos) { lists.push_back(infos); });
    auto first = fakeDevice("Pattern 1", CaptureManufacturer::mock);
    auto card = fakeDevice("DeckLink Duo", CaptureManufacturer::blackmagic);
    mock->setDevices({first});
    deckLink->setDevices({card});

    manager->startMonitoring();
    EXPECT_EQ(deckLink->monitoringStarts, 1);
    EXPECT_EQ(aja->monitoringStarts, 1);
    EXPECT_EQ(mock->monitoringStarts, 1);
    EXPECT_EQ((std::vector<int>{infoChanges, availabilityChanges, refreshChanges, devicesChanged}),
              (std::vector<int>{1, 1, 1, 0}));
    // Provider order decides the list order.
    EXPECT_EQ(manager->deviceInfos(), (std::vector<CaptureDeviceInfo>{card->info(), first->info()}));
    EXPECT_EQ(manager->availability().at(CaptureManufacturer::aja),
              ProviderAvailability::unavailable("The AJA driver is not installed."));
    EXPECT_EQ(manager->availability().size(), 3u);

    Date before = manager->lastRefresh();
    manager->refresh();  // nothing changed
    EXPECT_EQ(infoChanges, 1);
    EXPECT_EQ(availabilityChanges, 1);
    EXPECT_EQ(refreshChanges, 2);
    EXPECT_GT(manager->lastRefresh(), before);
    EXPECT_EQ(lists.size(), 2u);

    aja->setAvailability(ProviderAvailability::available());
    manager->refresh();
    EXPECT_EQ(infoChanges, 1);
    EXPECT_EQ(availabilityChanges, 2);

    // Setting an equal value directly stores it silently too.
    manager->setDeviceInfos(manager->deviceInfos());
    EXPECT_EQ(infoChanges, 1);
}

TEST_F(CaptureDeviceManagerTest, ALaterProviderOfTheSameFamilyDecidesItsAvailability) {
    auto second = std::make_shared<FakeProvider>(CaptureManufacturer::aja);
    manager->setProviders({deckLink, aja, mock, second});
    manager->refresh();
    EXPECT_EQ(manager->availability().at(CaptureManufacturer::aja), ProviderAvailability::available());
    second->reportChange();  // providers set later report through the manager as well
    EXPECT_EQ(main.pending(), 1u);
    main.drain();
    manager->setProviders({deckLink, aja, second});
    mock->reportChange();  // a provider no longer listed is no longer heard
    EXPECT_EQ(main.pending(), 0u);
}

TEST_F(CaptureDeviceManagerTest, GroupsAlwaysListEveryFamilyInOrder) {
    auto a = fakeDevice("Pattern 1", CaptureManufacturer::mock);
    auto b = fakeDevice("Pattern 2", CaptureManufacturer::mock);
    mock->setDevices({a, b});
    manager->refresh();
    auto groups = manager->groupedDevices();
    ASSERT_EQ(groups.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(groups[i].manufacturer, allCaptureManufacturers[i]);
        if (i < 6) {
            EXPECT_TRUE(groups[i].devices.empty());
        }
    }
    EXPECT_EQ(groups[6].devices, (std::vector<CaptureDeviceInfo>{a->info(), b->info()}));
}

TEST_F(CaptureDeviceManagerTest, FindingALiveDeviceAsksOnlyTheProvidersOfItsFamily) {
    auto card = fakeDevice("Kona 5", CaptureManufacturer::aja);
    aja->setDevices({card});
    EXPECT_EQ(manager->device({CaptureManufacturer::ndi, "Studio A"}), nullptr);
    EXPECT_EQ(deckLink->deviceReads + aja->deviceReads + mock->deviceReads, 0);

    EXPECT_EQ(manager->device({CaptureManufacturer::aja, "Kona 5"}), card);
    EXPECT_EQ(manager->device({CaptureManufacturer::aja, "Kona 4"}), nullptr);
    EXPECT_EQ(deckLink->deviceReads, 0);
    EXPECT_EQ(mock->deviceReads, 0);
}

TEST_F(CaptureDeviceManagerTest, AChangeReportedFromAProviderThreadRefreshesOnTheMainThread) {
    int refreshes = 0;
    std::thread::id refreshedOn;
    auto listening = manager->connectDevicesChanged([&](const auto&) {
        ++refreshes;
        refreshedOn = std::this_thread::get_id();
    });
    auto source = fakeDevice("Studio A", CaptureManufacturer::mock);
    auto reporter = mock->changeFromOwnThread({source});
    EXPECT_NE(reporter, std::this_thread::get_id());
    EXPECT_EQ(refreshes, 0);  // only scheduled
    EXPECT_TRUE(manager->deviceInfos().empty());

    mock->changeFromOwnThread({source});  // a second report in quick succession
    EXPECT_EQ(main.drain(), 2u);
    EXPECT_EQ(refreshes, 2);
    EXPECT_EQ(refreshedOn, std::this_thread::get_id());
    EXPECT_EQ(manager->deviceInfos(), std::vector<CaptureDeviceInfo>{source->info()});

    // A report whose refresh runs after the manager is gone does nothing.
    mock->reportChange();
    manager.reset();
    EXPECT_EQ(main.drain(), 1u);
    mock->reportChange();  // no callback is left installed
    EXPECT_EQ(main.pending(), 0u);
}

TEST(PlaceholderCaptureDevice, ShowsWhoIsMissingAndRefusesToStart) {
    CaptureDeviceID id{CaptureManufacturer::ndi, "STUDIO (Cam 2)"};
    PlaceholderCaptureDevice placeholder(id, "Cam 2", "Not connected");
    auto info = placeholder.info();
    EXPECT_EQ(info, (CaptureDeviceInfo{id, "Cam 2", "Not connected", "", {}, 0, false}));
    EXPECT_EQ(placeholder.reason(), "Not connected");
    try {
        placeholder.start(testConfiguration());
        FAIL() << "started";
    } catch (const CaptureError& error) {
        EXPECT_EQ(error, CaptureError::startFailed("Not connected"));
        EXPECT_EQ(error.message(), "Recording could not start: Not connected");
    }
    placeholder.stop();
    EXPECT_FALSE(placeholder.isCapturing());
    EXPECT_EQ(placeholder.signalStatus(), SignalStatus::noSignal());
    EXPECT_FALSE(placeholder.activeFormat());
    for (auto connection : allCaptureConnections) EXPECT_TRUE(placeholder.supportedFormats(connection).empty());
    EXPECT_EQ(placeholder.delegate(), nullptr);
}

TEST(PlaceholderCaptureDevice, ASessionStartingItReportsTheReason) {
    TestHostClock clock;
    LogCapture log;
    auto session = CaptureSession::create(clock);
    auto placeholder = std::make_shared<PlaceholderCaptureDevice>(CaptureDeviceID{CaptureManufacturer::srt, "Field"},
                                                                  "Field feed", "Not connected");
    session->start(placeholder, testConfiguration(), RecordingCodec::proRes422);
    (void)session->wantedDeviceID();
    EXPECT_EQ(session->state(), CaptureState::error("Recording could not start: Not connected"));
    EXPECT_TRUE(log.contains("Capture start failed: Recording could not start: Not connected"));
}
