/*
 * Turns the operator's overlay settings into layers on Program and puts them on and off air.
 * `sync` makes a text key for each slot and rebuilds only the slots whose key has changed. Titles
 * and videos are set at once through `layer`, while images are read on a serial queue by
 * `readPicture` and set later by a main-thread task. `toggle` syncs first, then starts the fade
 * and publishes the set of overlays on air. `keepFadesMoving` has to be called repeatedly while a
 * fade runs, so that Program is redrawn even when nothing else publishes.
 */
#include "overlayservice/OverlayService.h"

#include <algorithm>
#include <system_error>

#include "base/SerialQueue.h"
#include "diagnostics/AppLog.h"
#include "media/MediaAsset.h"
#include "media/MediaInputDevice.h"
#include "overlayservice/OverlaySettings.h"
#include "program/OverlayPictureReader.h"
#include "program/OverlayVideo.h"
#include "program/ProgramBus.h"
#include "switcherservice/MediaInputSources.h"

namespace velmorant {

// `mainExecutor`, `programBus` and `settings` are used without a check and must be set; without a
// clock the system's host clock serves.
OverlayService::OverlayService(Environment environment)
    : environment_(std::move(environment)),
      overlays_(CpuProgramOverlays::make(environment_.titles,
                                         environment_.clock ? *environment_.clock : HostClock::system())),
      reads_(std::make_shared<SerialQueue>("com.torvanel.Velmorant.overlay-pictures")),
      snapshot_(std::make_shared<const OverlaySnapshot>()),
      hop_(*environment_.mainExecutor) {
    environment_.programBus->setOverlays(overlays_);
    connections_.add(environment_.settings->connectOverlays([this] { sync(); }));
    connections_.add(environment_.settings->connectLibrary([this] {
        // A relinked or moved file is looked up again.
        resolvedPaths_.clear();
        sync();
    }));
    // Fills the slots from the settings as they stand, since the listeners above report only later
    // changes.
    sync();
}

OverlayService::~OverlayService() { shutdown(); }

Connection OverlayService::connectSnapshot(std::function<void(const std::shared_ptr<const OverlaySnapshot>&)> listener) {
    return snapshots_.connect(std::move(listener));
}

Connection OverlayService::connectAlert(std::function<void(const OverlayAlert&)> listener) {
    return alerts_.connect(std::move(listener));
}

// Waits for the reads alone: the layers are set by main-thread tasks that may still be waiting
// afterwards.
void OverlayService::waitForPictures() { reads_->drain(); }

// Names what a slot shows, so that equal keys mean nothing has to be rebuilt. Whatever changes the
// layer must be part of the key, or `sync` would pass over the change.
std::string OverlayService::key(const std::optional<OverlayContent>& content, const std::map<Uuid, MediaAsset>& assets) {
    if (!content) return "none";
    if (const auto* title = std::get_if<TitleContent>(&content->value)) {
        // The content itself, not a hash of it: an edit always rebuilds the title.
        return "title-" + toJson(*title).dump();
    }
    // Content that is not a title has to be media here, as `std::get` throws for anything else.
    const Uuid& assetID = std::get<OverlayContent::Media>(content->value).assetID;
    const auto asset = assets.find(assetID);
    std::string path;
    if (asset != assets.end()) {
        // Resolving links asks the file system: done once per file path until the library changes.
        auto found = resolvedPaths_.find(asset->second.url);
        if (found == resolvedPaths_.end()) {
            ++fileLookups_;
            std::error_code error;
            std::filesystem::path real = std::filesystem::weakly_canonical(asset->second.url, error);
            // When the path can't be resolved, the path as stored takes its place, so the key
            // still follows the file.
            found = resolvedPaths_.emplace(asset->second.url, (error ? asset->second.url : real).string()).first;
        }
        path = found->second;
    }
    // An asset that goes missing or comes back changes the ending of the key, which makes `sync`
    // build the slot again. An asset unknown to the library also ends in "true", but with no path
    // before it.
    const bool unavailable = asset == assets.end() || asset->second.missing;
    return "media-" + assetID.toString() + "-" + path + "-" + (unavailable ? "true" : "false");
}

// Builds what can be set at once; an empty result clears the slot. Images give an empty result
// too, so `sync` must send them to `readPicture` before it gets here.
std::optional<CpuProgramOverlays::Layer> OverlayService::layer(const std::optional<OverlayContent>& content,
                                                               const std::map<Uuid, MediaAsset>& assets) const {
    if (!content) return std::nullopt;
    if (const auto* title = std::get_if<TitleContent>(&content->value)) return CpuProgramOverlays::Layer(*title);
    const auto found = assets.find(std::get<OverlayContent::Media>(content->value).assetID);
    if (found == assets.end() || found->second.missing) return std::nullopt;
    const MediaAsset& asset = found->second;
    // Pictures are read off the main thread (`readPicture`); sound shows nothing.
    if (asset.kind != MediaKind::video) return std::nullopt;
    // Neither the item nor the playlist loops: the video plays once and holds its last picture.
    auto lookup = environment_.libraryAssets;
    // The device gets its own copy of the lookup, so it doesn't reach back into this service for
    // the library.
    auto device = MediaInputDevice::create(Uuid::random(), asset.name, singleAssetPlaylist(asset), [lookup] {
        return lookup ? lookup() : std::map<Uuid, MediaAsset>{};
    });
    return CpuProgramOverlays::Layer(OverlayVideo::make(std::move(device)));
}

void OverlayService::readPicture(int number, const std::string& key, const MediaAsset& asset) {
    // File and name are copied because `asset` refers into the settings' map, which may change
    // while the read waits in the queue.
    reads_->async([hop = hop_.handle(), this, reader = environment_.pictures, number, key, file = asset.url,
                   name = asset.name] {
        PixelBufferRef picture = reader ? reader->read(file) : nullptr;
        // Runs only while the service lives and is not shut down: the hop ends first.
        hop.post([this, number, key, name, picture] {
            // The slot shows something else by now: this picture is not wanted any more.
            if (const auto shown = keys_.find(number); shown == keys_.end() || shown->second != key) return;
            if (!picture) {
                AppLog::shared().warning(LogCategory::ui, [&] { return "Overlay: " + name + " could not be read"; });
                // The slot is cleared but its key stays, so the same file is not read again until
                // the key changes.
                overlays_->setLayer(number, std::nullopt);
                return;
            }
            overlays_->setLayer(number, CpuProgramOverlays::ImageLayer{picture});
            // The picture arrives at a moment of its own, so the bus is asked to refresh instead
            // of waiting for its next picture.
            environment_.programBus->refresh();
        });
    });
}

void OverlayService::sync() {
    if (shutDown_) return;
    const std::map<Uuid, MediaAsset>& assets = environment_.settings->assetsByID();
    for (const OverlaySetting& setting : OverlaySetting::normalised(environment_.settings->overlays())) {
        std::string built = key(setting.content, assets);
        std::string& stored = keys_[setting.number];
        // Leaving an unchanged slot alone matters most for video: building it again would create a
        // new device in place of the one that is playing.
        if (stored == built) continue;
        // Must be stored before the read is started, because the picture is accepted only if its
        // key matches the one kept here.
        stored = built;
        if (setting.content) {
            if (const auto* media = std::get_if<OverlayContent::Media>(&setting.content->value)) {
                const auto asset = assets.find(media->assetID);
                if (asset != assets.end() && !asset->second.missing && asset->second.kind == MediaKind::image) {
                    // Until the read is done the slot keeps its former layer; skipping `setLayer`
                    // below avoids clearing it in between.
                    readPicture(setting.number, built, asset->second);
                    continue;
                }
            }
        }
        overlays_->setLayer(setting.number, layer(setting.content, assets));
    }
    std::set<int> onAir = overlays_->onAir();
    // Setting layers may alter what is on air, so the set is compared and published only when it
    // differs.
    if (onAir != snapshot()->onAir) publish(std::move(onAir));
}

void OverlayService::toggle(int number) {
    // Brings the slots up to date first, so the overlay goes on air with the content that is set
    // now.
    sync();
    if (shutDown_) return;
    const auto& stored = environment_.settings->overlays();
    const auto setting = std::find_if(stored.begin(), stored.end(),
                                      [&](const OverlaySetting& candidate) { return candidate.number == number; });
    if (setting == stored.end()) return;
    const bool wasOn = overlays_->isOn(number);
    // Only switching on needs content: an overlay that is on can still be taken off after its
    // content was removed.
    if (!wasOn && !setting->content) {
        alerts_.emit(OverlayAlert{"Overlay " + std::to_string(number) + " is empty",
                                  "Choose what it shows: right-click its tile under Program."});
        return;
    }
    // A slot without fades gets a duration of 0.
    const double fade = setting->fades ? environment_.settings->overlayFadeSeconds() : 0;
    overlays_->animate(number, wasOn ? 0 : 1, fade);
    AppLog::shared().notice(LogCategory::ui,
                            [&] { return "Overlay " + std::to_string(number) + (wasOn ? " off" : " on"); });
    publish(overlays_->onAir());
    environment_.programBus->refresh();
}

// Asks for a redraw only when the bus has been quiet for longer than `fadeRefreshSeconds`; while
// Program publishes often enough by itself, this adds nothing. The clock must share its time base
// with `lastPublish()`.
void OverlayService::keepFadesMoving() {
    if (shutDown_ || !overlays_->isAnimating()) return;
    const HostClock& clock = environment_.clock ? *environment_.clock : HostClock::system();
    ProgramBus& bus = *environment_.programBus;
    if (HostTime::toSeconds(clock.now()) - bus.lastPublish() > fadeRefreshSeconds) bus.refresh();
}

void OverlayService::publish(std::set<int> onAir) {
    auto next = std::make_shared<const OverlaySnapshot>(OverlaySnapshot{std::move(onAir)});
    // Stored before the listeners hear of it, so `snapshot()` agrees with what they are given.
    snapshot_.publish(next);
    snapshots_.emit(next);
}

// Publishes nothing itself; if the set on air has changed, the next `sync` finds the difference
// and publishes it.
void OverlayService::stopAll() { overlays_->stopAll(); }

void OverlayService::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    // Ends first, so a picture still being read can no longer set a layer. The reads are not
    // waited for here: their work on the queue uses only copies.
    hop_.end();
    connections_.clear();
    overlays_->stopAll();
}

}  // namespace velmorant
