/*
 * Turns repeated on-duty reports into single begin and end steps, using held_ to spot a change and
 * retired_ to refuse further ones.
 */
#include "engine/OnDutyActivity.h"

#include <string>

#include "diagnostics/AppLog.h"

namespace velmorant {

OnDutyActivity::OnDutyActivity(std::shared_ptr<StayAwake> stayAwake) : stayAwake_(std::move(stayAwake)) {}

OnDutyActivity::~OnDutyActivity() = default;

void OnDutyActivity::set(bool onDuty) {
    if (retired_ || onDuty == held_) return;
    if (!onDuty) {
        end();
        return;
    }
    if (stayAwake_) token_ = stayAwake_->begin(std::string(reason));
    // Set even when there is no StayAwake and so no token, which keeps the change check and the
    // logging working.
    held_ = true;
    AppLog::shared().notice(LogCategory::app, [] { return std::string(beganMessage); });
}

void OnDutyActivity::retire() {
    if (!retired_ && held_) end();
    retired_ = true;
}

void OnDutyActivity::end() {
    token_.reset();
    held_ = false;
    AppLog::shared().notice(LogCategory::app, [] { return std::string(endedMessage); });
}

}  // namespace velmorant
