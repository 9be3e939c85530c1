/*
 * Turns clock time into numbered frame slots and fills each one with a picture and its share of
 * sound. A start builds the run (format, pool, pattern or file, converters) on the caller's
 * thread, then a repeating timer puts ticks on the serial queue. A tick works out which slot is
 * due, and emitFrame fills a pool buffer and hands it to the delegate, followed by the sound. The
 * run's fields have no lock, so a start must first end the previous run and drain the queue before
 * it touches them. What other threads may read sits behind stateMutex_ or in atomics.
 */
#include "capture/MockCaptureDevice.h"

#include <chrono>
#include <cstring>

#include <fmt/format.h>

#include "capture/CaptureError.h"
#include "capture/ColorMatrix.h"
#include "capture/TimeFormatter.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace {

// Marks a pool buffer that already holds this device's pattern, so a recycled one only needs
// its changing rows restored.
constexpr uint64_t patternDrawnTag = 0x6d6f636b'70617474;  // "mockpatt"
// Larger pictures are refused at start instead of failing an allocation on every tick.
constexpr int64_t maxDimension = 16384;

// The two patterns need different persistent IDs to be told apart in one list. A variant other
// than 2 counts as the first pattern, and a file device ignores the variant here.
CaptureDeviceInfo makeInfo(const MockCaptureDevice::Source& source, int variant) {
    CaptureDeviceInfo info;
    info.id.manufacturer = CaptureManufacturer::mock;
    info.busName = "Software";
    info.inputs = {CaptureConnection::virtual_};
    info.maxAudioChannels = 16;
    if (source.kind == MockCaptureDevice::Source::Kind::sampleFile) {
        info.id.persistentID = "sample-file";
        info.name = "Sample Video File";
        info.modelName = "Looped Video File";
        info.supportsFormatDetection = true;
    } else {
        info.id.persistentID = variant == 2 ? "test-pattern-2" : "test-pattern";
        info.name = variant == 2 ? "Test Pattern 2" : "Test Pattern Generator";
        info.modelName = "Signal Generator";
        info.supportsFormatDetection = false;
    }
    return info;
}

std::vector<CaptureFormat> patternFormats() {
    std::vector<CaptureFormat> formats = CaptureFormat::commonFormats();
    // Walks a list of its own instead of `formats`, because push_back may reallocate the vector it
    // appends to.
    for (const auto& f : CaptureFormat::commonFormats()) {
        if (f.height != 1080) continue;
        CaptureFormat tenBit = f;
        tenBit.pixelFormat = CapturePixelFormat::yuv422_10bit;
        formats.push_back(tenBit);
    }
    return formats;
}

// Whatever is not argb maps to BGRA, so the caller must already know that the layout is one of the
// two, as start does before it makes a converter.
AVPixelFormat rgbLayoutOf(PixelFormat format) {
    return format == PixelFormat::argb ? AV_PIX_FMT_ARGB : AV_PIX_FMT_BGRA;
}

}  // namespace

// source_ is declared before info_, so makeInfo reads the member already filled; the parameter has
// been moved from by then.
MockCaptureDevice::MockCaptureDevice(Source source, CaptureFormat defaultFormat, int variant, HostClock& clock)
    : source_(std::move(source)),
      variant_(variant),
      info_(makeInfo(source_, variant)),
      clock_(clock),
      defaultFormat_(std::move(defaultFormat)),
      sessionStartDate_(std::chrono::system_clock::now()),
      queue_(queueLabel, SerialQueue::Priority::userInteractive, clock) {}

// Ticks reach the device through a bare `this`, so the run has to end while all members still
// exist. Like start, this must not happen on the device's own queue.
MockCaptureDevice::~MockCaptureDevice() { stop(); }

std::optional<CaptureFormat> MockCaptureDevice::activeFormat() const {
    std::lock_guard g(stateMutex_);
    return activeFormat_;
}

SignalStatus MockCaptureDevice::signalStatus() const {
    std::lock_guard g(stateMutex_);
    return signalStatus_;
}

CaptureFormat MockCaptureDevice::defaultFormat() const {
    std::lock_guard g(stateMutex_);
    return defaultFormat_;
}

void MockCaptureDevice::setDefaultFormat(const CaptureFormat& format) {
    std::lock_guard g(stateMutex_);
    defaultFormat_ = format;
}

// Opens the file through a temporary source on each call, so the reading position of a running
// file_ is not disturbed.
std::vector<CaptureFormat> MockCaptureDevice::supportedFormats(CaptureConnection) const {
    if (source_.kind == Source::Kind::sampleFile) {
        try {
            SampleFileSource file(source_.url);
            return {file.format()};
        } catch (const std::exception&) {
            // An unreadable file offers what the pattern offers.
        }
    }
    return patternFormats();
}

// The failures reported as CaptureError all come before isCapturing_ is set, so such a throw
// leaves the device stopped, with the previous run already ended. lifecycleMutex_ is held to the
// end, also during signalDidChange, so a receiver must not call start or stop from that callback.
void MockCaptureDevice::start(const CaptureConfiguration& configuration) {
    std::lock_guard lifecycle(lifecycleMutex_);
    stopRunning();

    CaptureFormat format;
    if (source_.kind == Source::Kind::testPattern) {
        format = configuration.format;
        file_.reset();
        // A negative channel count becomes 0, which emitFrame takes as a run without sound.
        audioFormat_ = AudioFormat{48000, std::max<int64_t>(configuration.audioChannels, 0), configuration.audioBitDepth};
    } else {
        auto file = std::make_unique<SampleFileSource>(source_.url);  // its CaptureError goes to the caller
        format = file->format();
        // A file without sound gets 0 channels, so its run delivers pictures only.
        audioFormat_ = file->audioFormat().value_or(AudioFormat{48000, 0, 32});
        file_ = std::move(file);
        generator_.reset();
        tone_.reset();
    }

    const auto poolFailure = [&] {
        return CaptureError::startFailed("Could not allocate frame pool for " + format.description());
    };
    if (format.width <= 0 || format.height <= 0 || format.width > maxDimension || format.height > maxDimension)
        throw poolFailure();
    try {
        // Built inside the try so that running out of memory here also reaches the caller as
        // startFailed.
        if (source_.kind == Source::Kind::testPattern) {
            generator_ = std::make_unique<TestPatternGenerator>(format, variant_ == 2);
            tone_ = std::make_unique<ToneGenerator>(audioFormat_);
        }
        const PixelFormat layout = pixelBufferFormat(format.pixelFormat);
        pool_ = PixelBufferPool::create(layout, int(format.width), int(format.height), allocationThreshold);
        // Taking one buffer now makes a failing allocation an error of the start rather than a
        // lost picture on the first tick.
        if (!pool_ || !pool_->acquire(allocationThreshold)) throw poolFailure();  // the first buffer stays in the pool
        // Converters of an earlier run are tied to its size and layout, so they go even when this
        // run needs none.
        rgbConverter_.reset();
        for (auto& band : bandConverters_) band.reset();
        if (generator_ && (layout == PixelFormat::bgra || layout == PixelFormat::argb)) {
            // One converter for a whole picture and one for each band of changing rows: the rows
            // of a 4:2:2 picture convert independently, so a band converts as a picture of its own.
            const auto converter = [&](int rows) {
                ffmpeg::Sws made(sws_getContext(int(format.width), rows, AV_PIX_FMT_UYVY422, int(format.width), rows,
                                                rgbLayoutOf(layout), SWS_BILINEAR, nullptr, nullptr, nullptr));
                if (!made) throw poolFailure();
                const int* matrix = sws_getCoefficients(swsColorspace(format.colorspace));
                // Limited-range YUV in, full-range RGB out, with the same matrix on both sides.
                // Brightness 0 and 1 << 16 (1.0 in 16.16 fixed point) for contrast and saturation
                // leave the picture unadjusted.
                sws_setColorspaceDetails(made.get(), matrix, 0, matrix, 1, 0, 1 << 16, 1 << 16);
                return made;
            };
            rgbConverter_ = converter(int(format.height));
            const auto bands = generator_->changingRows();
            for (size_t i = 0; i < bands.size(); ++i)
                if (bands[i].second > bands[i].first) bandConverters_[i] = converter(bands[i].second - bands[i].first);
        }
    } catch (const std::bad_alloc&) {
        pool_.reset();
        throw poolFailure();
    } catch (const CaptureError&) {
        pool_.reset();
        throw;
    }

    {
        std::lock_guard g(stateMutex_);
        activeFormat_ = format;
        signalStatus_ = SignalStatus::locked(format);
    }
    // From here to the timer's start no tick can run, so the run's fields are set without a lock.
    runFormat_ = format;
    runLabel_ = fmt::format("{} {}", variant_ == 2 ? "CAM 2" : "TEST SOURCE", format.standardName());
    frameCount_ = 0;
    audioRemainder_ = 0;
    sessionStartDate_ = std::chrono::system_clock::now();
    isCapturing_ = true;
    AppLog::shared().notice(LogCategory::capture,
                            [&] { return fmt::format("Mock start: {} {}", info_.name, format.description()); });
    if (auto receiver = delegate()) receiver->signalDidChange(*this, SignalStatus::locked(format));

    // No leeway: a tick woken before its deadline would find its frame not yet due and leave
    // it to the next tick.
    timer_ = std::make_unique<RepeatingTimer>(
        std::string(queueLabel) + ".timer", format.frameRate.duration, format.frameRate.timescale, 0,
        [this](uint64_t) { tick(); }, clock_, &queue_);
    // The anchor must be set before the first tick is queued, since each tick measures its due
    // frame from it.
    startHostTime_ = clock_.now();
    queue_.async([this] { tick(); });  // the first frame is due at once
    timer_->start();
}

void MockCaptureDevice::stop() {
    std::lock_guard lifecycle(lifecycleMutex_);
    stopRunning();
}

// Expects lifecycleMutex_ to be held. The order matters: the flag goes down first so that ticks
// still queued return at once, then the timer stops adding new ones, and the empty sync waits for
// what is already on the queue. After that the run's fields can be replaced.
void MockCaptureDevice::stopRunning() {
    if (!isCapturing_) return;
    isCapturing_ = false;
    if (timer_) timer_->stop();
    timer_.reset();
    queue_.sync([] {});  // a tick in progress finishes first
    {
        std::lock_guard g(stateMutex_);
        signalStatus_ = SignalStatus::unknown();
    }
    AppLog::shared().notice(LogCategory::capture, [&] { return fmt::format("Mock stop: {}", info_.name); });
}

void MockCaptureDevice::tick() {
    if (!isCapturing_ || !pool_) return;
    const int64_t now = clock_.now();
    const FrameRate& rate = runFormat_.frameRate;
    const int64_t elapsed = now - startHostTime_;
    // Whole frame periods since the start, truncated.
    const int64_t due = elapsed < 0 ? -1
                                    : int64_t(__int128(elapsed) * rate.timescale /
                                              (__int128(rate.duration) * 1'000'000'000));
    // With frame 3 next and frame 5 due, this tick sends 3 and 4 and leaves 5 to the next tick. A
    // tick that finds nothing due sends nothing.
    for (int emitted = 0; emitted < 2 && frameCount_.load() <= due; ++emitted) emitFrame(now);
}

// Uses up one slot whether or not a buffer is free. Stream time comes from the index and host time
// from the tick, so two frames sent by one tick share a host time but keep stream times one period
// apart.
void MockCaptureDevice::emitFrame(int64_t hostNanos) {
    const int64_t index = frameCount_.fetch_add(1);
    const FrameRate& rate = runFormat_.frameRate;
    const MediaTime streamTime = rate.time(index);
    const MediaTime hostTime = HostTime::toMediaTime(hostNanos);
    const double mediaTime = streamTime.seconds();
    if (auto buffer = pool_->acquire(allocationThreshold)) {
        std::string timecode = TimeFormatter::timecode(index, rate);
        if (file_) fillFromFile(*buffer);
        else fillPattern(*buffer, index, timecode);

        CaptureFrame frame;
        frame.pixelBuffer = std::move(buffer);
        frame.format = runFormat_;
        frame.streamTime = streamTime;
        frame.duration = rate.frameDurationTime();
        frame.hostTime = hostTime;
        frame.hasValidSignal = true;
        frame.timecode = std::move(timecode);
        frame.mediaTime = mediaTime;
        if (auto receiver = delegate()) receiver->didReceiveFrame(*this, frame);
    } else {
        // Every picture is still held downstream: this one is lost (its index stays used, so
        // the recording lists it missing), and the file moves on past it all the same.
        if (file_) file_->nextPixelBuffer();
        if (auto receiver = delegate()) receiver->didLoseFrames(*this, 1);
    }

    if (audioFormat_.channelCount <= 0) return;
    // At 30000/1001 and 48000 Hz, 48048000 / 30000 gives 1601 sample frames with 18000 left over;
    // the next frame then gets 1602 with 6000 left. Rounding each frame on its own would let the
    // sound drift from the pictures.
    const int64_t scaled = int64_t(rate.duration) * audioFormat_.sampleRate + audioRemainder_;
    const int64_t sampleFrames = scaled / rate.timescale;
    audioRemainder_ = scaled % rate.timescale;
    std::optional<std::vector<uint8_t>> bytes;
    if (file_) bytes = file_->nextAudio(sampleFrames);
    else if (tone_) bytes = tone_->generate(sampleFrames);
    if (!bytes) return;
    CaptureAudioPacket packet;
    packet.data = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
    packet.frameCount = sampleFrames;
    packet.format = audioFormat_;
    packet.streamTime = streamTime;
    packet.hostTime = hostTime;
    packet.mediaTime = mediaTime;
    if (auto receiver = delegate()) receiver->didReceiveAudio(*this, packet);
}

void MockCaptureDevice::fillFromFile(PixelBuffer& buffer) {
    auto picture = file_->nextPixelBuffer();
    if (!picture || picture->format() != buffer.format()) return;  // the buffer goes out as it is
    const int rows = std::min(picture->height(), buffer.height());
    // Equal strides allow one copy of all rows, padding included.
    if (picture->stride() == buffer.stride()) {
        std::memcpy(buffer.data(), picture->data(), buffer.stride() * size_t(rows));
        return;
    }
    // Different strides need a copy row by row, limited to the shorter row so that neither buffer
    // is overrun.
    const size_t length = std::min(picture->rowBytes(), buffer.rowBytes());
    for (int y = 0; y < rows; ++y)
        std::memcpy(buffer.data() + buffer.stride() * size_t(y), picture->data() + picture->stride() * size_t(y), length);
}

void MockCaptureDevice::fillPattern(PixelBuffer& buffer, int64_t index, const std::string& timecode) {
    if (!generator_) return;
    const FrameRate& rate = runFormat_.frameRate;
    // Counted from the frame index, not the clock, so a late tick does not show in the picture's
    // time. Multiplying before dividing keeps rounding from adding up: frame 3 at 30000/1001 is
    // exactly 100100000 ns, while three truncated periods would give 100099998.
    const auto offset = std::chrono::nanoseconds(int64_t(__int128(index) * rate.duration * 1'000'000'000 / rate.timescale));
    const std::string clock =
        TimeFormatter::clockWithTenths(sessionStartDate_ + std::chrono::duration_cast<Date::duration>(offset));
    const int h = generator_->height();
    // A recycled buffer already holds this run's picture: only the rows a frame changes are
    // drawn (in place) or converted (from the generator's picture); a new one gets them all.
    const bool recycled = buffer.tag() == patternDrawnTag;
    buffer.setTag(patternDrawnTag);
    const size_t srcRow = generator_->rowBytes();
    switch (buffer.format()) {
        case PixelFormat::v210:
            generator_->drawV210(buffer.data(), buffer.stride(), index, timecode, clock, runLabel_, recycled);
            return;
        case PixelFormat::bgra:
        case PixelFormat::argb: {
            if (!rgbConverter_) return;
            const uint8_t* picture = generator_->drawIntoScratch(index, timecode, clock, runLabel_).data();
            const auto convert = [&](SwsContext* converter, int begin, int rows) {
                // Both pointers move to the band's first row, while sws_scale is told the slice
                // begins at 0, because each converter knows its band as a whole picture.
                const uint8_t* src[4] = {picture + srcRow * size_t(begin), nullptr, nullptr, nullptr};
                const int srcStride[4] = {int(srcRow), 0, 0, 0};
                uint8_t* dst[4] = {buffer.data() + buffer.stride() * size_t(begin), nullptr, nullptr, nullptr};
                const int dstStride[4] = {int(buffer.stride()), 0, 0, 0};
                sws_scale(converter, src, srcStride, 0, rows, dst, dstStride);
            };
            if (!recycled) {
                convert(rgbConverter_.get(), 0, h);
                return;
            }
            const auto bands = generator_->changingRows();
            // An empty band has no converter and is skipped.
            for (size_t i = 0; i < bands.size(); ++i)
                if (bandConverters_[i]) convert(bandConverters_[i].get(), bands[i].first, bands[i].second - bands[i].first);
            return;
        }
        case PixelFormat::uyvy422:
            generator_->draw(buffer.data(), buffer.stride(), index, timecode, clock, runLabel_, recycled);
            return;
        default: return;
    }
}

}  // namespace velmorant
