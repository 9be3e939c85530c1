#pragma once
// Keeps this computer and its displays awake for exactly as long as the show runs: the status
// tick says every time whether it runs, and only changes act. Once retired it never keeps the
// computer awake again. Main thread only.
#include <memory>
#include <string_view>

#include "app/StayAwake.h"

namespace velmorant {

class OnDutyActivity final {
public:
    static constexpr std::string_view reason = "Velmorant Vazaro is recording, streaming or sending Program";
    static constexpr std::string_view beganMessage = "Keeping this computer and its displays awake while the show runs";
    static constexpr std::string_view endedMessage = "The show is over: this computer may sleep again";

    /// `stayAwake` may be null: the activity is then kept as a state without asking anyone.
    explicit OnDutyActivity(std::shared_ptr<StayAwake> stayAwake);
    /// Ends a held activity without logging.
    ~OnDutyActivity();
    OnDutyActivity(const OnDutyActivity&) = delete;
    OnDutyActivity& operator=(const OnDutyActivity&) = delete;

    /// Begins (logged) or ends (logged) the activity when `onDuty` differs from whether one is
    /// held; does nothing once retired.
    void set(bool onDuty);
    /// Ends a held activity (logged) and never begins one again.
    void retire();

    bool isHeld() const { return held_; }
    bool isRetired() const { return retired_; }

private:
    void end();

    std::shared_ptr<StayAwake> stayAwake_;
    std::unique_ptr<StayAwake::Hold> token_;
    bool held_ = false;
    bool retired_ = false;
};

}  // namespace velmorant
