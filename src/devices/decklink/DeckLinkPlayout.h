/*
 * Joins the general output interfaces to the DLPlayout bridge. The backend holds the driver's Api
 * and passes it to the playout class's static functions for lists and for opening; an opened
 * playout then forwards its calls to the bridge device it shares. No state is kept here beyond
 * those two pointers, so counts and running state are the bridge's own.
 */
#pragma once
// The DeckLink family as a hardware output backend: device and mode lists, and playouts that
// forward to the playout bridge.
#include <memory>

#include "devices/decklink/DLPlayout.h"
#include "devices/outputs/ProgramPlayout.h"

namespace velmorant {

class DeckLinkPlayout final : public ProgramPlayout {
public:
    /// Null when the bridge cannot open the device.
    static std::shared_ptr<DeckLinkPlayout> open(decklink::Api& api, const std::string& deviceID);
    static std::vector<HardwareOutputDevice> devices(decklink::Api& api);
    static std::vector<HardwareOutputMode> modes(decklink::Api& api, const std::string& deviceID,
                                                 HardwareOutputConnection connection);
    static HardwareOutputMode mode(const DLOutputMode& mode);

    // The device must not be null, because the forwarding methods use it unchecked; open keeps
    // this rule by returning null before a playout is made.
    explicit DeckLinkPlayout(std::shared_ptr<DLPlayout> device) : device_(std::move(device)) {}
    void start(uint32_t modeID, uint32_t pixelFormat, HardwareOutputConnection connection, int64_t audioChannels,
               int64_t preroll) override {
        // The connection is translated to the bridge's own value here, as the mode list does, so
        // both name the same connector.
        device_->start(modeID, pixelFormat, bridgeValue(connection), audioChannels, preroll);
    }
    bool schedule(PixelBufferRef picture) override { return device_->scheduleFrame(std::move(picture)); }
    bool scheduleAudio(const int32_t* samples, int64_t frames) override { return device_->scheduleAudio(samples, frames); }
    void stop() override { device_->stop(); }
    bool isRunning() const override { return device_->isRunning(); }
    int64_t framesLate() const override { return device_->framesLate(); }
    int64_t framesDropped() const override { return device_->framesDropped(); }
    int64_t bufferedFrames() const override { return device_->bufferedFrames(); }
    std::string referenceStatus() const override { return device_->referenceStatus(); }
    const std::shared_ptr<DLPlayout>& device() const { return device_; }

private:
    std::shared_ptr<DLPlayout> device_;
};

class DeckLinkOutputBackend final : public HardwareOutputBackend {
public:
    /// Over the driver the process found.
    DeckLinkOutputBackend();
    // The Api must not be null, since the list and open calls dereference it.
    explicit DeckLinkOutputBackend(std::shared_ptr<decklink::Api> api) : api_(std::move(api)) {}
    std::vector<HardwareOutputDevice> devices() override { return DeckLinkPlayout::devices(*api_); }
    std::vector<HardwareOutputMode> modes(const std::string& deviceID, HardwareOutputConnection connection) override {
        return DeckLinkPlayout::modes(*api_, deviceID, connection);
    }
    std::shared_ptr<ProgramPlayout> open(const std::string& deviceID) override {
        return DeckLinkPlayout::open(*api_, deviceID);
    }

private:
    // Shared ownership keeps the Api alive for as long as this backend exists.
    std::shared_ptr<decklink::Api> api_;
};

}  // namespace velmorant
