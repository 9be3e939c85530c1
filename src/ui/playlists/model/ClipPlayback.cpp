#include "ui/playlists/model/ClipPlayback.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <span>
#include <vector>

#include "base/MediaFilePlayer.h"
#include "base/SerialQueue.h"
#include "base/StereoResampler.h"
#include "capture/VideoFrameStore.h"
#include "media/StereoDownmix.h"
#include "program/StereoSampleRing.h"
#include "replay/AudioOutput.h"

namespace velmorant {

namespace {

constexpr int64_t tickNanos = 1'000'000'000 / 120;

/// The movie's sound between the player's queue, which decodes it, and the output's thread,
/// which pulls it. The output never waits: when the queue holds the lock, it plays silence.
class PreviewSound {
public:
    /// The decoded sound's rate and layout, before its first buffer (on the queue).
    void prepare(double sampleRate, const AVChannelLayout& layout) {
        std::lock_guard lock(mutex_);
        mix_ = StereoDownmix::make(layout);
        resampler_.reset();
        if (sampleRate > 0 && sampleRate != StereoResampler::outputRate)
            resampler_.emplace(sampleRate / StereoResampler::outputRate);
        ring_.clear();
    }
    /// One decoded buffer (on the queue).
    void add(const float* const* planes, int channels, int frames) {
        std::vector<float> stereo;
        {
            std::lock_guard lock(mutex_);
            stereo = StereoDownmix::interleaved(planes, channels, frames, mix_ ? &*mix_ : nullptr);
            if (resampler_) stereo = resampler_->process(stereo);
            const int64_t room = ring_.capacity() - ring_.size();
            const size_t keep = std::min(stereo.size(), size_t(std::max<int64_t>(room, 0) * 2));
            ring_.append(std::span<const float>(stereo.data(), keep));
        }
    }
    /// Drops what is queued (a pause or a seek).
    void clear() {
        std::lock_guard lock(mutex_);
        ring_.clear();
    }
    /// The output's pull: queued sound, silence for the rest.
    void render(float* out, int64_t frames) {
        int64_t copied = 0;
        if (std::unique_lock lock(mutex_, std::try_to_lock); lock.owns_lock()) {
            copied = ring_.copyFront(std::span<float>(out, size_t(frames * 2)));
            ring_.dropFront(copied);
        }
        std::fill(out + copied * 2, out + frames * 2, 0.0f);
    }

private:
    std::mutex mutex_;
    std::optional<StereoDownmix> mix_;
    std::optional<StereoResampler> resampler_;
    StereoSampleRing ring_{48000};  // one second
};

class FilePlayback final : public ClipPlayback {
public:
    FilePlayback(const QString& file, ClipAudioOutputFactory makeOutput)
        : file_(file), makeOutput_(std::move(makeOutput)), queue_("com.torvanel.Velmorant.clip-preview") {
        // Opening reads the file's header; the main thread does not wait for it.
        queue_.async([this] { open(); });
    }
    ~FilePlayback() override {
        *stopped_ = true;
        if (output_) output_->stop();
        queue_.sync([this] { player_.reset(); });
    }

    const QString& file() const override { return file_; }

    void play() override {
        startSound();
        queue_.async([this] {
            if (!player_ || player_->status() != MediaFilePlayer::Status::readyToPlay) return;
            if (atEnd_) {
                player_->seek(0);
                atEnd_ = false;
            }
            player_->play();
            setPlaying(true);
            scheduleTick(++tickGeneration_);
        });
    }

    void pause() override {
        queue_.async([this] {
            ++tickGeneration_;
            if (player_) player_->pause();
            sound_->clear();
            setPlaying(false);
        });
    }

    void seek(double seconds) override {
        queue_.async([this, seconds] {
            if (!player_ || player_->status() != MediaFilePlayer::Status::readyToPlay) return;
            const double to = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, player_->duration());
            atEnd_ = false;
            sound_->clear();
            if (!player_->seek(to)) return;
            showDue(to);
        });
    }

    State state() const override {
        std::lock_guard lock(mutex_);
        return state_;
    }

    VideoFrameStore& store() override { return store_; }

private:
    // The output is made and started on the main thread, the first time the movie plays.
    void startSound() {
        if (output_ || !makeOutput_) return;
        output_ = makeOutput_();
        if (!output_) return;
        output_->setRender([sound = sound_](float* out, int64_t frames) { sound->render(out, frames); });
        output_->setConfigurationChangeHandler([] {});
        if (output_->start()) output_.reset();  // no device: the preview stays silent
    }

    void open() {
        auto sound = sound_;
        player_ = std::make_unique<MediaFilePlayer>(
            std::filesystem::path(file_.toStdString()),
            [sound](double rate, const AVChannelLayout& layout) { sound->prepare(rate, layout); },
            [sound](const float* const* planes, int channels, int frames) { sound->add(planes, channels, frames); });
        if (player_->status() != MediaFilePlayer::Status::readyToPlay || !player_->hasVideo()) {
            player_.reset();
            setError();
            return;
        }
        {
            std::lock_guard lock(mutex_);
            state_.duration = player_->duration();
        }
        // The first picture, paused. A file with none to show (cut short) cannot be previewed.
        if (!player_->seek(0) || !showDue(0)) {
            player_.reset();
            setError();
        }
    }

    void setError() {
        std::lock_guard lock(mutex_);
        state_.error = QStringLiteral("Cannot open this movie.");
        state_.playing = false;
    }

    // Takes the picture due at `seconds` into the store; whether there was one.
    bool showDue(double seconds) {
        auto picture = player_->advance(seconds);
        const bool shown = picture && picture->buffer;
        if (shown) {
            DisplayFrame frame;
            frame.pixelBuffer = picture->buffer;
            frame.format.width = picture->buffer->width();
            frame.format.height = picture->buffer->height();
            frame.format.pixelFormat = CapturePixelFormat::bgra8;
            store_.publish(std::move(frame));
        }
        std::lock_guard lock(mutex_);
        state_.seconds = seconds;
        return shown;
    }

    void scheduleTick(uint64_t generation) {
        auto stopped = stopped_;
        queue_.asyncAfter(tickNanos, [this, stopped, generation] {
            if (*stopped || generation != tickGeneration_) return;
            tick(generation);
        });
    }

    void tick(uint64_t generation) {
        if (!player_) return;
        const double now = player_->itemTime();
        showDue(now);
        if (player_->takeEnded()) {
            atEnd_ = true;
            setPlaying(false);
            return;
        }
        scheduleTick(generation);
    }

    void setPlaying(bool playing) {
        std::lock_guard lock(mutex_);
        state_.playing = playing;
    }

    const QString file_;
    const ClipAudioOutputFactory makeOutput_;
    std::shared_ptr<PreviewSound> sound_ = std::make_shared<PreviewSound>();
    std::unique_ptr<AudioOutput> output_;  // main thread
    VideoFrameStore store_;
    mutable std::mutex mutex_;
    State state_;
    // Touched on the queue only.
    std::unique_ptr<MediaFilePlayer> player_;
    uint64_t tickGeneration_ = 0;
    bool atEnd_ = false;
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
    SerialQueue queue_;
};

}  // namespace

std::unique_ptr<ClipPlayback> makeFilePlayback(const QString& file, ClipAudioOutputFactory makeOutput) {
    return std::make_unique<FilePlayback>(file, std::move(makeOutput));
}

}  // namespace velmorant
