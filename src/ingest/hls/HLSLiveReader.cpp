#include "ingest/hls/HLSLiveReader.h"

#include <algorithm>
#include <cmath>

#include "base/Cancellation.h"
#include "base/HTTPClient.h"
#include "base/ThreadPriority.h"
#include "base/Utf8.h"
#include "ingest/ts/PTSFrameRate.h"
#include "ingest/ts/PackedAudio.h"

namespace velmorant {

namespace {

constexpr int64_t ptsClock = 90000;
constexpr const char* workLabel = "com.torvanel.Velmorant.hls.demux";
constexpr const char* clockLabel = "com.torvanel.Velmorant.hls.clock";
/// Sound is handed out in chunks of 20 ms: 960 stereo frames.
constexpr size_t chunkFloats = 1920;
/// Separate sound gets this long to arrive before playout starts without it.
constexpr double audioGraceSeconds = 3;
/// How far ahead of its presentation an access unit may have to be decoded (B-frames).
constexpr int64_t reorderReach = ptsClock / 2;

}  // namespace

FrameRate HLSLiveReader::frameRate(std::span<const int64_t> pts) { return ptsFrameRate(pts); }

int64_t HLSLiveReader::startSequence(const HLSMediaPlaylist& playlist, std::optional<int64_t> start,
                                     std::optional<std::chrono::system_clock::time_point> date) {
    const auto& segments = playlist.segments;
    if (start && std::any_of(segments.begin(), segments.end(), [&](const auto& s) { return s.sequence == *start; }))
        return *start;
    if (date)
        for (const auto& s : segments)
            if (s.date && *s.date <= *date &&
                *s.date + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                              std::chrono::duration<double>(s.duration)) >
                    *date)
                return s.sequence;
    if (playlist.ended || segments.empty()) return playlist.mediaSequence;
    const int64_t last = segments.back().sequence;
    return std::max(playlist.mediaSequence, last > INT64_MIN + 2 ? last - 2 : last);
}

std::shared_ptr<HLSLiveReader> HLSLiveReader::create(std::string videoURL, std::optional<std::string> audioURL,
                                                     HostClock& clock, Options options) {
    auto* reader = new HLSLiveReader(std::move(videoURL), std::move(audioURL), clock, options);
    // Never destroyed on a thread of its own (its queues, its loops): the last reference may be
    // let go there by a tick or a listener.
    return std::shared_ptr<HLSLiveReader>(reader, [](HLSLiveReader* r) {
        const auto self = std::this_thread::get_id();
        if (r->work_.isCurrent() || r->clock_.isCurrent() || r->runner_.get_id() == self ||
            r->audioThread_.load() == self)
            std::thread([r] { delete r; }).detach();
        else
            delete r;
    });
}

HLSLiveReader::HLSLiveReader(std::string videoURL, std::optional<std::string> audioURL, HostClock& clock,
                             Options options)
    : videoURL_(std::move(videoURL)),
      audioURL_(std::move(audioURL)),
      clockSource_(clock),
      options_(options),
      work_(workLabel, SerialQueue::Priority::utility, clock),
      clock_(clockLabel, SerialQueue::Priority::userInteractive, clock) {}

HLSLiveReader::~HLSLiveReader() { shutdown(); }

void HLSLiveReader::start() {
    if (started_.exchange(true)) return;
    std::weak_ptr<HLSLiveReader> weak = weak_from_this();
    timer_ = std::make_unique<RepeatingTimer>(
        clockLabel, 1, 240, 1'000'000,
        [weak](uint64_t) {
            if (auto reader = weak.lock()) reader->tick(reader->clockSource_.now());
        },
        clockSource_, &clock_);
    timer_->start();
    runner_ = std::thread([this] { run(); });
}

void HLSLiveReader::stop() {
    {
        std::lock_guard lock(lock_);
        stopped_ = true;
        pictures_.clear();
        sounds_.clear();
    }
    session_.request_stop();
    {
        std::lock_guard lock(sleepMutex_);
    }
    sleepWake_.notify_all();
    if (timer_) timer_->stop();
}

void HLSLiveReader::shutdown() {
    stop();
    if (runner_.joinable()) {
        if (runner_.get_id() == std::this_thread::get_id())
            runner_.detach();
        else
            runner_.join();
    }
    if (!work_.isCurrent()) work_.drain();
    if (!clock_.isCurrent()) clock_.drain();
    video_.disconnectAll();
    audio_.disconnectAll();
    events_.disconnectAll();
}

bool HLSLiveReader::isStopped() {
    std::lock_guard lock(lock_);
    return stopped_;
}

void HLSLiveReader::report(const Event& event) {
    if (isStopped()) return;
    events_.emit(event);
}

bool HLSLiveReader::sleep(double seconds) {
    std::unique_lock lock(sleepMutex_);
    const int64_t deadline = clockSource_.now() + HostTime::fromSeconds(seconds);
    while (!session_.stop_requested() && clockSource_.now() < deadline)
        clockSource_.waitUntil(lock, sleepWake_, deadline);
    lock.unlock();
    return !session_.stop_requested() && !isStopped();
}

HLSLiveReader::Fetch HLSLiveReader::fetch(const std::string& url, size_t maxBytes) {
    const auto stop = session_.get_token();
    HTTPOptions options;
    options.stop = stop;
    options.timeoutSeconds = options_.requestTimeoutSeconds;
    options.stallSeconds = options_.requestTimeoutSeconds;
    options.connectTimeoutSeconds = long(std::ceil(options_.requestTimeoutSeconds));
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (stop.stop_requested()) return {};
        HTTPBody answer;
        try {
            answer = HTTPClient::fetch(url, maxBytes, options);
        } catch (const HTTPError&) {
            continue;  // a transport error: one more attempt
        } catch (const OperatorError&) {
            return {};
        }
        if (answer.status >= 200 && answer.status <= 299) return {Fetch::Kind::data, std::move(answer.body)};
        if (answer.status >= 500) continue;
        return {Fetch::Kind::missing, {}};
    }
    return {};
}

std::optional<HLSMediaPlaylist> HLSLiveReader::playlist(const std::string& url) {
    const auto answer = fetch(url, options_.maxPlaylistBytes);
    if (answer.kind != Fetch::Kind::data || !isValidUTF8(answer.body)) return std::nullopt;
    // Relative URIs resolve against the URL asked for, not the one of a redirect.
    return HLSMediaPlaylist::parse(answer.body, url);
}

void HLSLiveReader::run() {
    // The sound reader started below inherits this priority.
    ThreadPriority::applyToCurrentThread(ThreadPriority::Class::userInteractive);
    const auto initial = playlist(videoURL_);
    if (!initial) {
        report(Event::restart("its playlist could not be read", true));
        return;
    }
    if (initial->malformed) {
        report(Event::restart("its playlist is malformed (" + *initial->malformed + ")", true));
        return;
    }
    if (initial->usesFragmentedMP4) {
        report(Event::unsupported("fragmented MP4 segments"));
        return;
    }
    if (initial->encrypted) {
        report(Event::unsupported("encrypted segments"));
        return;
    }
    const int64_t start = startSequence(*initial);
    std::optional<std::chrono::system_clock::time_point> date;
    for (const auto& s : initial->segments)
        if (s.sequence == start) date = s.date;
    std::thread audio;
    if (audioURL_) {
        audio = std::thread([this, start, date] {
            audioThread_ = std::this_thread::get_id();
            follow(*audioURL_, true, std::nullopt, start, date);
        });
    }
    follow(videoURL_, false, initial, start, date);
    if (audio.joinable()) audio.join();
}

void HLSLiveReader::follow(const std::string& url, bool isAudio, std::optional<HLSMediaPlaylist> initial,
                           int64_t start, std::optional<std::chrono::system_clock::time_point> date) {
    std::optional<int64_t> next;
    bool processed = false, lastFailed = false;
    int failedLoads = 0;
    HLSMediaPlaylist list;
    bool loaded = false;
    if (initial) {
        list = std::move(*initial);
        loaded = true;
    }
    while (!isStopped()) {
        if (!loaded) {
            if (auto fresh = playlist(url)) {
                list = std::move(*fresh);
            } else {
                if (failedLoads >= 3) {
                    report(Event::restart("its playlist stopped answering", true));
                    return;
                }
                if (!sleep(1)) return;
                ++failedLoads;
                continue;
            }
        }
        loaded = false;
        if (list.malformed) {
            report(Event::restart("its playlist is malformed (" + *list.malformed + ")", true));
            return;
        }
        if (list.encrypted) {
            report(Event::unsupported("encrypted segments"));
            return;
        }
        if (list.usesFragmentedMP4) {
            report(Event::unsupported("fragmented MP4 segments"));
            return;
        }
        if (!next) next = startSequence(list, start, date);
        if (!list.segments.empty() && *next < list.segments.front().sequence) {
            report(Event::restart("it fell behind the live stream", true));
            return;
        }
        for (const auto& segment : list.segments) {
            if (segment.sequence < *next) continue;
            if (isStopped()) return;
            if (processed && segment.discontinuity) {
                report(Event::restart("its timestamps restart", false));
                return;
            }
            if (!waitForRoom(isAudio, list.targetDuration)) return;
            auto answer = fetch(segment.url, options_.maxSegmentBytes);
            if (answer.kind == Fetch::Kind::missing) {
                report(Event::restart("a segment is missing", true));
                return;
            }
            if (answer.kind == Fetch::Kind::failed) {
                if (isStopped()) return;
                if (lastFailed) {
                    report(Event::restart("segments stopped arriving", true));
                    return;
                }
                lastFailed = true;
                break;  // tried again after the next reload
            }
            const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(answer.body.data()),
                                                 answer.body.size());
            work_.sync([&] { isAudio ? processAudioSegment(bytes) : processVideoSegment(bytes); });
            next = segment.sequence + 1;
            processed = true;
            lastFailed = false;
        }
        if (list.ended && !list.segments.empty() && list.segments.back().sequence < *next) return;
        if (!sleep(std::max(0.5, 0.5 * list.targetDuration))) return;
        failedLoads = 0;
    }
}

int64_t HLSLiveReader::target(const Anchor& anchor, int64_t now) const {
    return anchor.pts + int64_t(std::floor(double(now - anchor.host) * double(ptsClock) / 1e9));
}

int64_t HLSLiveReader::queuedAhead(bool isAudio, int64_t now) {
    std::lock_guard lock(lock_);
    std::optional<int64_t> newest, oldest;
    if (isAudio) {
        if (!sounds_.empty()) {
            newest = sounds_.back().pts;
            oldest = sounds_.front().pts;
        }
    } else {
        newest = newestPicturePTS_;
        if (!pictures_.empty()) oldest = pictures_.front().pts;
    }
    if (!newest) return 0;
    const std::optional<int64_t> reference = anchor_ ? std::optional(target(*anchor_, now)) : oldest;
    return reference ? std::max<int64_t>(0, *newest - *reference) : 0;
}

size_t HLSLiveReader::queuedPictures() {
    std::lock_guard lock(lock_);
    return pictures_.size();
}

size_t HLSLiveReader::queuedSounds() {
    std::lock_guard lock(lock_);
    return sounds_.size();
}

bool HLSLiveReader::waitForRoom(bool isAudio, double targetDuration) {
    const double lookAhead = std::min(3 * targetDuration, options_.maxLookAheadSeconds);
    const auto limit = int64_t(lookAhead * ptsClock);
    while (queuedAhead(isAudio, clockSource_.now()) > limit)
        if (!sleep(0.05)) return false;
    return !isStopped();
}

void HLSLiveReader::processVideoSegment(std::span<const uint8_t> bytes) {
    auto units = videoTS_.demux(bytes, true);
    std::vector<Picture> list;
    for (auto& unit : units) {
        if (!unit.pts) continue;
        if (unit.kind == MPEGTransportStream::Kind::h264()) {
            list.push_back({videoClock_.unwrap(*unit.pts), std::move(unit.data)});
        } else if (unit.kind == MPEGTransportStream::Kind::aac() && !audioURL_) {
            const auto frames = ADTS::frames(unit.data, 0);
            queueSound(frames, audioClock_.unwrap(*unit.pts));
        }
    }
    if (list.empty()) {
        const auto& streams = videoTS_.streams;
        const auto has = [&](MPEGTransportStream::Kind kind) {
            return std::any_of(streams.begin(), streams.end(), [&](const auto& s) { return s.second == kind; });
        };
        if (streams.empty() || has(MPEGTransportStream::Kind::h264())) return;
        if (!reportedNoH264_) {
            reportedNoH264_ = true;
            report(Event::unsupported(has(MPEGTransportStream::Kind::hevc()) ? "HEVC pictures" : "no H.264 pictures"));
        }
        return;
    }
    const int64_t now = clockSource_.now();
    std::lock_guard lock(lock_);
    if (stopped_) return;
    // Kept in arrival (decoding) order: the decoder needs them so, and hands the pictures back
    // in presentation order.
    for (auto& picture : list) {
        newestPicturePTS_ = std::max(newestPicturePTS_.value_or(picture.pts), picture.pts);
        pictures_.push_back(std::move(picture));
    }
    if (!firstPictureArrival_) firstPictureArrival_ = now;
}

void HLSLiveReader::processAudioSegment(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return;
    if (bytes[0] != 0x47) {
        const auto header = PackedAudio::timestamp(bytes);
        const auto from = size_t(std::clamp<int64_t>(header.audioStart, 0, int64_t(bytes.size())));
        const auto frames = ADTS::frames(bytes, from);
        if (header.pts)
            queueSound(frames, audioClock_.unwrap(*header.pts));
        else if (nextAudioPTS_)
            queueSound(frames, *nextAudioPTS_);
        return;
    }
    for (const auto& unit : audioTS_.demux(bytes, true)) {
        if (!unit.pts || unit.kind != MPEGTransportStream::Kind::aac()) continue;
        const auto frames = ADTS::frames(unit.data, 0);
        queueSound(frames, audioClock_.unwrap(*unit.pts));
    }
}

void HLSLiveReader::queueSound(std::span<const ADTS::Frame> frames, int64_t pts) {
    if (frames.empty()) return;
    if (nextAudioPTS_ && (*nextAudioPTS_ - pts > 9000 || pts - *nextAudioPTS_ > 9000)) {
        aac_.reset();
        nextAudioPTS_.reset();
    }
    const auto samples = aac_.decode(frames);
    if (samples.empty()) return;
    int64_t p = nextAudioPTS_.value_or(pts);
    std::vector<Sound> chunks;
    for (size_t at = 0; at < samples.size(); at += chunkFloats) {
        const size_t count = std::min(chunkFloats, samples.size() - at);
        chunks.push_back({p, std::vector<float>(samples.begin() + ptrdiff_t(at), samples.begin() + ptrdiff_t(at + count))});
        p += int64_t(count / 2) * ptsClock / 48000;
    }
    nextAudioPTS_ = p;
    std::lock_guard lock(lock_);
    if (stopped_) return;
    for (auto& chunk : chunks) sounds_.push_back(std::move(chunk));
}

void HLSLiveReader::tick(int64_t now) {
    int64_t base = 0, due = 0;
    FrameRate rate(1, 30);
    {
        std::lock_guard lock(lock_);
        if (stopped_) return;
        if (!anchor_) {
            if (pictures_.empty()) return;
            if (audioURL_ && sounds_.empty() && firstPictureArrival_ &&
                now - *firstPictureArrival_ < HostTime::fromSeconds(audioGraceSeconds))
                return;
            std::vector<int64_t> first;
            for (size_t i = 0; i < pictures_.size() && i < 40; ++i) first.push_back(pictures_[i].pts);
            // Arrival order is decoding order; the estimate and the start want presentation order.
            std::sort(first.begin(), first.end());
            anchor_ = Anchor{now, first.front()};
            basePTS_ = first.front();
            frameRate_ = frameRate(first);
        }
        due = target(*anchor_, now);
        base = *basePTS_;
        rate = frameRate_.value_or(FrameRate(1, 30));
    }

    // Access units are fed in decoding order until the decoder has handed back a picture a few
    // frames past the clock, so the next pictures are decoded before they fall due; the rest
    // stay compressed. Every picture leaves as soon as it is decoded and due: a decoder that
    // lags on a busy machine catches up picture by picture, instead of holding all it caught
    // up on until the end of the tick. Units whose own time lies further ahead than any
    // reordering reaches wait, so units that decode to nothing are not all fed at once.
    const int64_t lead = std::max<int64_t>(1, 3 * ptsClock * rate.duration / std::max(rate.timescale, 1));
    for (;;) {
        std::vector<std::pair<int64_t, PixelBufferRef>> pictures;
        while (!ready_.empty() && ready_.front().first <= due) {
            pictures.push_back(std::move(ready_.front()));
            ready_.pop_front();
        }
        if (!pictures.empty()) {
            {
                std::lock_guard lock(lock_);
                if (stopped_) return;
                lastPicturePTS_ = pictures.back().first;
            }
            for (const auto& [pts, picture] : pictures)
                video_.emit(picture, MediaTime::make(pts - base, ptsClock), rate);
        }
        if (!ready_.empty() && ready_.back().first > due + lead) break;
        Picture unit;
        {
            std::lock_guard lock(lock_);
            if (stopped_) return;
            if (pictures_.empty() || pictures_.front().pts > due + lead + reorderReach) break;
            unit = std::move(pictures_.front());
            pictures_.pop_front();
        }
        h264_.decode(unit.data, unit.pts, std::nullopt, [&](const PixelBufferRef& picture, int64_t pts) {
            const auto at = std::upper_bound(ready_.begin(), ready_.end(), pts,
                                             [](int64_t value, const auto& entry) { return value < entry.first; });
            ready_.insert(at, {pts, picture});
        });
    }

    std::vector<Sound> sounds;
    {
        std::lock_guard lock(lock_);
        if (stopped_) return;
        while (!sounds_.empty() && sounds_.front().pts <= due) {
            if (sounds_.front().pts >= base - 1800) sounds.push_back(std::move(sounds_.front()));
            sounds_.pop_front();
        }
        // Nothing left to show and the clock well past the last picture: fall back to just after
        // it, so playout goes on from the next picture instead of jumping ahead.
        if (pictures_.empty() && ready_.empty() && lastPicturePTS_ && *lastPicturePTS_ + 9000 < due)
            anchor_ = Anchor{now, *lastPicturePTS_ + 3000};
    }
    for (const auto& sound : sounds) audio_.emit(sound.samples, MediaTime::make(sound.pts - base, ptsClock));
}

}  // namespace velmorant
