#include "ingest/srt/SRTReceiveBuffer.h"

#include <algorithm>
#include <cmath>

namespace velmorant {

namespace {

constexpr uint32_t sequenceNumberMask = 0x7FFFFFFF;
constexpr size_t packetHeaderSize = 16;
constexpr uint32_t retransmittedBit = 0x04000000;
constexpr uint32_t keyBits = 0x18000000;
constexpr int64_t oneSecondNs = 1'000'000'000;

uint32_t predecessor(uint32_t s) { return (s + sequenceNumberMask) & sequenceNumberMask; }
uint32_t advanced(uint32_t s, int64_t by) { return uint32_t((int64_t(s) + by) & sequenceNumberMask); }

}  // namespace

SRTReceiveBuffer::SRTReceiveBuffer(SendControl sendControl, Deliver deliver)
    : sendControl_(std::move(sendControl)), deliver_(std::move(deliver)) {}

void SRTReceiveBuffer::connected(uint32_t initialSequence, int64_t latencyMs, int64_t nowNs) {
    nextDeliver_ = initialSequence & sequenceNumberMask;
    highest_ = predecessor(nextDeliver_);
    latencyUs_ = latencyMs * 1000;
    windowStartNs_ = nowNs;
    rateWindowNs_ = nowNs;
}

void SRTReceiveBuffer::reset() {
    for (Held& slot : slots_) {
        slot.present = false;
        slot.payload = {};
    }
    heldCount_ = 0;
    losses_.clear();
    ackSentNs_.clear();
    haveTimestamp_ = false;
    timestampWraps_ = 0;
    baseUs_.reset();
    windowMinUs_.reset();
    crypto_.reset();
}

int64_t SRTReceiveBuffer::unwrapTimestamp(uint32_t raw) {
    constexpr int64_t span = int64_t(1) << 32;
    if (haveTimestamp_) {
        if (raw < lastRawTimestamp_ && lastRawTimestamp_ - raw > 0x80000000u) {
            timestampWraps_ += 1;
        } else if (raw > lastRawTimestamp_ && raw - lastRawTimestamp_ > 0x80000000u) {
            return (timestampWraps_ - 1) * span + int64_t(raw);
        }
    }
    haveTimestamp_ = true;
    lastRawTimestamp_ = raw;
    return timestampWraps_ * span + int64_t(raw);
}

SRTReceiveBuffer::Held* SRTReceiveBuffer::held(uint32_t sequence) {
    Held& slot = slots_[sequence % capacity];
    return slot.present && slot.sequence == sequence ? &slot : nullptr;
}

void SRTReceiveBuffer::store(uint32_t sequence, int64_t timestamp, SRT::ByteView payload) {
    if (SRT::sequenceDistance(nextDeliver_, sequence) >= int64_t(capacity)) {
        // Beyond the window. With packets still waiting it is not kept (it is given up with the
        // other numbers past the window when delivery reaches them); with none the window
        // moves to it.
        if (heldCount_ > 0) return;
        skipTo(sequence);
    }
    Held& slot = slots_[sequence % capacity];
    if (!slot.present) ++heldCount_;
    slot.present = true;
    slot.sequence = sequence;
    slot.timestamp = timestamp;
    slot.payload.assign(payload.begin(), payload.end());
}

void SRTReceiveBuffer::skipTo(uint32_t to) {
    const int64_t skipped = SRT::sequenceDistance(nextDeliver_, to);
    if (skipped <= 0) return;
    std::erase_if(losses_, [&](const auto& loss) { return SRT::sequenceDistance(loss.first, to) > 0; });
    count([&](SRTReceiverStatistics& s) { s.packetsDropped += skipped; });
    nextDeliver_ = to;
}

void SRTReceiveBuffer::dataReceived(SRT::ByteView packet, int64_t nowNs) {
    if (packet.size() < packetHeaderSize) return;
    const uint32_t sequence = *SRT::beUInt32(packet, 0) & sequenceNumberMask;
    const uint32_t flags = *SRT::beUInt32(packet, 4);
    const bool retransmitted = flags & retransmittedBit;
    const int64_t timestamp = unwrapTimestamp(*SRT::beUInt32(packet, 8));
    SRT::ByteView payload = packet.subspan(packetHeaderSize);

    if (flags & keyBits) {
        if (!crypto_) return;
        scratch_.assign(payload.begin(), payload.end());
        if (!crypto_->crypt(scratch_, sequence)) return;
        payload = scratch_;
    }
    count([&](SRTReceiverStatistics& s) {
        s.packetsReceived += 1;
        s.bytesReceived += packet.size();
    });
    packetsSinceRate_ += 1;
    bytesSinceRate_ += int64_t(packet.size());

    if (!retransmitted) {
        const int64_t offset = nowNs / 1000 - timestamp;
        windowMinUs_ = windowMinUs_ ? std::min(*windowMinUs_, offset) : offset;
        if (!baseUs_) baseUs_ = offset;
    }
    if (SRT::sequenceDistance(nextDeliver_, sequence) < 0) return;

    const int64_t c = SRT::sequenceDistance(highest_, sequence);
    if (c <= 0) {
        if (losses_.erase(sequence) > 0) {
            count([](SRTReceiverStatistics& s) { s.packetsRecovered += 1; });
        } else if (held(sequence)) {
            return;
        }
    } else if (c > 1) {
        const int64_t missing = std::min<int64_t>(c - 1, capacity);
        std::vector<uint32_t> numbers;
        numbers.reserve(size_t(missing));
        for (int64_t k = 1; k <= missing; ++k) {
            const uint32_t number = advanced(highest_, k);
            // Numbers far past the window are not tracked; they are given up when it moves.
            if (SRT::sequenceDistance(nextDeliver_, number) >= int64_t(2 * capacity)) break;
            if (losses_.emplace(number, nowNs).second) numbers.push_back(number);
        }
        const auto entered = int64_t(numbers.size());
        if (entered > 0) count([&](SRTReceiverStatistics& s) { s.packetsLost += entered; });
        sendNak(std::move(numbers));
    }
    if (c > 0) highest_ = sequence;
    store(sequence, timestamp, payload);
}

void SRTReceiveBuffer::sendNak(std::vector<uint32_t> numbers) {
    if (numbers.empty()) return;
    std::sort(numbers.begin(), numbers.end(),
              [](uint32_t a, uint32_t b) { return SRT::sequenceDistance(a, b) > 0; });
    std::vector<SRT::LossRun> runs;
    for (const uint32_t number : numbers) {
        if (!runs.empty() && successor(runs.back().last) == number) {
            runs.back().last = number;
        } else {
            if (runs.size() == maximumNakRanges) break;
            runs.push_back({number, number});
        }
    }
    sendControl_(SRT::ControlType::nak, 0, SRT::encodeLossList(runs));
}

void SRTReceiveBuffer::periodicNak(int64_t nowNs) {
    lastNakSweepNs_ = nowNs;
    if (losses_.empty()) return;
    const double intervalUs = std::max((rttUs_ + 4 * rttVarUs_) / 2, 20'000.0);
    const auto intervalNs = int64_t(intervalUs * 1000);
    std::vector<uint32_t> numbers;
    for (auto& [number, reported] : losses_) {
        if (nowNs - reported >= intervalNs) {
            numbers.push_back(number);
            reported = nowNs;
        }
    }
    sendNak(std::move(numbers));
}

void SRTReceiveBuffer::sendAck(int64_t nowNs) {
    lastAckNs_ = nowNs;
    uint32_t acknowledged = successor(highest_);
    for (const auto& loss : losses_) {
        if (SRT::sequenceDistance(acknowledged, loss.first) < 0) acknowledged = loss.first;
    }
    if (SRT::sequenceDistance(acknowledged, nextDeliver_) > 0) acknowledged = nextDeliver_;
    ackNumber_ = ackNumber_ == 0xFFFFFFFF ? 1 : ackNumber_ + 1;
    SRT::Bytes body;
    SRT::appendBE(body, acknowledged);
    SRT::appendBE(body, uint32_t(rttUs_));
    SRT::appendBE(body, uint32_t(rttVarUs_));
    SRT::appendBE(body, heldCount_ >= capacity ? 0 : uint32_t(capacity - heldCount_));
    SRT::appendBE(body, recvRatePackets_);
    SRT::appendBE(body, std::max<uint32_t>(recvRatePackets_, 10'000));
    SRT::appendBE(body, recvRateBytes_);
    sendControl_(SRT::ControlType::ack, ackNumber_, std::move(body));
    ackSentNs_[ackNumber_] = nowNs;
    if (ackSentNs_.size() > ackHistoryLimit) {
        std::vector<uint32_t> numbers;
        numbers.reserve(ackSentNs_.size());
        for (const auto& entry : ackSentNs_) numbers.push_back(entry.first);
        std::nth_element(numbers.begin(), numbers.begin() + 99, numbers.end());
        for (size_t k = 0; k < 100; ++k) ackSentNs_.erase(numbers[k]);
    }
}

void SRTReceiveBuffer::ackackReceived(uint32_t ackNumber, int64_t nowNs) {
    const auto found = ackSentNs_.find(ackNumber);
    if (found == ackSentNs_.end()) return;
    const int64_t sentNs = found->second;
    ackSentNs_.erase(found);
    const double sample = nowNs > sentNs ? double(nowNs - sentNs) / 1000 : 0;
    const double old = rttUs_;
    rttVarUs_ = 0.75 * rttVarUs_ + 0.25 * std::fabs(old - sample);
    rttUs_ = 0.875 * old + 0.125 * sample;
    count([&](SRTReceiverStatistics& s) { s.roundTripMs = rttUs_ / 1000; });
}

void SRTReceiveBuffer::dropRequested(SRT::ByteView contents) {
    if (contents.size() < 8) return;
    const uint32_t first = *SRT::beUInt32(contents, 0) & sequenceNumberMask;
    const uint32_t last = *SRT::beUInt32(contents, 4) & sequenceNumberMask;
    const int64_t span = std::clamp<int64_t>(SRT::sequenceDistance(first, last), 0, capacity);
    for (int64_t k = 0; k <= span; ++k) losses_.erase(advanced(first, k));
}

void SRTReceiveBuffer::followDrift(int64_t nowNs) {
    if (nowNs - windowStartNs_ < oneSecondNs) return;
    windowStartNs_ = nowNs;
    if (windowMinUs_ && baseUs_) *baseUs_ += std::clamp<int64_t>(*windowMinUs_ - *baseUs_, -1000, 1000);
    windowMinUs_.reset();
    const double elapsed = double(nowNs - rateWindowNs_) / 1e9;
    if (elapsed > 0) {
        recvRatePackets_ = uint32_t(std::min(double(packetsSinceRate_) / elapsed, 4294967295.0));
        recvRateBytes_ = uint32_t(std::min(double(bytesSinceRate_) / elapsed, 4294967295.0));
    }
    packetsSinceRate_ = 0;
    bytesSinceRate_ = 0;
    rateWindowNs_ = nowNs;
}

bool SRTReceiveBuffer::due(const Held& packet, int64_t nowUs) const {
    return nowUs >= packet.timestamp + *baseUs_ + latencyUs_;
}

void SRTReceiveBuffer::deliver(int64_t nowNs) {
    if (!baseUs_) return;
    const int64_t nowUs = nowNs / 1000;
    SRT::Bytes output;
    while (heldCount_ > 0 && SRT::sequenceDistance(nextDeliver_, highest_) >= 0) {
        if (Held* packet = held(nextDeliver_)) {
            if (!due(*packet, nowUs)) break;
            output.insert(output.end(), packet->payload.begin(), packet->payload.end());
            packet->present = false;
            packet->payload.clear();
            --heldCount_;
            nextDeliver_ = successor(nextDeliver_);
            continue;
        }
        // Every held packet lies inside the window, so this search finds the first of them.
        Held* found = nullptr;
        uint32_t number = nextDeliver_;
        for (uint32_t step = 0; step < capacity && SRT::sequenceDistance(number, highest_) >= 0; ++step) {
            if ((found = held(number))) break;
            number = successor(number);
        }
        if (!found || !due(*found, nowUs)) break;
        skipTo(number);
    }
    if (!output.empty()) deliver_(std::move(output));
}

void SRTReceiveBuffer::tick(int64_t nowNs) {
    followDrift(nowNs);
    deliver(nowNs);
    if (lastAckNs_ <= nowNs && nowNs - lastAckNs_ >= ackIntervalNs) sendAck(nowNs);
    if (lastNakSweepNs_ <= nowNs && nowNs - lastNakSweepNs_ >= nakSweepIntervalNs) periodicNak(nowNs);
}

SRTReceiverStatistics SRTReceiveBuffer::statistics() const {
    std::lock_guard guard(lock_);
    return stats_;
}

}  // namespace velmorant
