/*
 * Holds at most one network device and swaps it when the configured URL changes. The constructor
 * fills in whichever YouTube helpers the environment lacks, then makes the first device; `setURL`
 * later makes others from the same environment. `mutex_` guards `device_`, so the getters hand out
 * a shared pointer that stays valid after a swap.
 */
#include "ingest/network/NetworkCaptureProvider.h"

#include <utility>

#include "youtube/YTDLP.h"
#include "youtube/YouTubeImporter.h"

namespace velmorant {

NetworkCaptureProvider::NetworkCaptureProvider(std::optional<std::string> url, NetworkCaptureEnvironment environment)
    : environment_(std::move(environment)) {
    if (!environment_.youTube || !environment_.importVideo) {
        // The tool where this computer has it; without it live links are read from the watch
        // page and ordinary videos cannot be downloaded.
        auto tool = std::make_shared<YTDLP>(YTDLP::Configuration::standard(false));
        // Both defaults share the one tool, and a helper the environment already has is kept.
        if (!environment_.youTube) environment_.youTube = std::make_shared<YouTubeLiveResolver>(tool);
        if (!environment_.importVideo) {
            auto importer = std::make_shared<YouTubeImporter>(tool);
            // The lambda owns the importer by shared pointer, so every copy of the environment
            // keeps it alive.
            environment_.importVideo = [importer](const std::string& url, const std::filesystem::path& into,
                                                  const std::function<void(double, const std::string&)>& progress,
                                                  std::stop_token stop) {
                return importer->importVideo(url, into, progress, stop);
            };
        }
    }
    if (url) device_ = NetworkCaptureDevice::create(*url, environment_);
}

std::vector<std::shared_ptr<CaptureDevice>> NetworkCaptureProvider::devices() const {
    std::lock_guard lock(mutex_);
    if (!device_) return {};
    return {device_};
}

std::shared_ptr<NetworkCaptureDevice> NetworkCaptureProvider::device() const {
    std::lock_guard lock(mutex_);
    return device_;
}

void NetworkCaptureProvider::setURL(std::optional<std::string> url) {
    // Declared outside the locked block so that the old device is stopped after the mutex is
    // released.
    std::shared_ptr<NetworkCaptureDevice> dropped;
    {
        std::lock_guard lock(mutex_);
        const std::optional<std::string> currentURL =
            device_ ? std::optional<std::string>(device_->sourceURL()) : std::nullopt;
        if (url == currentURL) return;
        dropped = std::exchange(device_, url ? NetworkCaptureDevice::create(*url, environment_) : nullptr);
    }
    if (dropped) dropped->stop();
    // Sent without the lock, because a listener that calls `devices()` from here would otherwise
    // block on `mutex_`.
    notifyDevicesDidChange();
}

}  // namespace velmorant
