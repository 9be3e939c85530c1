// The overlay slots as a service, over settings and a library of the test's own, a picture
// reader that counts and can hold a read back, a real Program bus and a manual main thread:
// the settings and the library followed on their change, a missing or relinked asset, pictures
// read after shutdown dropped, and the slots on air published.
#include "overlayservice/OverlayService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "base/HostTime.h"
#include "base/MainExecutor.h"
#include "base/PixelBuffer.h"
#include "capture/DisplayFrame.h"
#include "capture/VideoFrameStore.h"
#include "media/MediaAsset.h"
#include "overlayservice/OverlaySettings.h"
#include "program/OverlayPictureReader.h"
#include "program/ProgramBus.h"
#include "support/OverlaySlotContent.h"

namespace velmorant {
namespace {

class TestOverlaySettings final : public OverlaySettings {
public:
    const std::vector<OverlaySetting>& overlays() const override { return slots; }
    double overlayFadeSeconds() const override { return fade; }
    Connection connectOverlays(std::function<void()> changed) override { return slotsChanged.connect(std::move(changed)); }
    const std::map<Uuid, MediaAsset>& assetsByID() override { return assets; }
    Connection connectLibrary(std::function<void()> changed) override { return libraryChanged.connect(std::move(changed)); }

    void setSlots(std::vector<OverlaySetting> next) {
        slots = std::move(next);
        slotsChanged.emit();
    }
    void changeLibrary(const std::function<void(std::map<Uuid, MediaAsset>&)>& change) {
        change(assets);
        libraryChanged.emit();
    }

    std::vector<OverlaySetting> slots;
    double fade = 0.5;
    std::map<Uuid, MediaAsset> assets;
    Signal<> slotsChanged, libraryChanged;
};

/// Counts the files it reads, by path; a read can be held back until the test lets it go.
class TestPictureReader final : public OverlayPictureReader {
public:
    PixelBufferRef read(const std::filesystem::path& file) const override {
        std::unique_lock lock(mutex);
        files.push_back(file);
        started.notify_all();
        released.wait(lock, [&] { return !holding; });
        if (unreadable) return nullptr;
        return PixelBuffer::create(PixelFormat::bgra, 8, 8);
    }
    int reads() const {
        std::lock_guard lock(mutex);
        return int(files.size());
    }
    void hold() {
        std::lock_guard lock(mutex);
        holding = true;
    }
    void waitUntilStarted(int count) const {
        std::unique_lock lock(mutex);
        started.wait(lock, [&] { return int(files.size()) >= count; });
    }
    void release() {
        std::lock_guard lock(mutex);
        holding = false;
        released.notify_all();
    }

    mutable std::mutex mutex;
    mutable std::condition_variable started, released;
    mutable std::vector<std::filesystem::path> files;
    bool holding = false;
    bool unreadable = false;
};

using test::slot;
using test::title;

class OverlayServiceTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (pictures->holding) pictures->release();
        if (service) service->shutdown();
    }

    void start(HostClock* clock = nullptr) {
        OverlayService::Environment environment;
        environment.clock = clock;
        environment.mainExecutor = &executor;
        environment.settings = &settings;
        environment.libraryAssets = [this] { return settings.assets; };
        environment.pictures = pictures;
        environment.programBus = bus;
        service = std::make_unique<OverlayService>(std::move(environment));
        published = service->connectSnapshot(
            [this](const std::shared_ptr<const OverlaySnapshot>& snapshot) { onAirSets.push_back(snapshot->onAir); });
        told = service->connectAlert([this](const OverlayAlert& alert) { alerts.push_back(alert); });
    }
    /// The pictures asked for so far read and handed over on the main thread.
    void settle() {
        service->waitForPictures();
        executor.drain();
    }
    Uuid addPicture(const std::string& name) {
        MediaAsset asset;
        asset.name = name;
        asset.kind = MediaKind::image;
        asset.url = "/pictures/" + name + ".png";
        settings.assets.emplace(asset.id, asset);
        return asset.id;
    }
    std::optional<CpuProgramOverlays::Layer> layer(int number) const {
        const auto channel = service->overlays().channel(number);
        return channel ? channel->layer : std::nullopt;
    }
    bool showsImage(int number) const {
        const auto found = layer(number);
        return found && std::holds_alternative<CpuProgramOverlays::ImageLayer>(*found);
    }
    std::optional<TitleContent> titleOf(int number) const {
        const auto found = layer(number);
        if (!found) return std::nullopt;
        const auto* held = std::get_if<TitleContent>(&*found);
        return held ? std::optional(*held) : std::nullopt;
    }

    /// Outlives the bus and the overlays a test times by it.
    TestHostClock clock;
    ManualExecutor executor;
    TestOverlaySettings settings;
    std::shared_ptr<TestPictureReader> pictures = std::make_shared<TestPictureReader>();
    std::shared_ptr<ProgramBus> bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>());
    std::unique_ptr<OverlayService> service;
    std::vector<std::set<int>> onAirSets;
    std::vector<OverlayAlert> alerts;
    Connection published, told;
};

TEST_F(OverlayServiceTest, SlotsFollowTheirSettingsOnceWhenTheyChange) {
    const Uuid logo = addPicture("Logo");
    settings.slots = {slot(1, OverlayContent::media(logo)), slot(2, OverlayContent::title(title("Jo", "Host")))};
    start();
    settle();
    // Built from the settings at once, without being asked.
    EXPECT_EQ(pictures->reads(), 1);
    EXPECT_TRUE(showsImage(1));
    EXPECT_EQ(titleOf(2), title("Jo", "Host"));
    EXPECT_FALSE(layer(3));

    // A change of slot 2 only: it alone is built again, as soon as the settings tell it.
    settings.setSlots({slot(1, OverlayContent::media(logo)), slot(2, OverlayContent::title(title("Jo", "Guest")))});
    settle();
    EXPECT_EQ(titleOf(2), title("Jo", "Guest"));
    EXPECT_EQ(pictures->reads(), 1);

    // Told again with nothing changed, or synchronised by hand: nothing is read or looked up.
    const int64_t lookups = service->fileLookups();
    settings.setSlots(settings.slots);
    service->sync();
    settle();
    EXPECT_EQ(pictures->reads(), 1);
    EXPECT_EQ(service->fileLookups(), lookups);
    EXPECT_TRUE(onAirSets.empty());
}

TEST_F(OverlayServiceTest, AMissingOrRelinkedAssetIsBuiltAgainWhenTheLibraryChanges) {
    const Uuid logo = addPicture("Logo");
    settings.slots = {slot(1, OverlayContent::media(logo))};
    start();
    settle();
    ASSERT_TRUE(showsImage(1));
    const int64_t lookups = service->fileLookups();

    // The file goes missing: the slot is cleared, nothing is read.
    settings.changeLibrary([&](auto& assets) { assets.at(logo).missing = true; });
    settle();
    EXPECT_FALSE(layer(1));
    EXPECT_EQ(pictures->reads(), 1);
    // The library changed, so the path was looked up again.
    EXPECT_GT(service->fileLookups(), lookups);

    // It comes back: read again.
    settings.changeLibrary([&](auto& assets) { assets.at(logo).missing = false; });
    settle();
    EXPECT_TRUE(showsImage(1));
    EXPECT_EQ(pictures->reads(), 2);

    // Relinked to another file: that file is read.
    settings.changeLibrary([&](auto& assets) { assets.at(logo).url = "/pictures/Other.png"; });
    settle();
    ASSERT_EQ(pictures->reads(), 3);
    EXPECT_EQ(pictures->files.back(), std::filesystem::path("/pictures/Other.png"));
    EXPECT_TRUE(showsImage(1));

    // Removed from the library: no layer.
    settings.changeLibrary([&](auto& assets) { assets.erase(logo); });
    settle();
    EXPECT_FALSE(layer(1));

    // An unreadable picture: no layer either.
    pictures->unreadable = true;
    const Uuid broken = addPicture("Broken");
    settings.setSlots({slot(1, OverlayContent::media(broken))});
    settle();
    EXPECT_EQ(pictures->reads(), 4);
    EXPECT_FALSE(layer(1));
}

TEST_F(OverlayServiceTest, APictureReadForASlotThatMovedOnOrAfterShutdownIsDropped) {
    const Uuid logo = addPicture("Logo");
    settings.slots = {slot(1, OverlayContent::media(logo))};
    pictures->hold();
    start();
    pictures->waitUntilStarted(1);
    // The slot shows a title before its picture arrives: the picture is not wanted.
    settings.setSlots({slot(1, OverlayContent::title(title("Late")))});
    pictures->release();
    settle();
    EXPECT_EQ(titleOf(1), title("Late"));

    // A picture on its way when the service shuts down never reaches the slot.
    pictures->hold();
    settings.setSlots({slot(1, OverlayContent::media(logo))});
    pictures->waitUntilStarted(2);
    service->shutdown();
    service->shutdown();
    pictures->release();
    settle();
    EXPECT_FALSE(showsImage(1));
    // Shut down, it follows its settings no more.
    settings.setSlots({slot(1, OverlayContent::title(title("After")))});
    EXPECT_NE(titleOf(1), title("After"));
    EXPECT_EQ(settings.slotsChanged.size(), 0u);
}

TEST_F(OverlayServiceTest, TogglingPublishesTheSlotsOnAir) {
    const Uuid logo = addPicture("Logo");
    settings.slots = {slot(1, OverlayContent::media(logo)), slot(2, OverlayContent::title(title("Jo")), false),
                      slot(3, std::nullopt)};
    start();
    settle();
    EXPECT_TRUE(service->snapshot()->onAir.empty());

    service->toggle(2);
    EXPECT_EQ(service->snapshot()->onAir, std::set<int>{2});
    service->toggle(1);
    // The fade is the setting's for a slot that fades, none otherwise.
    EXPECT_EQ(service->overlays().channel(2)->duration, 0);
    EXPECT_DOUBLE_EQ(service->overlays().channel(1)->duration, settings.fade);
    EXPECT_EQ(service->snapshot()->onAir, (std::set<int>{1, 2}));
    service->toggle(2);
    EXPECT_EQ(service->snapshot()->onAir, std::set<int>{1});
    EXPECT_EQ(onAirSets, (std::vector<std::set<int>>{{2}, {1, 2}, {1}}));

    // An empty slot is refused with an alert; a number the settings lack is ignored.
    service->toggle(3);
    service->toggle(5);
    EXPECT_EQ(alerts, (std::vector<OverlayAlert>{
                          {"Overlay 3 is empty", "Choose what it shows: right-click its tile under Program."}}));
    EXPECT_EQ(service->snapshot()->onAir, std::set<int>{1});
    EXPECT_EQ(onAirSets.size(), 3u);
}

TEST_F(OverlayServiceTest, AFadeOverAStillProgramIsDrawnAgainOnceItsLastPictureIsOld) {
    bus = std::make_shared<ProgramBus>(std::make_shared<VideoFrameStore>(), nullptr, clock);
    settings.slots = {slot(1, OverlayContent::title(title("Jo")))};
    start(&clock);
    DisplayFrame still;
    still.pixelBuffer = PixelBuffer::create(PixelFormat::bgra, 8, 8);
    bus->submitFrame(still, ProgramSource::live);
    const auto advance = [&](double seconds) { clock.advance(HostTime::fromSeconds(seconds)); };
    const auto now = [&] { return HostTime::toSeconds(clock.now()); };

    // Nothing fades: the still stays as it was published.
    const double published = bus->lastPublish();
    advance(0.1);
    service->keepFadesMoving();
    EXPECT_DOUBLE_EQ(bus->lastPublish(), published);

    // The slot fades in over 0.5 s; the toggle itself draws Program.
    service->toggle(1);
    const double toggled = now();
    EXPECT_DOUBLE_EQ(bus->lastPublish(), toggled);
    advance(0.03);
    service->keepFadesMoving();
    EXPECT_DOUBLE_EQ(bus->lastPublish(), toggled);
    advance(0.02);
    service->keepFadesMoving();
    EXPECT_DOUBLE_EQ(bus->lastPublish(), now());

    // Once the fade is over, a still Program is left alone again.
    advance(0.6);
    const double faded = bus->lastPublish();
    service->keepFadesMoving();
    EXPECT_DOUBLE_EQ(bus->lastPublish(), faded);
}

}  // namespace
}  // namespace velmorant
