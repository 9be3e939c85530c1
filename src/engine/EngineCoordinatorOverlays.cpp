// The four overlay slots over Program: each slot's layer is built from its setting and rebuilt
// only when what it shows really changed; a slot turns on and off with its fade; the model is
// told which slots are on. Pictures are read off the main thread. Main thread.
#include <filesystem>
#include <system_error>

#include "app/AppState.h"
#include "base/SerialQueue.h"
#include "diagnostics/AppLog.h"
#include "engine/EngineCoordinator.h"
#include "switcherservice/MediaInputSources.h"
#include "media/MediaInputDevice.h"
#include "media/MediaLibrary.h"
#include "mediaservice/MediaService.h"
#include "program/OverlayPictureReader.h"
#include "program/OverlaySetting.h"
#include "program/ProgramBus.h"
#include "settings/AppSettings.h"

namespace velmorant {

void EngineCoordinator::installOverlays() {
    mediaProgram_.overlays = CpuProgramOverlays::make(environment_.titles);
    program_.programBus->setOverlays(mediaProgram_.overlays);
    mediaProgram_.overlayReads = std::make_shared<SerialQueue>("com.torvanel.Velmorant.overlay-pictures");
}

void EngineCoordinator::waitForOverlayPictures() { mediaProgram_.overlayReads->drain(); }

std::string EngineCoordinator::overlayKey(const std::optional<OverlayContent>& content,
                                          const std::map<Uuid, MediaAsset>& assets) {
    if (!content) return "none";
    if (const auto* title = std::get_if<TitleContent>(&content->value)) {
        // The content itself, not a hash of it: an edit always rebuilds the title.
        return "title-" + toJson(*title).dump();
    }
    const Uuid& assetID = std::get<OverlayContent::Media>(content->value).assetID;
    const auto asset = assets.find(assetID);
    std::string path;
    if (asset != assets.end()) {
        // Resolving links asks the file system: done once per file path until the library changes.
        auto& resolved = mediaProgram_.resolvedPaths;
        auto found = resolved.find(asset->second.url);
        if (found == resolved.end()) {
            ++mediaProgram_.fileLookups;
            std::error_code error;
            std::filesystem::path real = std::filesystem::weakly_canonical(asset->second.url, error);
            found = resolved.emplace(asset->second.url, (error ? asset->second.url : real).string()).first;
        }
        path = found->second;
    }
    const bool unavailable = asset == assets.end() || asset->second.missing;
    return "media-" + assetID.toString() + "-" + path + "-" + (unavailable ? "true" : "false");
}

std::optional<CpuProgramOverlays::Layer> EngineCoordinator::overlayLayer(const std::optional<OverlayContent>& content,
                                                                        const std::map<Uuid, MediaAsset>& assets) {
    if (!content) return std::nullopt;
    if (const auto* title = std::get_if<TitleContent>(&content->value)) return CpuProgramOverlays::Layer(*title);
    const auto found = assets.find(std::get<OverlayContent::Media>(content->value).assetID);
    if (found == assets.end() || found->second.missing) return std::nullopt;
    const MediaAsset& asset = found->second;
    // Pictures are read off the main thread (`readOverlayPicture`); sound shows nothing.
    if (asset.kind != MediaKind::video) return std::nullopt;
    // Neither the item nor the playlist loops: the video plays once and holds its last picture.
    auto device = MediaInputDevice::create(Uuid::random(), asset.name, singleAssetPlaylist(asset),
                                           [library = std::weak_ptr<MediaLibrary>(media_.service->sharedLibrary())] {
                                               const auto held = library.lock();
                                               return held ? held->assetsByID() : std::map<Uuid, MediaAsset>{};
                                           });
    return CpuProgramOverlays::Layer(OverlayVideo::make(std::move(device)));
}

void EngineCoordinator::readOverlayPicture(int number, const std::string& key, const MediaAsset& asset) {
    auto hop = mainHop();
    mediaProgram_.overlayReads->async([hop, reader = environment_.overlayPictures, number, key, file = asset.url,
                                       name = asset.name] {
        PixelBufferRef picture = reader ? reader->read(file) : nullptr;
        hop([number, key, name, picture](EngineCoordinator& self) {
            auto& slots = self.mediaProgram_;
            // The slot shows something else by now: this picture is not wanted any more.
            if (const auto shown = slots.overlayKeys.find(number); shown == slots.overlayKeys.end() || shown->second != key)
                return;
            if (!picture) {
                AppLog::shared().warning(LogCategory::ui, [&] { return "Overlay: " + name + " could not be read"; });
                slots.overlays->setLayer(number, std::nullopt);
                return;
            }
            slots.overlays->setLayer(number, CpuProgramOverlays::ImageLayer{picture});
            self.program_.programBus->refresh();
        });
    });
}

void EngineCoordinator::syncOverlays() {
    auto& slots = mediaProgram_;
    const std::map<Uuid, MediaAsset>& assets = state_.mediaModel.assetsByID();
    for (const OverlaySetting& setting : OverlaySetting::normalised(state_.settings().overlays())) {
        std::string key = overlayKey(setting.content, assets);
        std::string& stored = slots.overlayKeys[setting.number];
        if (stored == key) continue;
        stored = key;
        if (setting.content) {
            if (const auto* media = std::get_if<OverlayContent::Media>(&setting.content->value)) {
                const auto asset = assets.find(media->assetID);
                if (asset != assets.end() && !asset->second.missing && asset->second.kind == MediaKind::image) {
                    readOverlayPicture(setting.number, key, asset->second);
                    continue;
                }
            }
        }
        slots.overlays->setLayer(setting.number, overlayLayer(setting.content, assets));
    }
    const std::set<int> onAir = slots.overlays->onAir();
    if (onAir != state_.overlaysOn()) state_.overlaysOn.set(onAir);
}

void EngineCoordinator::toggleOverlay(int number) {
    syncOverlays();
    const auto& stored = state_.settings().overlays();
    const auto setting = std::find_if(stored.begin(), stored.end(),
                                      [&](const OverlaySetting& candidate) { return candidate.number == number; });
    if (setting == stored.end()) return;
    CpuProgramOverlays& overlays = *mediaProgram_.overlays;
    const bool wasOn = overlays.isOn(number);
    if (!wasOn && !setting->content) {
        state_.alertsModel.post(OperatorAlert::Severity::info, "Overlay " + std::to_string(number) + " is empty",
                                "Choose what it shows: right-click its tile under Program.");
        return;
    }
    const double fade = setting->fades ? state_.settings().overlayFadeSeconds() : 0;
    overlays.animate(number, wasOn ? 0 : 1, fade);
    AppLog::shared().notice(LogCategory::ui,
                            [&] { return "Overlay " + std::to_string(number) + (wasOn ? " off" : " on"); });
    state_.overlaysOn.set(overlays.onAir());
    program_.programBus->refresh();
}

}  // namespace velmorant
