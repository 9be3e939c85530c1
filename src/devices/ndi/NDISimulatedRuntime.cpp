/*
 * Plays the part of an NDI runtime in memory: frames pushed from outside or sent by a sender are
 * queued by source name, and receivers take the oldest first. functions() wraps the methods of the
 * one shared() object in a function set, which install() binds. mutex_ guards the lists, queues,
 * counters and switches, and methods ending in Locked expect it to be held. Finders, captures and
 * blocked sends wait on the same changed_ with different conditions, so changes are announced with
 * notify_all; notify_one could wake the wrong waiter.
 */
#include "devices/ndi/NDISimulatedRuntime.h"

#include <algorithm>
#include <chrono>

#include "devices/ndi/NDILibraryLoader.h"

namespace velmorant {

namespace {
constexpr size_t sentRecordLimit = 256;

template <class T>
void keepRecent(std::vector<T>& records, T record) {
    // The oldest record goes first. Each source name has its own list, so a busy source does not
    // push out the records of another.
    if (records.size() >= sentRecordLimit) records.erase(records.begin());
    records.push_back(std::move(record));
}
}  // namespace

struct NDISimulatedRuntime::Finder {
    // The listVersion_ of the list last fetched; findWait compares it with the current one.
    uint64_t seenVersion = 0;
    std::vector<std::string> names;
    std::vector<const char*> pointers;
};

struct NDISimulatedRuntime::Queued {
    int kind = VVNDIFrameNone;
    VVNDIVideo video{};
    VVNDIAudio audio{};
    uint32_t audioFourCC = 0;
    // The frame owns its pixels and samples. The data pointers in video and audio are aimed at
    // them only in receiverCapture.
    std::vector<uint8_t> bytes;
    std::vector<float> samples;
};

struct NDISimulatedRuntime::Receiver {
    std::string source;
    std::deque<std::unique_ptr<Queued>> queue;
    Tally tally;
};

struct NDISimulatedRuntime::Sender {
    std::string fullName;
};

NDISimulatedRuntime& NDISimulatedRuntime::shared() {
    static NDISimulatedRuntime runtime;
    return runtime;
}

const VVNDIFunctions& NDISimulatedRuntime::functions() {
    // The lambdas capture nothing and reach the object through shared(). Unnamed parameters have
    // no effect: senderConnections, for instance, does not wait for its timeout.
    static const VVNDIFunctions set = [] {
        VVNDIFunctions f{};
        f.version = [] { return versionText; };
        f.findCreate = [](bool) { return shared().findCreate(); };
        f.findDestroy = [](void* h) { shared().findDestroy(static_cast<Finder*>(h)); };
        f.findWait = [](void* h, uint32_t ms) { return shared().findWait(static_cast<Finder*>(h), ms); };
        f.findSources = [](void* h, uint32_t* n) { return shared().findSources(static_cast<Finder*>(h), n); };
        f.receiverCreate = [](const char* s, const char* r, int32_t, int32_t, bool) {
            return shared().receiverCreate(s, r);
        };
        f.receiverDestroy = [](void* h) { shared().receiverDestroy(static_cast<Receiver*>(h)); };
        f.receiverCapture = [](void* h, VVNDICapturedFrame* fr, uint32_t ms) {
            return shared().receiverCapture(static_cast<Receiver*>(h), fr, ms);
        };
        f.receiverFree = [](void*, int, VVNDICapturedFrame* fr) { shared().receiverFree(fr); };
        f.receiverSetTally = [](void* h, bool p, bool v) { shared().receiverSetTally(static_cast<Receiver*>(h), p, v); };
        f.senderCreate = [](const char* n, bool, bool) { return shared().senderCreate(n); };
        f.senderDestroy = [](void* h) { shared().senderDestroy(static_cast<Sender*>(h)); };
        f.senderVideo = [](void* h, const VVNDIOutgoingVideo* v) { shared().senderVideo(static_cast<Sender*>(h), v); };
        f.senderAudio = [](void* h, const VVNDIOutgoingAudio* a) { shared().senderAudio(static_cast<Sender*>(h), a); };
        f.senderConnections = [](void* h, uint32_t) { return shared().senderConnections(static_cast<Sender*>(h)); };
        f.senderName = [](void* h) { return shared().senderName(static_cast<Sender*>(h)); };
        return f;
    }();
    return set;
}

bool NDISimulatedRuntime::install() {
    NDILibraryLoader::shared().install(functions());
    // Another bound set would have a different version function, so comparing it tells whether
    // this one is bound.
    return NDILibraryLoader::shared().functions() && NDILibraryLoader::shared().functions()->version == functions().version;
}

void NDISimulatedRuntime::reset(std::string machineName) {
    std::lock_guard lock(mutex_);
    machine_ = std::move(machineName);
    sources_.clear();
    // Senders and receivers are emptied rather than deleted, since callers still hold their
    // handles. A sender without a name is no longer listed and reaches nobody; a receiver keeps
    // its source and can get frames from it again.
    for (auto* sender : senders_) sender->fullName.clear();
    for (auto* receiver : receivers_) {
        receiver->queue.clear();
        receiver->tally = {};
    }
    // Clearing sendBlocked_ lets held sends go on after the notify below. sendsWaiting_ is left
    // alone because each of them still takes itself off the count on waking.
    refuseFinders_ = refuseReceivers_ = refuseSenders_ = sendBlocked_ = false;
    tallyCalls_.clear();
    captures_.clear();
    receiversOpened_.clear();
    sentVideo_.clear();
    sentAudio_.clear();
    ++listVersion_;
    changed_.notify_all();
}

std::string NDISimulatedRuntime::fullName(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return machine_ + " (" + name + ")";
}

void NDISimulatedRuntime::addSource(const std::string& fullName) {
    std::lock_guard lock(mutex_);
    sources_.push_back(fullName);
    ++listVersion_;
    changed_.notify_all();
}

void NDISimulatedRuntime::removeSource(const std::string& fullName) {
    std::lock_guard lock(mutex_);
    // Takes out all entries of that name, as addSource accepts duplicates. The list version rises
    // even when nothing matched, so waiting finders wake then too.
    sources_.erase(std::remove(sources_.begin(), sources_.end(), fullName), sources_.end());
    for (auto* sender : senders_)
        if (sender->fullName == fullName) sender->fullName.clear();
    ++listVersion_;
    changed_.notify_all();
}

std::vector<std::string> NDISimulatedRuntime::listedLocked() const {
    // Added sources come first, in the order they were added. Senders follow in the order of a set
    // of pointers, which need not be the order of creation.
    std::vector<std::string> names = sources_;
    for (auto* sender : senders_)
        if (!sender->fullName.empty()) names.push_back(sender->fullName);
    return names;
}

void NDISimulatedRuntime::deliverLocked(const std::string& source, std::unique_ptr<Queued> frame) {
    bool first = true;
    for (auto* receiver : receivers_) {
        if (receiver->source != source) continue;
        // A receiver that does not capture loses its oldest frame: with 64 waiting, the 65th
        // pushes out the first.
        if (receiver->queue.size() >= receiverQueueLimit) receiver->queue.pop_front();
        receiver->queue.push_back(first ? std::move(frame) : std::make_unique<Queued>(*frame));
        first = false;
    }
    changed_.notify_all();
}

void NDISimulatedRuntime::pushVideo(const std::string& source, VVNDIVideo video, std::vector<uint8_t> bytes) {
    auto frame = std::make_unique<Queued>();
    frame->kind = VVNDIFrameVideo;
    // The record is not checked against bytes, so sizes that do not fit can be injected. Its own
    // data pointer is replaced at capture.
    frame->video = video;
    frame->bytes = std::move(bytes);
    std::lock_guard lock(mutex_);
    deliverLocked(source, std::move(frame));
}

void NDISimulatedRuntime::pushAudio(const std::string& source, VVNDIAudio audio, std::vector<float> samples,
                                    uint32_t fourCC) {
    auto frame = std::make_unique<Queued>();
    frame->kind = VVNDIFrameAudio;
    frame->audio = audio;
    frame->audioFourCC = fourCC;
    frame->samples = std::move(samples);
    std::lock_guard lock(mutex_);
    deliverLocked(source, std::move(frame));
}

void NDISimulatedRuntime::pushKind(const std::string& source, int kind) {
    auto frame = std::make_unique<Queued>();
    frame->kind = kind;
    std::lock_guard lock(mutex_);
    deliverLocked(source, std::move(frame));
}

void NDISimulatedRuntime::setRefuseFinders(bool refuse) {
    std::lock_guard lock(mutex_);
    // No notify is needed for the refuse switches: they are read only when a handle is created,
    // and nothing waits on them.
    refuseFinders_ = refuse;
}
void NDISimulatedRuntime::setRefuseReceivers(bool refuse) {
    std::lock_guard lock(mutex_);
    refuseReceivers_ = refuse;
}
void NDISimulatedRuntime::setRefuseSenders(bool refuse) {
    std::lock_guard lock(mutex_);
    refuseSenders_ = refuse;
}
void NDISimulatedRuntime::setSendBlocked(bool blocked) {
    std::lock_guard lock(mutex_);
    sendBlocked_ = blocked;
    // Sends held in waitWhileBlocked need this to look at the switch again.
    changed_.notify_all();
}

NDISimulatedRuntime::Tally NDISimulatedRuntime::tally(const std::string& source) const {
    std::lock_guard lock(mutex_);
    Tally t;
    for (auto* receiver : receivers_)
        if (receiver->source == source) {
            // One receiver on program and another on preview give both flags; without receivers
            // both stay false.
            t.onProgram = t.onProgram || receiver->tally.onProgram;
            t.onPreview = t.onPreview || receiver->tally.onPreview;
        }
    return t;
}

int NDISimulatedRuntime::tallyCalls(const std::string& source) const {
    std::lock_guard lock(mutex_);
    auto it = tallyCalls_.find(source);
    return it == tallyCalls_.end() ? 0 : it->second;
}

int NDISimulatedRuntime::receivers(const std::string& source) const {
    std::lock_guard lock(mutex_);
    return int(std::count_if(receivers_.begin(), receivers_.end(), [&](auto* r) { return r->source == source; }));
}

int NDISimulatedRuntime::openReceivers() const {
    std::lock_guard lock(mutex_);
    return int(receivers_.size());
}

uint64_t NDISimulatedRuntime::receiversOpened(const std::string& source) const {
    std::lock_guard lock(mutex_);
    auto it = receiversOpened_.find(source);
    return it == receiversOpened_.end() ? 0 : it->second;
}

std::vector<NDISimulatedRuntime::SentVideo> NDISimulatedRuntime::sentVideo(const std::string& source) const {
    std::lock_guard lock(mutex_);
    auto it = sentVideo_.find(source);
    // Returned as a copy, so the caller can go through it while sends continue.
    return it == sentVideo_.end() ? std::vector<SentVideo>{} : it->second;
}

std::vector<NDISimulatedRuntime::SentAudio> NDISimulatedRuntime::sentAudio(const std::string& source) const {
    std::lock_guard lock(mutex_);
    auto it = sentAudio_.find(source);
    return it == sentAudio_.end() ? std::vector<SentAudio>{} : it->second;
}

uint64_t NDISimulatedRuntime::listings() const {
    std::lock_guard lock(mutex_);
    return listings_;
}

uint64_t NDISimulatedRuntime::captures(const std::string& source) const {
    std::lock_guard lock(mutex_);
    auto it = captures_.find(source);
    return it == captures_.end() ? 0 : it->second;
}

int NDISimulatedRuntime::sendsWaiting() const {
    std::lock_guard lock(mutex_);
    return sendsWaiting_;
}

void* NDISimulatedRuntime::findCreate() {
    std::lock_guard lock(mutex_);
    if (refuseFinders_) return nullptr;
    return new Finder;
}

// Finders are in no shared list, so no lock is taken. The caller must not still be waiting with
// this one.
void NDISimulatedRuntime::findDestroy(Finder* finder) { delete finder; }

bool NDISimulatedRuntime::findWait(Finder* finder, uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    // Returns at once while the list differs from the one last fetched, and goes on doing so until
    // findSources is called, as only that updates seenVersion. After a single reset() a new finder
    // compares 1 with 0 and does not wait.
    const bool changed = changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                           [&] { return listVersion_ != finder->seenVersion; });
    return changed;
}

const char* const* NDISimulatedRuntime::findSources(Finder* finder, uint32_t* count) {
    std::lock_guard lock(mutex_);
    ++listings_;
    finder->seenVersion = listVersion_;
    // The names are stored in full before any c_str() is taken, since a growing vector could move
    // them. The returned array belongs to the finder and holds until its next findSources or
    // findDestroy.
    finder->names = listedLocked();
    finder->pointers.clear();
    for (const auto& name : finder->names) finder->pointers.push_back(name.c_str());
    *count = uint32_t(finder->pointers.size());
    return finder->pointers.data();
}

void* NDISimulatedRuntime::receiverCreate(const char* source, const char*) {
    std::lock_guard lock(mutex_);
    if (refuseReceivers_) return nullptr;
    auto* receiver = new Receiver;
    // The name is not looked up, so a receiver may be opened before its source exists.
    receiver->source = source;
    receivers_.insert(receiver);
    ++receiversOpened_[receiver->source];
    return receiver;
}

void NDISimulatedRuntime::receiverDestroy(Receiver* receiver) {
    std::lock_guard lock(mutex_);
    receivers_.erase(receiver);
    // This frees the frames still queued, while captured ones stay with the caller until
    // receiverFree. No capture may still be running on the receiver.
    delete receiver;
}

int NDISimulatedRuntime::receiverCapture(Receiver* receiver, VVNDICapturedFrame* frame, uint32_t timeoutMs) {
    std::unique_lock lock(mutex_);
    const bool got =
        changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !receiver->queue.empty(); });
    // Counted after the wait, so timeouts are included but a capture still waiting is not.
    ++captures_[receiver->source];
    if (!got) return VVNDIFrameNone;
    auto queued = std::move(receiver->queue.front());
    receiver->queue.pop_front();
    // From here the frame belongs to this call alone, so the record is filled without the lock.
    lock.unlock();
    const int kind = queued->kind;
    if (kind == VVNDIFrameVideo) {
        frame->video = queued->video;
        // Points into the queued frame, which opaque keeps alive until receiverFree.
        frame->video.data = queued->bytes.empty() ? nullptr : queued->bytes.data();
    } else if (kind == VVNDIFrameAudio) {
        frame->audio = queued->audio;
        frame->audio.data = queued->samples.empty() ? nullptr : queued->samples.data();
        frame->audioFourCC = queued->audioFourCC;
    }
    // Only pictures, sound and metadata are freed by the caller; the other kinds carry nothing.
    if (kind == VVNDIFrameVideo || kind == VVNDIFrameAudio || kind == VVNDIFrameMetadata) frame->opaque = queued.release();
    return kind;
}

void NDISimulatedRuntime::receiverFree(VVNDICapturedFrame* frame) {
    delete static_cast<Queued*>(frame->opaque);
    // Deleting null does nothing, so a second call with the same record has no effect.
    frame->opaque = nullptr;
}

void NDISimulatedRuntime::receiverSetTally(Receiver* receiver, bool onProgram, bool onPreview) {
    std::lock_guard lock(mutex_);
    receiver->tally = {onProgram, onPreview};
    ++tallyCalls_[receiver->source];
}

void* NDISimulatedRuntime::senderCreate(const char* name) {
    std::lock_guard lock(mutex_);
    if (refuseSenders_) return nullptr;
    // The name is put together here because fullName() locks mutex_ itself, and one thread must
    // not lock a std::mutex twice. Two senders may carry the same name and are then listed twice.
    auto* sender = new Sender{machine_ + " (" + name + ")"};
    senders_.insert(sender);
    ++listVersion_;
    changed_.notify_all();
    return sender;
}

void NDISimulatedRuntime::senderDestroy(Sender* sender) {
    std::lock_guard lock(mutex_);
    senders_.erase(sender);
    delete sender;
    ++listVersion_;
    changed_.notify_all();
}

void NDISimulatedRuntime::waitWhileBlocked(std::unique_lock<std::mutex>& lock) {
    // The wait gives up the lock, so other calls go on and the sender's name may have changed
    // afterwards. When sends are not blocked the lock is held throughout, and no other thread sees
    // the raised count.
    ++sendsWaiting_;
    changed_.wait(lock, [&] { return !sendBlocked_; });
    --sendsWaiting_;
}

void NDISimulatedRuntime::senderVideo(Sender* sender, const VVNDIOutgoingVideo* video) {
    std::unique_lock lock(mutex_);
    waitWhileBlocked(lock);
    // Recorded before the checks, so a picture of height 0 appears in sentVideo though nobody
    // receives it. The name is read after the wait, so the sender must not be destroyed while its
    // send is held.
    keepRecent(sentVideo_[sender->fullName], SentVideo{*video, video->data});
    // Height and stride are multiplied as size_t below, where a negative value would turn into a
    // huge one.
    if (sender->fullName.empty() || video->height <= 0 || video->lineStride <= 0) return;
    auto frame = std::make_unique<Queued>();
    frame->kind = VVNDIFrameVideo;
    frame->video.width = video->width;
    frame->video.height = video->height;
    frame->video.fourCC = video->fourCC;
    frame->video.frameRateN = video->frameRateN;
    frame->video.frameRateD = video->frameRateD;
    frame->video.lineStride = video->lineStride;
    frame->video.frameFormat = video->frameFormat;
    frame->video.aspectRatio = video->aspectRatio;
    // The runtime stamps a frame sent without a timestamp with its timecode.
    frame->video.timestamp = video->timestamp != 0 ? video->timestamp : video->timecode;
    bool wanted = false;
    for (auto* receiver : receivers_) wanted = wanted || receiver->source == sender->fullName;
    // Pixels are copied only when a receiver wants them, which otherwise spares 4,147,200 bytes
    // for a 1920x1080 UYVY picture with a stride of 3840.
    if (wanted) frame->bytes.assign(video->data, video->data + size_t(video->lineStride) * size_t(video->height));
    deliverLocked(sender->fullName, std::move(frame));
}

void NDISimulatedRuntime::senderAudio(Sender* sender, const VVNDIOutgoingAudio* audio) {
    std::unique_lock lock(mutex_);
    waitWhileBlocked(lock);
    // channelStride is in bytes: 2 channels of 4096 bytes make 8192 / 4 = 2048 floats. Negative
    // values count as 0 and give an empty copy.
    const size_t floats = size_t(std::max(0, audio->channels)) * size_t(std::max(0, audio->channelStride)) / 4;
    SentAudio sent{*audio, std::vector<float>(audio->data, audio->data + floats)};
    if (sender->fullName.empty()) return;
    auto frame = std::make_unique<Queued>();
    frame->kind = VVNDIFrameAudio;
    frame->audio.sampleRate = audio->sampleRate;
    frame->audio.channels = audio->channels;
    frame->audio.samples = audio->samples;
    frame->audio.channelStride = audio->channelStride;
    frame->audio.timestamp = audio->timestamp != 0 ? audio->timestamp : audio->timecode;
    frame->audioFourCC = audio->fourCC;
    // Has to be copied before sent is moved into the records on the next line.
    frame->samples = sent.samples;
    keepRecent(sentAudio_[sender->fullName], std::move(sent));
    deliverLocked(sender->fullName, std::move(frame));
}

int32_t NDISimulatedRuntime::senderConnections(Sender* sender) {
    std::lock_guard lock(mutex_);
    // An emptied sender name matches nobody, not even a receiver opened with an empty source.
    return int32_t(std::count_if(receivers_.begin(), receivers_.end(),
                                 [&](auto* r) { return !sender->fullName.empty() && r->source == sender->fullName; }));
}

const char* NDISimulatedRuntime::senderName(Sender* sender) {
    // The name lives as long as the sender; reset and removal empty it in place.
    return sender->fullName.c_str();
}

}  // namespace velmorant
