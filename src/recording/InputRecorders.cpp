#include "recording/InputRecorders.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <tuple>

#include <fmt/format.h>

#include "base/DispatchGroup.h"
#include "capture/CaptureSession.h"
#include "capture/SwitcherAudioPacket.h"
#include "capture/TimedAudioPacket.h"
#include "capture/TimedFrame.h"
#include "diagnostics/AppLog.h"

namespace velmorant {

namespace fs = std::filesystem;

namespace {

const AudioFormat inputAudioFormat{48000, 2, 32};

bool hasAudio(const SwitcherInputFrame& input) { return input.audio && !input.audio->empty(); }

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

InputRecorders::InputRecorders(const std::shared_ptr<CaptureSession>& session,
                               const std::shared_ptr<RecordingEngine>& mainRecording, Settings settings,
                               MainExecutor& mainExecutor, InputRecordersOptions options)
    : session_(session),
      mainRecording_(mainRecording),
      mainExecutor_(mainExecutor),
      options_(std::move(options)),
      clock_(options_.clock ? *options_.clock : HostClock::system()),
      settings_(std::move(settings)) {
    if (!options_.updateEngine)
        options_.updateEngine = [](RecordingEngine& engine, RecordingConfiguration configuration) {
            engine.update(std::move(configuration));
        };
}

InputRecorders::~InputRecorders() { shutdown(); }

void InputRecorders::shutdown() {
    shutDown_ = true;
    std::vector<std::shared_ptr<RecordingEngine>> engines;
    {
        std::lock_guard g(lock_);
        for (auto& [id, entry] : entries_) engines.push_back(entry.engine);
        engines.insert(engines.end(), finished_.begin(), finished_.end());
        entries_.clear();
        finished_.clear();
        lastDelivered_.clear();
    }
    for (auto& engine : engines) engine->shutdown();
    engines.clear();
    changed_.disconnectAll();
}

Connection InputRecorders::connectChange(std::function<void(const std::vector<Recorded>&)> listener) {
    return changed_.connect(std::move(listener));
}

// MARK: - Names and budgets

std::string InputRecorders::safeName(std::string_view name) {
    std::string text(name);
    for (char& c : text)
        if (c == '/' || c == ':' || c == '\\') c = '-';
    size_t first = 0, last = text.size();
    while (first < last && isSpace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && isSpace(static_cast<unsigned char>(text[last - 1]))) --last;
    text = text.substr(first, last - first);
    if (text.empty()) return "Input";
    // Characters, not bytes: a cut inside a UTF-8 sequence would leave an invalid file name.
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (characters == safeNameLength) return text.substr(0, i);
        ++characters;
    }
    return text;
}

int64_t InputRecorders::ramRingBudgetBytes(double bytesPerSecond, double segmentSeconds) {
    const double budget = std::trunc(bytesPerSecond * segmentSeconds * 3);
    if (!(budget >= double(minRingBudgetBytes))) return minRingBudgetBytes;
    if (budget >= double(maxRingBudgetBytes)) return maxRingBudgetBytes;
    return int64_t(budget);
}

fs::path InputRecorders::inputFolder(const fs::path& inputsFolder, int64_t number, std::string_view name,
                                     const std::unordered_set<std::string>& taken) {
    const std::string base = fmt::format("{} {}", number, safeName(name));
    auto isTaken = [&](const fs::path& candidate) {
        std::error_code ec;
        return taken.contains(candidate.string()) || fs::exists(fs::symlink_status(candidate, ec));
    };
    fs::path candidate = inputsFolder / base;
    for (int n = 2; isTaken(candidate); ++n) candidate = inputsFolder / fmt::format("{} ({})", base, n);
    return candidate;
}

// MARK: - Series

void InputRecorders::inputFramesDidStart(const RecordingSeries& series, const std::shared_ptr<FrameTimeline>& timeline) {
    if (shutDown_) return;
    // The session ends every series before the next; should one be left open, close it first.
    if (series_) inputFramesDidEnd(series_->id);
    series_ = series;
    timeline_ = timeline;
    // The main recording picks its folder on its writer queue, and numbers it " (n)" when the
    // plain name is taken; so the folder is asked of it rather than derived from the start date,
    // now or, when it is not made yet, at the first input that starts.
    sessionDirectory_.reset();
    resolveSessionDirectory();
    claimedFolders_.clear();
    enabledThisRecording_ = settings().enabled;
    removed_.clear();
    calls_ = 0;
    std::lock_guard g(lock_);
    endedDrops_.clear();
}

std::optional<fs::path> InputRecorders::resolveSessionDirectory() {
    if (sessionDirectory_) return sessionDirectory_;
    auto main = mainRecording_.lock();
    if (!main || !series_) return std::nullopt;
    sessionDirectory_ = main->sessionDirectory(series_->id);
    return sessionDirectory_;
}

void InputRecorders::inputFrames(const std::vector<SwitcherInputFrame>& frames, int64_t frameIndex,
                                 uint64_t sequence, Date date) {
    if (!enabledThisRecording_ || !series_ || !timeline_ || shutDown_) return;
    std::unordered_set<Uuid> excluded;
    {
        std::lock_guard g(lock_);
        if (!notRecorded_.empty()) excluded = notRecorded_;
    }
    ++calls_;
    bool startedOne = false;
    for (const SwitcherInputFrame& input : frames) {
        if (removed_.contains(input.inputID) || excluded.contains(input.inputID)) continue;
        std::shared_ptr<RecordingEngine> engine;
        std::optional<AudioFormat> audio;
        auto lookUp = [&] {
            std::lock_guard g(lock_);
            if (auto it = entries_.find(input.inputID); it != entries_.end()) {
                engine = it->second.engine;
                audio = it->second.series.audio;
            }
        };
        lookUp();
        if (!engine) {
            // A recording starts with a picture, not with one lost before it came.
            if (input.lost) continue;
            // One new recording per Program frame spreads the cost of folders and encoders;
            // the next waiting input gets its turn on the next frame.
            if (startedOne) continue;
            if (!resolveSessionDirectory()) continue;
            startedOne = true;
            startRecording(input, settings());
            lookUp();
        }
        if (!engine) continue;
        {
            std::lock_guard g(lock_);
            // Frame numbers that passed this input by are missing frames of its recording: those
            // of Program frames without a picture of it are its own gap (it sent none), the rest
            // were never placed (lost before the recorders), as is a picture lost on its way.
            const auto last = lastDelivered_.find(input.inputID);
            const auto entry = entries_.find(input.inputID);
            if (entry != entries_.end()) {
                if (last != lastDelivered_.end() && frameIndex > last->second + 1) {
                    const int64_t passed = frameIndex - last->second - 1;
                    const int64_t without = std::min<int64_t>(passed, int64_t(calls_ - 1 - entry->second.callsAtLast));
                    entry->second.gapFrames += without;
                    entry->second.skippedFrames += passed - without;
                }
                if (input.lost) entry->second.skippedFrames += 1;
                entry->second.callsAtLast = calls_;
            }
            lastDelivered_[input.inputID] = frameIndex;
        }
        deliver(*engine, audio, input, frameIndex, sequence, date);
    }
}

void InputRecorders::deliver(RecordingEngine& engine, const std::optional<AudioFormat>& audio,
                             const SwitcherInputFrame& input, int64_t frameIndex, uint64_t sequence, Date date) {
    const FrameRate rate = series_->format.frameRate;
    const MediaTime time = rate.time(frameIndex);
    // A picture lost on its way is a missing frame; its sound is still the input's.
    if (!input.lost) {
        TimedFrame timed;
        timed.frame.pixelBuffer = input.pixelBuffer;
        timed.frame.format = series_->format;
        timed.frame.streamTime = time;
        timed.frame.duration = rate.frameDurationTime();
        timed.frame.hostTime = HostTime::toMediaTime(clock_.now());
        timed.frame.hasValidSignal = true;
        timed.frameIndex = frameIndex;
        timed.sequence = sequence;
        timed.date = date;
        engine.receiveFrame(timed);
    }

    if (hasAudio(input) && audio) {
        TimedAudioPacket packet;
        packet.packet = SwitcherAudio::packet(*input.audio, *audio, MediaTime::zero(), MediaTime::zero());
        packet.timelineTime = time;
        engine.receiveAudio(packet);
    }
}

void InputRecorders::startRecording(const SwitcherInputFrame& input, const Settings& settings) {
    const RecordingSeries& main = *series_;
    const fs::path folder = inputFolder(*sessionDirectory_ / "Inputs", input.number, input.name, claimedFolders_);
    claimedFolders_.insert(folder.string());

    RecordingConfiguration configuration;
    configuration.rootURL = folder;
    configuration.codec = settings.codec;
    configuration.segmentSeconds = settings.segmentSeconds;
    configuration.bufferSeconds = settings.bufferSeconds;
    configuration.minimumFreeBytes = settings.minimumFreeBytes;
    configuration.keepsEverything = settings.keepsEverything;
    configuration.ramRingBudgetBytes =
        ramRingBudgetBytes(double(estimatedBytesPerSecond(settings.codec, main.format)), settings.segmentSeconds);
    configuration.fixedSessionDirectory = folder;
    configuration.reclaimBelowBytes = settings.minimumFreeBytes + reclaimMarginBytes;
    auto engine = RecordingEngine::create(configuration, options_.engineOptions);

    // Every recording of a show shares the main series' identity, format and start date, so
    // frame numbers line up across the angles.
    RecordingSeries series;
    series.id = main.id;
    series.format = main.format;
    series.startDate = main.startDate;
    // Fixed for the life of this recording: sound that turns up later is not recorded.
    if (hasAudio(input)) series.audio = inputAudioFormat;
    series.codec = settings.codec;
    series.deviceName = input.name;
    series.inputName = fmt::format("Input {}", input.number);
    engine->startSeries(series);

    Entry entry{engine, series, Recorded{input.inputID, input.number, input.name}};
    std::vector<Recorded> recorded;
    {
        std::lock_guard g(lock_);
        entries_[input.inputID] = std::move(entry);
        // A recording resumed in the series counts its gaps from its own first picture.
        lastDelivered_.erase(input.inputID);
        recorded = sortedLocked();
    }
    AppLog::shared().notice(LogCategory::recording, [&] {
        return fmt::format("Recording input {} {} to {}", input.number, input.name, folder.filename().string());
    });
    changed_.emit(recorded);
}

void InputRecorders::inputFramesDidEnd(const Uuid& seriesID) {
    std::vector<std::shared_ptr<RecordingEngine>> engines;
    // What each recording lost is read before it leaves the list, so that no reader misses it.
    const std::vector<Drops> ending = runningDrops(std::nullopt);
    {
        std::lock_guard g(lock_);
        for (auto& [id, entry] : entries_) engines.push_back(entry.engine);
        entries_.clear();
        endedDrops_.insert(endedDrops_.end(), ending.begin(), ending.end());
        lastDelivered_.clear();
        // Engines ended earlier in the series stay listed until their own writers are idle, so
        // that `whenIdle` at shutdown still waits for their last segment.
        finished_.insert(finished_.end(), engines.begin(), engines.end());
    }
    for (auto& engine : engines) {
        engine->endSeries(seriesID);
        releaseWhenIdle(engine);
    }
    series_.reset();
    timeline_.reset();
    removed_.clear();
    if (!engines.empty()) changed_.emit({});
}

// MARK: - Ending and resuming inputs

void InputRecorders::endInput(const Uuid& inputID) {
    hop([weak = weak_from_this(), inputID] {
        if (auto self = weak.lock()) self->endInputOnQueue(inputID);
    });
}

void InputRecorders::endInputOnQueue(const Uuid& inputID) {
    if (!series_) return;
    removed_.insert(inputID);
    std::optional<Entry> entry;
    std::vector<Recorded> remaining;
    const std::vector<Drops> ending = runningDrops(inputID);
    {
        std::lock_guard g(lock_);
        if (auto it = entries_.find(inputID); it != entries_.end()) {
            entry = std::move(it->second);
            entries_.erase(it);
            finished_.push_back(entry->engine);
            endedDrops_.insert(endedDrops_.end(), ending.begin(), ending.end());
        }
        remaining = sortedLocked();
    }
    if (!entry) return;
    entry->engine->endSeries(series_->id);
    releaseWhenIdle(entry->engine);
    AppLog::shared().notice(LogCategory::recording,
                            [&] { return "Input " + entry->recorded.name + " left: its recording ended"; });
    changed_.emit(remaining);
}

void InputRecorders::resumeInput(const Uuid& inputID) {
    hop([weak = weak_from_this(), inputID] {
        if (auto self = weak.lock()) self->removed_.erase(inputID);
    });
}

void InputRecorders::releaseWhenIdle(const std::shared_ptr<RecordingEngine>& engine) {
    engine->whenWriterIdle([weak = weak_from_this(), raw = engine.get()] {
        auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<RecordingEngine> released;
        {
            std::lock_guard g(self->lock_);
            auto it = std::find_if(self->finished_.begin(), self->finished_.end(),
                                   [raw](const auto& e) { return e.get() == raw; });
            if (it == self->finished_.end()) return;
            released = std::move(*it);
            self->finished_.erase(it);
        }
        // `released` may be the last owner; it lets go here, outside the lock. This is the
        // engine's own writer queue: the engine then ends on a thread of its own.
    });
}

void InputRecorders::hop(std::function<void()> work) {
    if (auto session = session_.lock()) session->async(std::move(work));
}

// MARK: - Settings and reads

InputRecorders::Settings InputRecorders::settings() const {
    std::lock_guard g(lock_);
    return settings_;
}

void InputRecorders::update(Settings settings) {
    std::vector<std::shared_ptr<RecordingEngine>> engines;
    {
        std::lock_guard g(lock_);
        settings_ = settings;
        for (auto& [id, entry] : entries_) engines.push_back(entry.engine);
    }
    for (auto& engine : engines) {
        RecordingConfiguration configuration = engine->configuration();
        if (configuration.bufferSeconds == settings.bufferSeconds &&
            configuration.minimumFreeBytes == settings.minimumFreeBytes &&
            configuration.keepsEverything == settings.keepsEverything)
            continue;
        configuration.bufferSeconds = settings.bufferSeconds;
        configuration.minimumFreeBytes = settings.minimumFreeBytes;
        configuration.keepsEverything = settings.keepsEverything;
        configuration.reclaimBelowBytes = settings.minimumFreeBytes + reclaimMarginBytes;
        options_.updateEngine(*engine, std::move(configuration));
    }
}

std::unordered_set<Uuid> InputRecorders::notRecorded() const {
    std::lock_guard g(lock_);
    return notRecorded_;
}

void InputRecorders::setNotRecorded(std::unordered_set<Uuid> inputs) {
    std::lock_guard g(lock_);
    notRecorded_ = std::move(inputs);
}

std::optional<InputRecorders::Recording> InputRecorders::recording(const Uuid& inputID) const {
    std::lock_guard g(lock_);
    auto it = entries_.find(inputID);
    if (it == entries_.end()) return std::nullopt;
    return Recording{it->second.engine, it->second.series};
}

int64_t InputRecorders::lastDeliveredFrame(const Uuid& inputID) const {
    std::lock_guard g(lock_);
    auto it = lastDelivered_.find(inputID);
    return it == lastDelivered_.end() ? -1 : it->second;
}

void InputRecorders::whenIdle(std::function<void()> completion) {
    std::vector<std::shared_ptr<RecordingEngine>> engines;
    {
        std::lock_guard g(lock_);
        for (auto& [id, entry] : entries_) engines.push_back(entry.engine);
        engines.insert(engines.end(), finished_.begin(), finished_.end());
    }
    MainExecutor& main = mainExecutor_;
    if (engines.empty()) {
        main.post(std::move(completion));
        return;
    }
    auto group = std::make_shared<DispatchGroup>();
    for (size_t i = 0; i < engines.size(); ++i) group->enter();
    for (auto& engine : engines) engine->whenWriterIdle([group] { group->leave(); });
    group->notify(nullptr, [&main, completion = std::move(completion)]() mutable { main.post(std::move(completion)); });
}

std::vector<InputRecorders::Drops> InputRecorders::dropsOf(const std::vector<Running>& running) {
    std::vector<Drops> out;
    out.reserve(running.size());
    // Read outside the lock: each engine takes its own.
    for (const Running& r : running) {
        const RecordingStatistics stats = r.engine->statistics();
        out.push_back({r.recorded, stats.lostFrames() + r.skippedFrames, r.gapFrames, stats.pausedFrames});
    }
    return out;
}

std::vector<InputRecorders::Running> InputRecorders::runningLocked(const std::optional<Uuid>& only) const {
    std::vector<Running> running;
    for (const auto& [id, entry] : entries_)
        if (!only || id == *only)
            running.push_back({entry.recorded, entry.engine, entry.skippedFrames, entry.gapFrames});
    return running;
}

std::vector<InputRecorders::Drops> InputRecorders::runningDrops(const std::optional<Uuid>& only) const {
    std::vector<Running> running;
    {
        std::lock_guard g(lock_);
        running = runningLocked(only);
    }
    return dropsOf(running);
}

std::vector<InputRecorders::Drops> InputRecorders::droppedFrames() const {
    std::vector<Running> running;
    std::vector<Drops> out;
    {
        std::lock_guard g(lock_);
        running = runningLocked(std::nullopt);
        out = endedDrops_;
    }
    for (Drops& drops : dropsOf(running)) out.push_back(std::move(drops));
    std::sort(out.begin(), out.end(), [](const Drops& a, const Drops& b) {
        return std::tie(a.input.number, a.input.name, a.input.inputID) <
               std::tie(b.input.number, b.input.name, b.input.inputID);
    });
    return out;
}

std::vector<InputRecorders::Recorded> InputRecorders::sortedLocked() const {
    std::vector<Recorded> out;
    out.reserve(entries_.size());
    for (auto& [id, entry] : entries_) out.push_back(entry.recorded);
    // The map has no order of its own; equal numbers fall back to name and id, so every list
    // of the same inputs comes out the same.
    std::sort(out.begin(), out.end(), [](const Recorded& a, const Recorded& b) {
        return std::tie(a.number, a.name, a.inputID) < std::tie(b.number, b.name, b.inputID);
    });
    return out;
}

}  // namespace velmorant
