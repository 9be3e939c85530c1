#pragma once
// Keeps the desktop awake over D-Bus: a "sleep:idle" block inhibitor of the login manager (held
// as the file descriptor it returns) and a screen saver inhibit cookie of the desktop session.
// Where a bus or a service is missing, the hold keeps what it could get and the log says once
// what is missing; the show carries on either way.
#include <optional>
#include <string>

#include "app/StayAwake.h"

namespace velmorant {

class DBusStayAwake final : public StayAwake {
public:
    /// "who" of the inhibitors and the screen saver's application name.
    static constexpr const char* applicationName = "Velmorant Vazaro";

    /// Over the machine's system bus and the desktop session's bus.
    DBusStayAwake() = default;
    /// Over the named Qt D-Bus connections (the login manager's and the screen saver's).
    DBusStayAwake(std::string systemConnection, std::string sessionConnection)
        : systemConnection_(std::move(systemConnection)), sessionConnection_(std::move(sessionConnection)) {}

    std::unique_ptr<Hold> begin(const std::string& reason) override;

private:
    std::optional<std::string> systemConnection_, sessionConnection_;
    bool loggedMissingSleepBlock_ = false;
    bool loggedMissingScreenSaver_ = false;
};

}  // namespace velmorant
