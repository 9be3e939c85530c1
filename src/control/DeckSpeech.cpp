#include "control/DeckSpeech.h"

#include <algorithm>

namespace velmorant {

DeckSpeech::DeckSpeech() {
    pending_.reserve(8);
    spokenAlertIDs_.reserve(spokenAlertLimit + 1);
}

DeckSpeech::~DeckSpeech() = default;

DeckSpeech& DeckSpeech::shared() {
    static DeckSpeech speech;
    return speech;
}

void DeckSpeech::say(std::string_view text, bool high) {
    if (text.empty()) return;
    if (std::find(pending_.begin(), pending_.end(), text) == pending_.end()) pending_.emplace_back(text);
    pendingHigh_ = pendingHigh_ || high;
    if (scheduled_) return;
    if (!scheduler_) {
        flush();
        return;
    }
    scheduled_ = true;
    // The window is fixed by the batch's first line: later lines join it without moving it.
    flushWork_ = scheduler_->after(window, [this] { flush(); });
}

void DeckSpeech::setScheduler(MainScheduler* scheduler) {
    if (scheduler == scheduler_) return;
    if (scheduled_) flush();
    flushWork_.reset();
    spentWork_.reset();
    scheduler_ = scheduler;
}

void DeckSpeech::flush() {
    std::string joined;
    for (const std::string& line : pending_) {
        if (!joined.empty()) joined += ' ';
        joined += line;
    }
    const bool high = pendingHigh_;
    // The handle of the work running now is kept until the next flush: letting go of it inside
    // its own run would tear down the timer that is calling.
    spentWork_ = std::move(flushWork_);
    // Cleared before anything is spoken, so that a line said from the sink starts a new batch.
    pending_.clear();
    pendingHigh_ = false;
    scheduled_ = false;
    if (joined.empty()) return;
    if (sink_) sink_->announce(joined, high);
}

void DeckSpeech::markSpoken(const Uuid& id) {
    spokenAlertIDs_.push_back(id);
    if (spokenAlertIDs_.size() > spokenAlertLimit)
        spokenAlertIDs_.erase(spokenAlertIDs_.begin(),
                              spokenAlertIDs_.begin() + std::ptrdiff_t(spokenAlertIDs_.size() - spokenAlertLimit));
}

bool DeckSpeech::wasSpoken(const Uuid& id) const {
    return std::find(spokenAlertIDs_.begin(), spokenAlertIDs_.end(), id) != spokenAlertIDs_.end();
}

void DeckSpeech::reset() {
    flushWork_.reset();
    spentWork_.reset();
    pending_.clear();
    pendingHigh_ = false;
    scheduled_ = false;
    spokenAlertIDs_.clear();
    lastDeckKeyAt.reset();
}

}  // namespace velmorant
