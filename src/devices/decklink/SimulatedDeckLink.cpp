/*
 * Plays the driver's part in memory, with cards, inputs, outputs and discovery whose answers can
 * be set beforehand. Control calls on an input or output are noted as text and change a state kept
 * under a mutex, which callers read back as copies. Input pictures and format changes pass through
 * the input's own thread to the callback; output completions run on the thread that calls advance
 * or stopScheduledPlayback. Callbacks are made after the mutex is released, so they may call back
 * into the object. Video has to be enabled before an input can start or an output takes pictures.
 */
#include "devices/decklink/SimulatedDeckLink.h"

#include <algorithm>
#include <cstring>

namespace velmorant::decklink {

namespace {

// Gives the code's four characters, not hexadecimal digits, with the highest byte first:
// 0x48703539 reads "Hp59". A zero byte would end the text early.
std::string hex(uint32_t code) {
    char text[5] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    return text;
}

/// `value` in `from` units converted to `to` units, truncating like the driver.
int64_t rescale(int64_t value, int64_t from, int64_t to) {
    // A scale of zero or less gives 0, which also keeps the division below from dividing by zero.
    if (from <= 0 || to <= 0) return 0;
    // Multiplying first keeps the precision, and 128 bits keep the product from overflowing: 1001
    // at 60000 becomes 16683 at 1,000,000.
    return int64_t((__int128)value * to / from);
}

}  // namespace

// MARK: modes

SimulatedMode SimulatedMode::hd1080p5994() { return {fourCC("Hp59"), "1080p59.94", 1920, 1080, 1001, 60000}; }
SimulatedMode SimulatedMode::hd1080p2997() { return {fourCC("Hp29"), "1080p29.97", 1920, 1080, 1001, 30000}; }
SimulatedMode SimulatedMode::hd1080p50() { return {fourCC("Hp50"), "1080p50", 1920, 1080, 1, 50}; }
// The name counts fields: 59.94 fields a second are 29.97 frames, hence 1001 over 30000.
SimulatedMode SimulatedMode::hd1080i5994() {
    return {fourCC("Hi59"), "1080i59.94", 1920, 1080, 1001, 30000, fieldUpperFirst};
}
SimulatedMode SimulatedMode::hd720p5994() { return {fourCC("hp59"), "720p59.94", 1280, 720, 1001, 60000}; }
// Its format set is narrowed to 8 bits, so a query for 10 bits finds the mode but reports it
// unsupported.
SimulatedMode SimulatedMode::pal576i50() {
    return {fourCC("pal "), "PAL", 720, 576, 1, 25, fieldLowerFirst, 0, {pixelFormat8BitYUV}};
}
SimulatedMode SimulatedMode::uhd2160p50Rec2020() {
    return {fourCC("4k50"), "2160p50", 3840, 2160, 1, 50, 0, displayModeColorspaceRec2020};
}

std::optional<std::string> SimulatedDisplayMode::name() const {
    // An empty name stands for a mode whose name the driver does not give.
    if (mode_.name.empty()) return std::nullopt;
    return mode_.name;
}

Result SimulatedDisplayMode::frameRate(int64_t& frameDuration, int64_t& timeScale) const {
    frameDuration = mode_.frameDuration;
    timeScale = mode_.timeScale;
    return Result::ok;
}

// MARK: frames and sound

int64_t SimulatedFrame::rowBytesFor(uint32_t pixelFormat, int64_t width) {
    // Every started group of 48 pixels takes 128 bytes: 1920 pixels fill 40 groups, 5120 bytes,
    // and 1280 pixels are rounded up to 27 groups, 3456 bytes.
    if (pixelFormat == pixelFormat10BitYUV) return (width + 47) / 48 * 128;
    // Any other format counts as two bytes a pixel, as 8-bit 4:2:2 needs: 3840 bytes for 1920
    // pixels.
    return width * 2;
}

std::shared_ptr<SimulatedFrame> SimulatedFrame::make(const SimulatedMode& mode, uint32_t pixelFormat, int64_t index) {
    auto frame = std::make_shared<SimulatedFrame>();
    frame->frameWidth = mode.width;
    frame->frameHeight = mode.height;
    frame->frameFormat = pixelFormat;
    frame->frameRowBytes = rowBytesFor(pixelFormat, mode.width);
    frame->frameDuration = mode.frameDuration;
    frame->frameTimeScale = mode.timeScale;
    frame->time = index * mode.frameDuration;
    // Hardware time advances with stream time but is 1,000,000 units ahead, so the two can be told
    // apart.
    frame->hardwareTime = 1'000'000 + index * mode.frameDuration;
    frame->pixels.resize(size_t(frame->frameRowBytes * mode.height));
    // The bytes depend on the picture's number, so neighbouring pictures differ: picture 0 starts
    // 0, 7, 14 and picture 1 starts 1, 8, 15, wrapping at 256.
    for (size_t i = 0; i < frame->pixels.size(); ++i) frame->pixels[i] = uint8_t(i * 7 + size_t(index));
    return frame;
}

Result SimulatedFrame::streamTime(int64_t& t, int64_t& d, int64_t timeScale) const {
    // The stored time is in the frame's own scale and converted on request: 2002 at 60000 asked
    // for at 48000 gives 1601, the fraction being cut off.
    t = rescale(time, frameTimeScale, timeScale);
    d = rescale(frameDuration, frameTimeScale, timeScale);
    return Result::ok;
}

Result SimulatedFrame::hardwareReferenceTimestamp(int64_t timeScale, int64_t& t, int64_t& d) const {
    t = rescale(hardwareTime, frameTimeScale, timeScale);
    d = rescale(frameDuration, frameTimeScale, timeScale);
    return Result::ok;
}

const Timecode* SimulatedFrame::timecode(uint32_t) const {
    // The frame is its own timecode object, so the pointer is valid no longer than the frame. The
    // format asked for is ignored.
    return timecodeKind == TimecodeKind::none ? nullptr : this;
}

Result SimulatedFrame::string(std::optional<std::string>& text) const {
    // A timecode that succeeds without text is a case of its own, apart from a frame without
    // timecode, for which the lookup above gives null.
    switch (timecodeKind) {
        case TimecodeKind::text: text = timecodeText; return Result::ok;
        case TimecodeKind::missingText: text.reset(); return Result::ok;
        default: return Result::fail;
    }
}

Result SimulatedFrame::bytes(const void*& data, size_t& size) {
    // A shared buffer with content comes before the frame's own pixels. The frame keeps ownership
    // either way, so the pointer must not outlive it.
    if (sharedPixels && !sharedPixels->empty()) {
        data = sharedPixels->data();
        size = sharedPixels->size();
        return Result::ok;
    }
    // With no pixels at all the call fails and leaves the caller's pointer and size as they were.
    if (pixels.empty()) return Result::fail;
    data = pixels.data();
    size = pixels.size();
    return Result::ok;
}

std::shared_ptr<SimulatedAudioPacket> SimulatedAudioPacket::make(int64_t frames, int channels, int bitDepth,
                                                                 int64_t time, int64_t timeScale) {
    auto packet = std::make_shared<SimulatedAudioPacket>();
    packet->frames = frames;
    packet->time = time;
    packet->timeScaleOfTime = timeScale;
    const int bytesPerSample = bitDepth / 8;
    packet->data.resize(size_t(frames * channels * bytesPerSample));
    for (int64_t n = 0; n < frames; ++n)
        for (int c = 0; c < channels; ++c) {
            // The value names its place: frame 2, channel 3 holds 35. With up to 16 channels no
            // two places share a value until the numbers outgrow the sample size.
            int32_t value = int32_t(n * 16 + c);
            // Copies the first bytes of the 32-bit value, which on a little-endian machine are its
            // low ones; the sample size must therefore not exceed four bytes.
            std::memcpy(&packet->data[size_t((n * channels + c) * bytesPerSample)], &value, size_t(bytesPerSample));
        }
    return packet;
}

Result SimulatedAudioPacket::bytes(const void*& bytes, size_t& size) const {
    // Pointer and size are set even for an empty packet, and the result tells the caller that
    // there is nothing to read.
    bytes = data.data();
    size = data.size();
    return data.empty() ? Result::fail : Result::ok;
}

Result SimulatedAudioPacket::packetTime(int64_t& t, int64_t timeScale) const {
    t = rescale(time, timeScaleOfTime, timeScale);
    return Result::ok;
}

namespace {

// The mode lookups an input and an output answer alike.
Result supportsMode(const std::vector<SimulatedMode>& modes, uint32_t mode, uint32_t pixelFormat, bool& supported) {
    // Two kinds of no are kept apart: an unknown mode fails, while a known mode without this pixel
    // format succeeds with supported left false.
    supported = false;
    for (const auto& m : modes)
        if (m.code == mode) {
            supported = m.pixelFormats.count(pixelFormat) != 0;
            return Result::ok;
        }
    return Result::fail;
}

std::shared_ptr<DisplayMode> findMode(const std::vector<SimulatedMode>& modes, uint32_t mode) {
    for (const auto& m : modes)
        if (m.code == mode) return std::make_shared<SimulatedDisplayMode>(m);
    // An unknown code gives null, on which changeFormat relies to skip its callback.
    return nullptr;
}

std::vector<std::shared_ptr<DisplayMode>> allModes(const std::vector<SimulatedMode>& modes) {
    std::vector<std::shared_ptr<DisplayMode>> list;
    for (const auto& m : modes) list.push_back(std::make_shared<SimulatedDisplayMode>(m));
    return list;
}

}  // namespace

// MARK: input

SimulatedInput::SimulatedInput() : thread_("com.torvanel.Velmorant.decklink.sim") {}

// No weak reference can be locked any more at this point, so deliveries that still wait return
// without touching the input.
SimulatedInput::~SimulatedInput() { thread_.drain(); }

SimulatedInput::State SimulatedInput::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::vector<std::string> SimulatedInput::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

// Takes no lock itself: its callers already hold mutex_, which guards the list.
void SimulatedInput::record(std::string call) { calls_.push_back(std::move(call)); }

std::shared_ptr<InputCallback> SimulatedInput::runningCallback() const {
    std::lock_guard lock(mutex_);
    // Returning a shared pointer keeps the callback alive through a call even if setCallback
    // replaces it meanwhile.
    return state_.streaming && !state_.paused ? callback_ : nullptr;
}

void SimulatedInput::deliver(std::shared_ptr<SimulatedFrame> frame, std::shared_ptr<SimulatedAudioPacket> audio) {
    // A callback may let go of the last owner of this input, which then ends on its own thread
    // while later pictures still wait there: each delivery holds the input only while it runs.
    thread_.async([weak = weak_from_this(), frame = std::move(frame), audio = std::move(audio)] {
        const std::shared_ptr<SimulatedInput> self = weak.lock();
        if (!self) return;
        // The state is checked when the delivery runs, not when it was queued, so pictures still
        // waiting at a stop or pause are dropped. The raw pointers are valid during the call
        // because the queued block owns both objects.
        if (auto callback = self->runningCallback()) callback->videoInputFrameArrived(frame.get(), audio.get());
    });
}

void SimulatedInput::changeFormat(uint32_t events, uint32_t code, uint32_t detectedFlags) {
    thread_.async([weak = weak_from_this(), events, code, detectedFlags] {
        const std::shared_ptr<SimulatedInput> self = weak.lock();
        if (!self) return;
        std::shared_ptr<InputCallback> callback;
        {
            std::lock_guard lock(self->mutex_);
            // Unlike pictures, a format change is told during a pause as well.
            if (self->state_.streaming) callback = self->callback_;
        }
        // The code is looked up among this input's own modes; one that is not there ends without a
        // callback. The local pointer keeps the mode alive during the call.
        auto mode = self->displayMode(code);
        if (callback && mode) callback->videoInputFormatChanged(events, mode.get(), detectedFlags);
    });
}

Result SimulatedInput::doesSupportVideoMode(uint32_t, uint32_t mode, uint32_t pixelFormat, uint32_t, uint32_t,
                                       bool& supported) {
    return supportsMode(modes, mode, pixelFormat, supported);
}

std::shared_ptr<DisplayMode> SimulatedInput::displayMode(uint32_t mode) { return findMode(modes, mode); }

std::vector<std::shared_ptr<DisplayMode>> SimulatedInput::displayModes() { return allModes(modes); }

Result SimulatedInput::enableVideoInput(uint32_t mode, uint32_t pixelFormat, uint32_t flags) {
    std::lock_guard lock(mutex_);
    record("enableVideoInput " + hex(mode) + " " + hex(pixelFormat) + " " + std::to_string(flags));
    Result result = Result::ok;
    // Prepared results are used up one per call, and with none left the call succeeds: a list with
    // a single failure makes the first call fail and the second succeed.
    if (!enableVideoResults.empty()) {
        result = enableVideoResults.front();
        enableVideoResults.pop_front();
    }
    // A failed call is on record but leaves the previous mode and format in place. The mode is not
    // compared with the input's list, so one the feed does not send can be enabled too.
    if (succeeded(result)) {
        state_.videoEnabled = true;
        state_.mode = mode;
        state_.pixelFormat = pixelFormat;
        state_.enableFlags = flags;
    }
    return result;
}

Result SimulatedInput::disableVideoInput() {
    std::lock_guard lock(mutex_);
    record("disableVideoInput");
    // Mode and pixel format stay in the state, and streaming is not ended here.
    state_.videoEnabled = false;
    return Result::ok;
}

Result SimulatedInput::enableAudioInput(uint32_t sampleRate, uint32_t sampleType, uint32_t channels) {
    std::lock_guard lock(mutex_);
    record("enableAudioInput " + std::to_string(sampleRate) + " " + std::to_string(sampleType) + " " +
           std::to_string(channels));
    // An empty set accepts any number of channels. A refused number is still recorded, and the
    // audio state stays as it was.
    if (!acceptedAudioChannels.empty() && !acceptedAudioChannels.count(channels)) return Result::fail;
    state_.audioEnabled = true;
    state_.audioChannels = channels;
    state_.audioSampleType = sampleType;
    return Result::ok;
}

Result SimulatedInput::disableAudioInput() {
    std::lock_guard lock(mutex_);
    record("disableAudioInput");
    state_.audioEnabled = false;
    return Result::ok;
}

Result SimulatedInput::startStreams() {
    std::lock_guard lock(mutex_);
    record("startStreams");
    // A prepared failure comes first, then the rule that video must be enabled before streams
    // start.
    if (!succeeded(startStreamsResult)) return startStreamsResult;
    if (!state_.videoEnabled) return Result::fail;
    state_.streaming = true;
    // Starting also ends a pause, as there is no separate call to resume.
    state_.paused = false;
    return Result::ok;
}

Result SimulatedInput::stopStreams() {
    std::lock_guard lock(mutex_);
    record("stopStreams");
    // Does not wait for a callback that is already running; deliveries that come after it find
    // streaming off and are dropped.
    state_.streaming = false;
    state_.paused = false;
    return Result::ok;
}

Result SimulatedInput::pauseStreams() {
    std::lock_guard lock(mutex_);
    record("pauseStreams");
    // Streaming stays true, which lets the feed tell a pause from a stop and keep its picture
    // count.
    state_.paused = true;
    return Result::ok;
}

Result SimulatedInput::flushStreams() {
    std::lock_guard lock(mutex_);
    // Only noted: deliveries already queued remain and are judged by the state at the time they
    // run.
    record("flushStreams");
    return Result::ok;
}

Result SimulatedInput::setCallback(std::shared_ptr<InputCallback> callback) {
    std::lock_guard lock(mutex_);
    // The note is made before the move, which leaves the parameter empty.
    record(callback ? "setCallback" : "setCallback none");
    callback_ = std::move(callback);
    state_.callbackRegistered = callback_ != nullptr;
    return Result::ok;
}

// MARK: device

class SimulatedDeckLink::Attrs final : public Attributes {
public:
    // Holding the device keeps its tables alive for as long as someone has the attributes.
    explicit Attrs(std::shared_ptr<SimulatedDeckLink> device) : device_(std::move(device)) {}
    Result getInt(uint32_t item, int64_t& value) const override {
        // Read without a lock, so the tables should be filled before the device is handed to other
        // threads. An item that is not listed fails and leaves value untouched.
        auto it = device_->ints.find(item);
        if (it == device_->ints.end()) return Result::fail;
        value = it->second;
        return Result::ok;
    }
    Result getFlag(uint32_t item, bool& value) const override {
        auto it = device_->flags.find(item);
        if (it == device_->flags.end()) return Result::fail;
        value = it->second;
        return Result::ok;
    }

private:
    std::shared_ptr<SimulatedDeckLink> device_;
};

class SimulatedDeckLink::Config final : public Configuration {
public:
    explicit Config(std::shared_ptr<SimulatedDeckLink> device) : device_(std::move(device)) {}
    Result getInt(uint32_t item, int64_t& value) const override {
        // All configurations of a device work on its one table under the device's mutex, so a
        // value set through one is seen by the others and by configured.
        std::lock_guard lock(device_->mutex_);
        auto it = device_->configValues.find(item);
        if (it == device_->configValues.end()) return Result::fail;
        value = it->second;
        return Result::ok;
    }
    Result setInt(uint32_t item, int64_t value) override {
        std::lock_guard lock(device_->mutex_);
        device_->configValues[item] = value;
        return Result::ok;
    }

private:
    std::shared_ptr<SimulatedDeckLink> device_;
};

std::shared_ptr<SimulatedDeckLink> SimulatedDeckLink::make(std::string name, int64_t persistentID,
                                                           std::vector<SimulatedMode> modes) {
    auto device = std::make_shared<SimulatedDeckLink>();
    device->name = name;
    device->model = "DeckLink Duo 2";
    // The answers to attribute queries; an item missing here counts as unsupported. Tests can
    // change the tables to describe another card.
    device->ints = {{attributePersistentID, persistentID},
                    {attributeVideoInputConnections, 1 | 2},
                    {attributeMaximumAudioChannels, 16},
                    {attributeDeviceInterface, interfacePCI}};
    device->flags = {{flagSupportsInputFormatDetection, true}};
    device->configValues = {{configVideoInputConnection, 1}};
    device->simulatedInput = std::make_shared<SimulatedInput>();
    device->simulatedInput->modes = std::move(modes);
    return device;
}

std::shared_ptr<Attributes> SimulatedDeckLink::attributes() {
    // A fresh object on every call. It needs the device to be owned by a shared_ptr, as make
    // arranges; clearing the flag imitates a card without this interface.
    return hasAttributes ? std::make_shared<Attrs>(shared_from_this()) : nullptr;
}

std::shared_ptr<Configuration> SimulatedDeckLink::configuration() {
    return hasConfiguration ? std::make_shared<Config>(shared_from_this()) : nullptr;
}

int64_t SimulatedDeckLink::configured(uint32_t item) const {
    std::lock_guard lock(mutex_);
    auto it = configValues.find(item);
    // -1 means that the item was never set.
    return it == configValues.end() ? -1 : it->second;
}

// MARK: discovery

class SimulatedDiscovery final : public Discovery {
public:
    // Keeps a plain reference, so the Api must outlive the discovery.
    explicit SimulatedDiscovery(SimulatedDeckLinkApi& api) : api_(api) {}
    Result installDeviceNotifications(std::shared_ptr<DeviceNotificationCallback> callback) override {
        std::vector<std::shared_ptr<DeckLink>> present;
        {
            // The callback is stored and the list copied under one lock, so a device plugged at
            // the same moment is either in the copy or announced by plug, neither missed nor told
            // twice.
            std::lock_guard lock(api_.mutex_);
            // There is one place for a callback, so a later installation replaces the earlier one.
            api_.callback_ = callback;
            present = api_.present_;
        }
        // Devices already present are announced on the caller's thread before the installation
        // returns.
        for (const auto& device : present) callback->deckLinkDeviceArrived(device);
        return Result::ok;
    }

private:
    SimulatedDeckLinkApi& api_;
};

std::shared_ptr<Discovery> SimulatedDeckLinkApi::createDiscovery() {
    if (!installed) return nullptr;
    return std::make_shared<SimulatedDiscovery>(*this);
}

void SimulatedDeckLinkApi::plug(const std::shared_ptr<DeckLink>& device) {
    std::shared_ptr<DeviceNotificationCallback> callback;
    {
        std::lock_guard lock(mutex_);
        // With no callback yet the device just joins the list, and a later installation announces
        // it.
        present_.push_back(device);
        callback = callback_;
    }
    if (callback) callback->deckLinkDeviceArrived(device);
}

void SimulatedDeckLinkApi::unplug(const std::shared_ptr<DeckLink>& device) {
    std::shared_ptr<DeviceNotificationCallback> callback;
    {
        std::lock_guard lock(mutex_);
        // The caller's reference keeps the device alive for the notice even if the list held the
        // last other one.
        std::erase(present_, device);
        callback = callback_;
    }
    if (callback) callback->deckLinkDeviceRemoved(device);
}

void SimulatedDeckLinkApi::announceAgain(const std::shared_ptr<DeckLink>& device) {
    std::shared_ptr<DeviceNotificationCallback> callback;
    {
        std::lock_guard lock(mutex_);
        callback = callback_;
    }
    // The list is left alone, so a listener hears of an arrival for a device it may already know.
    if (callback) callback->deckLinkDeviceArrived(device);
}

bool SimulatedDeckLinkApi::notificationsInstalled() const {
    std::lock_guard lock(mutex_);
    return callback_ != nullptr;
}

}  // namespace velmorant::decklink

namespace velmorant::decklink {

// MARK: output

SimulatedOutput::State SimulatedOutput::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

std::vector<std::string> SimulatedOutput::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<SimulatedOutput::ScheduledRecord> SimulatedOutput::scheduledFrames() const {
    std::lock_guard lock(mutex_);
    return scheduled_;
}

std::vector<SimulatedOutput::ScheduledAudio> SimulatedOutput::scheduledAudio() const {
    std::lock_guard lock(mutex_);
    return audio_;
}

size_t SimulatedOutput::queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void SimulatedOutput::record(std::string call) { calls_.push_back(std::move(call)); }

// Must be called with mutex_ held, as it reads the state. The pointer leads into modes and is
// valid while that list is unchanged; a code that is not in it gives null.
const SimulatedMode* SimulatedOutput::enabledMode() const {
    for (const auto& m : modes)
        if (m.code == state_.mode) return &m;
    return nullptr;
}

void SimulatedOutput::advance(int frames, CompletionResult result) {
    for (int i = 0; i < frames; ++i) {
        std::shared_ptr<OutputCallback> callback;
        ScheduledFrame shown;
        {
            std::lock_guard lock(mutex_);
            // Checked anew for every picture, because a callback may have stopped playback or
            // emptied the queue; fewer pictures than asked for may therefore be shown.
            if (!state_.playing || queue_.empty()) return;
            shown = std::move(queue_.front());
            queue_.pop_front();
            // One picture uses up its share of the buffered sound, rounded down: 800 sample frames
            // at 59.94. The count stops at zero when sound runs short.
            if (const SimulatedMode* mode = enabledMode(); mode && mode->timeScale > 0)
                bufferedAudio_ = std::max<int64_t>(0, bufferedAudio_ - 48000 * mode->frameDuration / mode->timeScale);
            callback = callback_;
        }
        // The hardware lets go of the picture once it has told of it.
        if (callback) callback->scheduledFrameCompleted(shown.frame.get(), result);
    }
}

Result SimulatedOutput::doesSupportVideoMode(uint32_t, uint32_t mode, uint32_t pixelFormat, uint32_t, uint32_t,
                                       bool& supported) {
    return supportsMode(modes, mode, pixelFormat, supported);
}

std::shared_ptr<DisplayMode> SimulatedOutput::displayMode(uint32_t mode) { return findMode(modes, mode); }

std::vector<std::shared_ptr<DisplayMode>> SimulatedOutput::displayModes() { return allModes(modes); }

Result SimulatedOutput::enableVideoOutput(uint32_t mode, uint32_t flags) {
    std::lock_guard lock(mutex_);
    record("enableVideoOutput " + hex(mode) + " " + std::to_string(flags));
    Result result = Result::ok;
    // Works as on the input: one prepared result per call, and a failure leaves the enabled mode
    // unchanged.
    if (!enableVideoResults.empty()) {
        result = enableVideoResults.front();
        enableVideoResults.pop_front();
    }
    if (succeeded(result)) {
        state_.videoEnabled = true;
        state_.mode = mode;
    }
    return result;
}

Result SimulatedOutput::disableVideoOutput() {
    std::lock_guard lock(mutex_);
    record("disableVideoOutput");
    state_.videoEnabled = false;
    return Result::ok;
}

Result SimulatedOutput::enableAudioOutput(uint32_t sampleRate, uint32_t sampleType, uint32_t channels,
                                          uint32_t streamType) {
    std::lock_guard lock(mutex_);
    record("enableAudioOutput " + std::to_string(sampleRate) + " " + std::to_string(sampleType) + " " +
           std::to_string(channels) + " " + std::to_string(streamType));
    if (!acceptedAudioChannels.empty() && !acceptedAudioChannels.count(channels)) return Result::fail;
    state_.audioEnabled = true;
    // Kept because scheduleAudioSamples needs it to know how many values make up one sample frame.
    state_.audioChannels = channels;
    return Result::ok;
}

Result SimulatedOutput::disableAudioOutput() {
    std::lock_guard lock(mutex_);
    record("disableAudioOutput");
    state_.audioEnabled = false;
    return Result::ok;
}

Result SimulatedOutput::beginAudioPreroll() {
    std::lock_guard lock(mutex_);
    record("beginAudioPreroll");
    // A mark for readers of the state; sound is accepted with or without it.
    state_.prerolling = true;
    return Result::ok;
}

Result SimulatedOutput::endAudioPreroll() {
    std::lock_guard lock(mutex_);
    record("endAudioPreroll");
    state_.prerolling = false;
    return Result::ok;
}

Result SimulatedOutput::scheduleVideoFrame(PixelBufferRef frame, int64_t displayTime, int64_t duration,
                                           int64_t timeScale) {
    std::lock_guard lock(mutex_);
    // This failure holds for every call until it is cleared, unlike the prepared results for
    // enabling, and the refused picture is not recorded.
    if (scheduleVideoFailure) return *scheduleVideoFailure;
    // Playback need not be running, so pictures can be queued ahead of the start.
    if (!state_.videoEnabled || !frame) return Result::fail;
    // The history keeps every accepted picture, while the queue holds those still to be shown, in
    // the order of the calls and not of their display times. The history comes first because the
    // next line moves the frame away.
    scheduled_.push_back({frame, frame->format(), displayTime, duration, timeScale});
    queue_.push_back({std::move(frame), displayTime, duration, timeScale});
    return Result::ok;
}

Result SimulatedOutput::scheduleAudioSamples(const void* samples, uint32_t sampleFrames, int64_t streamTime,
                                             int64_t timeScale, uint32_t& written) {
    std::lock_guard lock(mutex_);
    // Set before the checks, so a refused call reports nothing written.
    written = 0;
    if (!state_.audioEnabled || !samples) return Result::fail;
    // A limit imitates a driver that takes part of the sound: with a limit of 500, a call with 801
    // sample frames writes 500, and the record keeps both the samples taken and the 801 offered.
    written = audioWriteLimit ? std::min(*audioWriteLimit, sampleFrames) : sampleFrames;
    auto* begin = static_cast<const int32_t*>(samples);
    // Samples are interleaved 32-bit values, so 500 sample frames on 8 channels copy 4000 of them.
    audio_.push_back({std::vector<int32_t>(begin, begin + size_t(written) * state_.audioChannels), sampleFrames,
                      streamTime, timeScale});
    bufferedAudio_ += written;
    return Result::ok;
}

Result SimulatedOutput::bufferedVideoFrameCount(uint32_t& count) {
    std::lock_guard lock(mutex_);
    count = uint32_t(queue_.size());
    return Result::ok;
}

Result SimulatedOutput::bufferedAudioSampleFrameCount(uint32_t& count) {
    std::lock_guard lock(mutex_);
    count = uint32_t(bufferedAudio_);
    return Result::ok;
}

Result SimulatedOutput::startScheduledPlayback(int64_t startTime, int64_t timeScale, double) {
    std::lock_guard lock(mutex_);
    record("startScheduledPlayback " + std::to_string(startTime) + " " + std::to_string(timeScale));
    // A prepared failure is returned before the state changes, so playback stays as it was.
    if (!succeeded(startPlaybackResult)) return startPlaybackResult;
    state_.playing = true;
    state_.startTime = startTime;
    state_.startTimeScale = timeScale;
    return Result::ok;
}

Result SimulatedOutput::stopScheduledPlayback(int64_t, int64_t) {
    std::deque<ScheduledFrame> flushed;
    std::shared_ptr<OutputCallback> callback;
    {
        std::lock_guard lock(mutex_);
        record("stopScheduledPlayback");
        state_.playing = false;
        // Swapping empties the queue under the lock and lets the callbacks run without it; a
        // picture scheduled from a callback goes into the new queue.
        flushed.swap(queue_);
        bufferedAudio_ = 0;
        callback = callback_;
    }
    // Pictures never shown are completed as flushed, in queue order, and the notice that playback
    // has stopped comes after them, all before this call returns.
    for (const auto& f : flushed)
        if (callback) callback->scheduledFrameCompleted(f.frame.get(), CompletionResult::flushed);
    if (callback) callback->scheduledPlaybackHasStopped();
    return Result::ok;
}

Result SimulatedOutput::referenceStatus(uint32_t& status) {
    std::lock_guard lock(mutex_);
    status = referenceFlags;
    return referenceResult;
}

Result SimulatedOutput::setScheduledFrameCompletionCallback(std::shared_ptr<OutputCallback> callback) {
    std::lock_guard lock(mutex_);
    record(callback ? "setScheduledFrameCompletionCallback" : "setScheduledFrameCompletionCallback none");
    callback_ = std::move(callback);
    // Tested on the member, since the parameter has been moved from.
    state_.callbackRegistered = callback_ != nullptr;
    return Result::ok;
}

std::shared_ptr<SimulatedDeckLink> SimulatedDeckLink::makeOutput(std::string name, int64_t persistentID,
                                                                 std::vector<SimulatedMode> modes) {
    // Takes the common attributes from make and then turns the card into an output: the input is
    // dropped, its connections are set to 0 and the output side is filled in.
    auto device = make(std::move(name), persistentID, {});
    device->model = "DeckLink Mini Monitor";
    device->simulatedInput = nullptr;
    device->ints[attributeVideoInputConnections] = 0;
    device->ints[attributeVideoOutputConnections] = 1 | 2;
    device->ints[attributeMaximumAudioChannels] = 8;
    device->simulatedOutput = std::make_shared<SimulatedOutput>();
    device->simulatedOutput->modes = std::move(modes);
    return device;
}

std::vector<std::shared_ptr<DeckLink>> SimulatedDeckLinkApi::devices() {
    std::lock_guard lock(mutex_);
    // The list is hidden, not cleared, while the driver counts as not installed, so the same
    // devices are back when installed is set again.
    return installed ? present_ : std::vector<std::shared_ptr<DeckLink>>{};
}

}  // namespace velmorant::decklink
