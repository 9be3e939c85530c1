#pragma once
// The four overlay slots over Program: each slot's layer is built from its setting and rebuilt
// only when what it shows really changed (its content, its file or its availability); a slot
// turns on and off with its fade; the slots on air are published. The service follows the
// stored slots and the media library itself, so a change shows without anyone asking.
//
// Main thread, apart from `snapshot()`, which any thread may read. Pictures are read off the
// main thread, one at a time; a picture read after the slot moved on, or after shutdown, is
// dropped.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/MainHop.h"
#include "base/Snapshot.h"
#include "base/Uuid.h"
#include "overlayservice/OverlaySnapshot.h"
#include "program/CpuProgramOverlays.h"
#include "program/OverlaySetting.h"

namespace velmorant {

class MainExecutor;
class OverlayPictureReader;
class OverlaySettings;
class ProgramBus;
class SerialQueue;
class TitleRenderer;
struct MediaAsset;

class OverlayService {
public:
    struct Environment {
        /// Runs the pictures' hand-over; outlives the service.
        MainExecutor* mainExecutor = nullptr;
        /// What the slots show and the library's assets; outlives the service.
        OverlaySettings* settings = nullptr;
        /// The library's current assets, read by overlay videos on their own threads.
        std::function<std::map<Uuid, MediaAsset>()> libraryAssets;
        /// Draws title layers; without one titles show nothing.
        std::shared_ptr<const TitleRenderer> titles;
        /// Reads still pictures; without one a still slot draws nothing.
        std::shared_ptr<OverlayPictureReader> pictures;
        /// Draws the overlays over every picture; refreshed when a slot changes.
        std::shared_ptr<ProgramBus> programBus;
        /// Times the fades, as the bus times its pictures; the system clock when none.
        HostClock* clock = nullptr;
    };

    /// While a fade runs, Program is drawn again once its last picture is older than this
    /// (seconds), so that the fade keeps moving while no source delivers pictures.
    static constexpr double fadeRefreshSeconds = 0.04;

    /// Makes the overlays, hands them to the Program bus, builds the slots from their settings
    /// and follows the settings and the library from then on.
    explicit OverlayService(Environment environment);
    /// Calls `shutdown`.
    ~OverlayService();
    OverlayService(const OverlayService&) = delete;
    OverlayService& operator=(const OverlayService&) = delete;

    /// Brings the layers and the published slots on air in line with the settings.
    void sync();
    /// Turns slot `number` on when it is off and off when it is on, with its fade. A number the
    /// stored settings lack is ignored; turning an empty slot on is refused with an alert.
    void toggle(int number);
    /// Draws Program again while a fade runs and its last picture is older than
    /// `fadeRefreshSeconds`. The status tick calls it.
    void keepFadesMoving();

    /// The overlays drawn over Program.
    CpuProgramOverlays& overlays() const { return *overlays_; }
    /// Waits until the pictures asked for so far are read; their layers are then posted to the
    /// main thread.
    void waitForPictures();
    /// File-system lookups made so far (link resolution); an unchanged synchronisation makes none.
    int64_t fileLookups() const { return fileLookups_; }

    /// The slots on air now; never null.
    std::shared_ptr<const OverlaySnapshot> snapshot() const { return snapshot_.load(); }
    /// Every snapshot published, on the main thread.
    [[nodiscard]] Connection connectSnapshot(std::function<void(const std::shared_ptr<const OverlaySnapshot>&)> listener);
    /// The operator's alerts, on the main thread.
    [[nodiscard]] Connection connectAlert(std::function<void(const OverlayAlert&)> listener);

    /// Stops every overlay video; the slots and their layers stay.
    void stopAll();
    /// Ends the listeners, lets the pictures on their way go unheard and stops every overlay
    /// video. Idempotent; main thread.
    void shutdown();

private:
    /// The text that identifies what a slot shows; its layer is rebuilt when it changes.
    std::string key(const std::optional<OverlayContent>& content, const std::map<Uuid, MediaAsset>& assets);
    /// The layer for a slot's content; none draws nothing. Stills are read by `readPicture`.
    std::optional<CpuProgramOverlays::Layer> layer(const std::optional<OverlayContent>& content,
                                                   const std::map<Uuid, MediaAsset>& assets) const;
    /// Reads a slot's picture off the main thread; the layer is set when the slot still shows it.
    void readPicture(int number, const std::string& key, const MediaAsset& asset);
    void publish(std::set<int> onAir);

    Environment environment_;
    std::shared_ptr<CpuProgramOverlays> overlays_;
    /// Reads pictures, one at a time; its closures hold no service.
    std::shared_ptr<SerialQueue> reads_;
    /// The key of the layer last built, per slot.
    std::map<int, std::string> keys_;
    /// Asset file paths with symbolic links resolved, by path; emptied when the library changes.
    std::map<std::filesystem::path, std::string> resolvedPaths_;
    int64_t fileLookups_ = 0;

    Snapshot<OverlaySnapshot> snapshot_;
    Signal<const std::shared_ptr<const OverlaySnapshot>&> snapshots_;
    Signal<const OverlayAlert&> alerts_;
    bool shutDown_ = false;
    /// How read pictures reach the main thread; ends at shutdown.
    MainHop hop_;
    // Last: they end first, before the state their listeners touch.
    ConnectionBag connections_;
};

}  // namespace velmorant
