// The four overlay slots over Program: layers built from the settings and rebuilt only when
// what a slot shows changed, pictures read off the main thread, and turning slots on and off.
#include <atomic>

#include <gtest/gtest.h>

#include "MediaFixture.h"
#include "app/AppState.h"
#include "media/MediaInputDevice.h"
#include "program/CpuProgramOverlays.h"
#include "program/OverlaySetting.h"
#include "program/titles/QtOverlayPictureReader.h"
#include "settings/AppSettings.h"
#include "support/OverlaySlotContent.h"
#include "overlayservice/OverlayService.h"

namespace velmorant {
namespace {

/// The Qt reader, counting the files it is asked to read.
class CountingPictureReader final : public OverlayPictureReader {
public:
    // Counts before it delegates, so a read that fails is counted too. The counter is mutable
    // because read() is const, and atomic because pictures are read off the main thread while the
    // test looks at it.
    PixelBufferRef read(const std::filesystem::path& file) const override {
        ++reads;
        return reader.read(file);
    }
    mutable std::atomic<int> reads{0};
    QtOverlayPictureReader reader;
};

using test::slot;
using test::title;

class OverlaySlotsTest : public test::MediaFixture {
protected:
    // Runs before SetUp calls build(), so the overlay service is built with the counting reader.
    // `pictures` already has its value here, as member initialisers run before the constructor's
    // body.
    OverlaySlotsTest() { overlayPictures = pictures; }
    void SetUp() override {
        build();
        executor.drain();
        // Start-up alerts are dropped and the write counter is connected only after the drain, so
        // that tests see just the alerts and writes they cause themselves.
        state->alertsModel.alerts.set({});
        overlaysWritten = state->overlaysOn.connect([this](const std::set<int>&) { ++writes; });
    }
    /// A picture file made by ffmpeg; its asset is in the library.
    Uuid addPicture(const std::string& name) {
        // Needs ffmpeg on the path; it writes a single 64x36 red frame as a PNG. The library
        // change is drained before returning, so the id can be used in a slot straight away.
        const auto file = folder.path() / (name + ".png");
        test::commandOutput("ffmpeg -v error -y -f lavfi -i color=c=red:s=64x36 -frames:v 1 '" + file.string() + "'");
        MediaAsset asset;
        asset.name = name;
        asset.kind = MediaKind::image;
        asset.url = file;
        library().mutate([&](MediaLibrary::Document& document) { document.assets.push_back(asset); });
        executor.drain();
        return asset.id;
    }
    void setSlots(std::vector<OverlaySetting> slots) { state->settings().overlays.set(std::move(slots)); }
    /// One synchronisation with its pictures read and handed over.
    void sync() {
        // The order matters: the synchronisation asks for the pictures, the wait lets the reads
        // finish off the main thread, and the drain runs the hand-over on the main thread.
        // Checking for a layer any earlier could miss a picture that is still on its way.
        coordinator->syncOverlays();
        coordinator->overlayService().waitForPictures();
        executor.drain();
    }
    std::optional<CpuProgramOverlays::Layer> layer(int number) {
        // Empty both when there is no such channel and when the channel has no layer.
        const auto channel = coordinator->overlayService().overlays().channel(number);
        return channel ? channel->layer : std::nullopt;
    }
    // Empty for no layer and also for a layer of another kind, so comparing the result with a
    // title checks the kind and the content together.
    std::optional<TitleContent> titleOf(int number) {
        const auto found = layer(number);
        if (!found) return std::nullopt;
        const auto* held = std::get_if<TitleContent>(&*found);
        return held ? std::optional(*held) : std::nullopt;
    }
    // Hands out the layer's shared pointer itself, so a test can tell a kept layer from a rebuilt
    // one by comparing pointers.
    std::shared_ptr<OverlayVideo> video(int number) {
        const auto found = layer(number);
        if (!found) return nullptr;
        const auto* held = std::get_if<std::shared_ptr<OverlayVideo>>(&*found);
        return held ? *held : nullptr;
    }

    std::shared_ptr<CountingPictureReader> pictures = std::make_shared<CountingPictureReader>();
    int writes = 0;
    Connection overlaysWritten;
};

TEST_F(OverlaySlotsTest, OnlyASlotWhoseContentChangedIsBuiltAgain) {
    const Uuid picture = addPicture("Logo");
    const Uuid clip = addAsset("Sting", MediaKind::video);
    setSlots({slot(1, OverlayContent::media(picture)), slot(2, OverlayContent::title(title("Jo", "Host"))),
              slot(3, std::nullopt), slot(4, OverlayContent::media(clip))});
    sync();
    EXPECT_EQ(pictures->reads, 1);
    ASSERT_TRUE(layer(1));
    EXPECT_TRUE(std::holds_alternative<CpuProgramOverlays::ImageLayer>(*layer(1)));
    EXPECT_EQ(titleOf(2), title("Jo", "Host"));
    EXPECT_FALSE(layer(3));
    // Held to the end of the test, which also keeps the address from being reused: an equal
    // pointer later on really means the same video layer.
    const auto sting = video(4);
    ASSERT_TRUE(sting);

    // Nothing changed: nothing is built, the file system is not asked, the model is not written.
    writes = 0;
    // Taken after the first synchronisation, whose lookups are expected; from here an unchanged
    // slot must add none.
    const int64_t lookups = coordinator->overlayService().fileLookups();
    sync();
    EXPECT_EQ(coordinator->overlayService().fileLookups(), lookups);
    EXPECT_EQ(pictures->reads, 1);
    EXPECT_EQ(video(4), sting);
    EXPECT_EQ(writes, 0);

    // A title's second line edited: that slot only.
    setSlots({slot(1, OverlayContent::media(picture)), slot(2, OverlayContent::title(title("Jo", "Guest"))),
              slot(3, std::nullopt), slot(4, OverlayContent::media(clip))});
    sync();
    EXPECT_EQ(titleOf(2), title("Jo", "Guest"));
    EXPECT_EQ(pictures->reads, 1);
    EXPECT_EQ(video(4), sting);

    // The picture's asset relinked to another file: read again.
    const auto other = folder.path() / "Other.png";
    // The copy has the same pixels under another path, so the second read is caused by the asset's
    // new file and not by different picture content.
    std::filesystem::copy_file(library().assetsByID().at(picture).url, other);
    library().mutate([&](MediaLibrary::Document& document) {
        for (auto& asset : document.assets)
            if (asset.id == picture) asset.url = other;
    });
    executor.drain();
    sync();
    EXPECT_EQ(pictures->reads, 2);
    EXPECT_EQ(video(4), sting);

    // The video's asset goes missing: its layer is cleared.
    library().mutate([&](MediaLibrary::Document& document) {
        for (auto& asset : document.assets)
            if (asset.id == clip) asset.missing = true;
    });
    executor.drain();
    sync();
    EXPECT_FALSE(layer(4));
    EXPECT_EQ(pictures->reads, 2);
}

TEST_F(OverlaySlotsTest, TitlesAreKeyedOnTheirWholeContent) {
    // Any difference in the content rebuilds the layer, whatever a hash of it would say.
    const TitleContent before = title("A", "BC");
    TitleContent after = title("AB", "C");
    setSlots({slot(1, OverlayContent::title(before))});
    sync();
    setSlots({slot(1, OverlayContent::title(after))});
    sync();
    EXPECT_EQ(titleOf(1), after);
    after.accent = TitleAccent::red;
    setSlots({slot(1, OverlayContent::title(after))});
    sync();
    EXPECT_EQ(titleOf(1), after);
}

TEST_F(OverlaySlotsTest, SlotsWithNothingToShowGetNoLayer) {
    // Four ways to have nothing to show: a sound, a picture marked missing, an id that is not in
    // the library, and a picture whose file cannot be read. Only the last gets as far as a failed
    // read, so only it is reported in the log.
    const Uuid sound = addAsset("Jingle", MediaKind::audio);
    const Uuid missing = addAsset("Gone", MediaKind::image);
    library().mutate([&](MediaLibrary::Document& document) {
        for (auto& asset : document.assets)
            if (asset.id == missing) asset.missing = true;
    });
    const Uuid unreadable = addAsset("Broken", MediaKind::image);
    executor.drain();
    test::LogCapture log;
    setSlots({slot(1, OverlayContent::media(sound)), slot(2, OverlayContent::media(missing)),
              slot(3, OverlayContent::media(Uuid::random())), slot(4, OverlayContent::media(unreadable))});
    sync();
    for (int number = 1; number <= 4; ++number) EXPECT_FALSE(layer(number)) << number;
    EXPECT_TRUE(log.contains("Overlay: Broken could not be read"));
    EXPECT_FALSE(log.contains("Overlay: Jingle could not be read"));
    EXPECT_FALSE(log.contains("Overlay: Gone could not be read"));
}

TEST_F(OverlaySlotsTest, AVideoOverlayPlaysOnceAndHoldsItsLastPicture) {
    setSlots({slot(1, OverlayContent::media(addAsset("Sting", MediaKind::video)))});
    sync();
    const auto sting = video(1);
    ASSERT_TRUE(sting);
    // The overlay exposes a general device; the cast reaches the playlist it was given. Looping is
    // checked on the item and on the list, since either one could make the video play again.
    auto* device = dynamic_cast<MediaInputDevice*>(&sting->device());
    ASSERT_TRUE(device);
    const MediaPlaylist playlist = device->playlist();
    EXPECT_EQ(playlist.name, "Sting");
    ASSERT_EQ(playlist.items.size(), 1u);
    EXPECT_FALSE(playlist.items[0].loop);
    EXPECT_FALSE(playlist.loopAll);
    EXPECT_TRUE(playlist.autoAdvance);
    EXPECT_EQ(playlist.endAction, PlaylistEndAction::holdLastFrame);
    EXPECT_EQ(playlist.transition, TransitionStyle::cut());
}

TEST_F(OverlaySlotsTest, StoredSettingsAreReadSlotBySlot) {
    // A number listed twice uses its first entry; a number not listed is an empty slot.
    setSlots({slot(2, OverlayContent::title(title("First"))), slot(2, OverlayContent::title(title("Second")))});
    sync();
    EXPECT_EQ(titleOf(2), title("First"));
    for (const int number : {1, 3, 4}) EXPECT_FALSE(layer(number)) << number;
}

TEST_F(OverlaySlotsTest, TogglingASlotFadesItAndTellsTheModelAtOnce) {
    // Slot 1 is made with its last argument false and so switches with a duration of 0; slot 2
    // takes these 1.5 seconds.
    state->settings().overlayFadeSeconds.set(1.5);
    setSlots({slot(1, OverlayContent::title(title("Quick")), false), slot(2, OverlayContent::title(title("Slow"))),
              slot(3, std::nullopt), slot(4, std::nullopt)});
    // A picture on Program, so a republish shows in the bus's store.
    DisplayFrame frame;
    frame.pixelBuffer = PixelBuffer::create(PixelFormat::bgra, 16, 16);
    coordinator->programBus()->submitFrame(frame, ProgramSource::live);
    // Noted before the toggle. No further frame is submitted, so a higher number afterwards means
    // the toggle itself republished the picture.
    const uint64_t published = coordinator->programBus()->outputStore()->sequence();

    test::LogCapture log;
    // Neither sync() nor a drain comes before the checks: the toggle has to work from the settings
    // just stored and update the model before it returns.
    coordinator->toggleOverlay(2);
    EXPECT_EQ(coordinator->overlayService().overlays().channel(2)->duration, 1.5);
    EXPECT_EQ(state->overlaysOn(), std::set<int>{2});
    EXPECT_TRUE(log.contains("Overlay 2 on"));
    EXPECT_GT(coordinator->programBus()->outputStore()->sequence(), published);

    coordinator->toggleOverlay(1);
    EXPECT_EQ(coordinator->overlayService().overlays().channel(1)->duration, 0);
    EXPECT_EQ(state->overlaysOn(), (std::set<int>{1, 2}));
    coordinator->toggleOverlay(2);
    EXPECT_TRUE(log.contains("Overlay 2 off"));
    EXPECT_EQ(state->overlaysOn(), std::set<int>{1});
    EXPECT_TRUE(state->alertsModel.alerts().empty());
}

TEST_F(OverlaySlotsTest, AnEmptyOrUnknownSlotDoesNotTurnOn) {
    setSlots({slot(1, std::nullopt), slot(2, std::nullopt), slot(3, std::nullopt), slot(4, std::nullopt)});
    test::LogCapture log;
    // An empty slot answers with one informational alert and stays off in both the model and the
    // overlays, with no "on" message in the log.
    coordinator->toggleOverlay(3);
    ASSERT_EQ(state->alertsModel.alerts().size(), 1u);
    const OperatorAlert& alert = state->alertsModel.alerts().front();
    EXPECT_EQ(alert.severity, OperatorAlert::Severity::info);
    EXPECT_EQ(alert.title, "Overlay 3 is empty");
    EXPECT_EQ(alert.detail, "Choose what it shows: right-click its tile under Program.");
    EXPECT_TRUE(state->overlaysOn().empty());
    EXPECT_FALSE(coordinator->overlayService().overlays().isOn(3));
    EXPECT_FALSE(log.contains("Overlay 3 on"));

    // Cleared so that the silence of the next toggle can be seen: number 5 is outside the four
    // slots and raises no alert at all.
    state->alertsModel.alerts.set({});
    coordinator->toggleOverlay(5);
    EXPECT_TRUE(state->alertsModel.alerts().empty());
    EXPECT_FALSE(coordinator->overlayService().overlays().isOn(5));
}

}  // namespace
}  // namespace velmorant
