#pragma once
// An NDI runtime inside the process: senders publish under "<machine> (<name>)", finders list
// the published sources, receivers get what is sent to their source (copied, as over a network),
// and a receiver's tally reaches the sender. Tests and benchmarks bind it in place of a real
// runtime; they also inject frames of any shape and switch failures on and off.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "devices/ndi/VVNDIFunctions.h"

namespace velmorant {

class NDISimulatedRuntime {
public:
    static constexpr const char* versionText = "Simulated NDI runtime 6";
    /// Frames waiting per receiver; older ones are dropped beyond this.
    static constexpr size_t receiverQueueLimit = 64;

    static NDISimulatedRuntime& shared();
    /// The function set that drives `shared()`.
    static const VVNDIFunctions& functions();
    /// Binds `shared()` as the process's runtime; true when it is the bound one.
    static bool install();

    /// Forgets the sources, queued frames and switches; handles already made stay usable.
    void reset(std::string machineName = "MACHINE");
    std::string fullName(const std::string& name) const;

    /// A source listed without a sender.
    void addSource(const std::string& fullName);
    void removeSource(const std::string& fullName);

    /// A picture for the receivers of `source`: the record as given, its data pointing at
    /// `bytes` (null when empty).
    void pushVideo(const std::string& source, VVNDIVideo video, std::vector<uint8_t> bytes);
    /// Sound for the receivers of `source`: the record as given, its data pointing at `samples`.
    void pushAudio(const std::string& source, VVNDIAudio audio, std::vector<float> samples,
                   uint32_t fourCC = fourCCFLTp);
    /// A frame of another kind (metadata, error, status change, or an unknown one).
    void pushKind(const std::string& source, int kind);

    void setRefuseFinders(bool refuse);
    void setRefuseReceivers(bool refuse);
    void setRefuseSenders(bool refuse);
    /// While set, every send waits.
    void setSendBlocked(bool blocked);

    struct Tally {
        bool onProgram = false;
        bool onPreview = false;
        bool operator==(const Tally&) const = default;
    };
    /// The tally the receivers of `source` ask for (any receiver's flag counts).
    Tally tally(const std::string& source) const;
    /// How often receivers of `source` set their tally.
    int tallyCalls(const std::string& source) const;
    int receivers(const std::string& source) const;
    int openReceivers() const;
    /// Receivers ever opened for `source`, closed ones included.
    uint64_t receiversOpened(const std::string& source) const;

    struct SentVideo {
        VVNDIOutgoingVideo video;
        /// The sender's pointer, for identity only (the pixels are gone after the call).
        const uint8_t* data = nullptr;
    };
    struct SentAudio {
        VVNDIOutgoingAudio audio;
        std::vector<float> samples;
    };
    std::vector<SentVideo> sentVideo(const std::string& source) const;
    std::vector<SentAudio> sentAudio(const std::string& source) const;
    /// Sends that are inside the runtime now (waiting while sends are blocked).
    int sendsWaiting() const;
    /// Source lists handed to finders.
    uint64_t listings() const;
    /// Captures that have returned, by any receiver of `source`.
    uint64_t captures(const std::string& source) const;

    static constexpr uint32_t fourCCFLTp = uint32_t('F') | uint32_t('L') << 8 | uint32_t('T') << 16 | uint32_t('p') << 24;

    // The function set's entries.
    struct Finder;
    struct Receiver;
    struct Sender;
    struct Queued;
    void* findCreate();
    void findDestroy(Finder* finder);
    bool findWait(Finder* finder, uint32_t timeoutMs);
    const char* const* findSources(Finder* finder, uint32_t* count);
    void* receiverCreate(const char* source, const char* receiverName);
    void receiverDestroy(Receiver* receiver);
    int receiverCapture(Receiver* receiver, VVNDICapturedFrame* frame, uint32_t timeoutMs);
    void receiverFree(VVNDICapturedFrame* frame);
    void receiverSetTally(Receiver* receiver, bool onProgram, bool onPreview);
    void* senderCreate(const char* name);
    void senderDestroy(Sender* sender);
    void senderVideo(Sender* sender, const VVNDIOutgoingVideo* video);
    void senderAudio(Sender* sender, const VVNDIOutgoingAudio* audio);
    int32_t senderConnections(Sender* sender);
    const char* senderName(Sender* sender);

private:
    std::vector<std::string> listedLocked() const;
    void deliverLocked(const std::string& source, std::unique_ptr<Queued> frame);
    void waitWhileBlocked(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string machine_ = "MACHINE";
    uint64_t listVersion_ = 0;
    std::vector<std::string> sources_;
    std::set<Sender*> senders_;
    std::set<Receiver*> receivers_;
    bool refuseFinders_ = false, refuseReceivers_ = false, refuseSenders_ = false, sendBlocked_ = false;
    int sendsWaiting_ = 0;
    std::map<std::string, int> tallyCalls_;
    std::map<std::string, uint64_t> captures_;
    std::map<std::string, uint64_t> receiversOpened_;
    uint64_t listings_ = 0;
    std::map<std::string, std::vector<SentVideo>> sentVideo_;
    std::map<std::string, std::vector<SentAudio>> sentAudio_;
};

}  // namespace velmorant
