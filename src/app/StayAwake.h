#pragma once
// The desktop's way of keeping this computer and its displays awake: a hold begun with a reason
// lasts until it is destroyed. The engines ask through this interface only; the application
// gives them the desktop's implementation, tests a recording fake.
#include <memory>
#include <string>

namespace velmorant {

class StayAwake {
public:
    /// Keeps the computer awake while it lives; destroying it lets the computer sleep again.
    class Hold {
    public:
        virtual ~Hold() = default;
    };

    virtual ~StayAwake() = default;
    /// Begins keeping this computer and its displays awake. Never fails: where the desktop
    /// offers no way, the hold does nothing (the implementation says so in the log).
    virtual std::unique_ptr<Hold> begin(const std::string& reason) = 0;
};

}  // namespace velmorant
