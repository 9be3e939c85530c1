/*
 * Keeps a single optional slot under a mutex: post overwrites it, take empties it, and both use
 * the caller's clock reading.
 */
#include "control/DiagnosticsFocusInbox.h"

#include <utility>

namespace velmorant {

DiagnosticsFocusInbox& DiagnosticsFocusInbox::shared() {
    static DiagnosticsFocusInbox* inbox = new DiagnosticsFocusInbox;  // posts may come until the process ends
    return *inbox;
}

void DiagnosticsFocusInbox::post(std::string id, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    pending_.emplace(std::move(id), now);
}

std::optional<std::string> DiagnosticsFocusInbox::take(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    // Moving out of an optional leaves it engaged, so the exchange is what really empties the
    // slot.
    auto request = std::exchange(pending_, std::nullopt);
    if (!request || now - request->second > lifetime) return std::nullopt;
    return std::move(request->first);
}

}  // namespace velmorant
