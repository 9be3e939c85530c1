/*
 * Maps the timeline's framing and three flags onto the defaults store, reading the store at each
 * call and keeping no copy. Every access allows for a null store.
 */
#include "ui/timeline/model/TimelineInterfaceSettings.h"

#include "settings/DefaultsKeyChanges.h"
#include "settings/DefaultsStore.h"
#include "settings/SettingsReaders.h"

namespace velmorant {

TimelineInterfaceSettings::TimelineInterfaceSettings(std::shared_ptr<DefaultsStore> defaults)
    : defaults_(std::move(defaults)) {}

TimelineFraming TimelineInterfaceSettings::framing() const {
    return defaults_ ? storedTimelineFraming(*defaults_) : TimelineFraming::upNext;
}

void TimelineInterfaceSettings::setFraming(TimelineFraming framing) {
    // Compares with the resolved framing, so choosing Up Next while nothing is stored writes
    // nothing.
    if (defaults_ && storedTimelineFraming(*defaults_) != framing) storeTimelineFraming(*defaults_, framing);
}

bool TimelineInterfaceSettings::tipsShow() const { return flag(tipsShowKey, true); }
bool TimelineInterfaceSettings::removeLearned() const { return flag(removeLearnedKey, false); }
bool TimelineInterfaceSettings::clipLearned() const { return flag(clipLearnedKey, false); }
void TimelineInterfaceSettings::setRemoveLearned(bool learned) { setFlag(removeLearnedKey, learned); }
void TimelineInterfaceSettings::setClipLearned(bool learned) { setFlag(clipLearnedKey, learned); }

bool TimelineInterfaceSettings::flag(const char* key, bool fallback) const {
    return defaults_ ? SettingsReaders::flag(defaults_->object(key)).value_or(fallback) : fallback;
}

void TimelineInterfaceSettings::setFlag(const char* key, bool on) {
    // Here the stored flag is compared before any fallback: an absent flag differs from both true
    // and false, so a first write of false is stored even where false is the default.
    if (defaults_ && SettingsReaders::flag(defaults_->object(key)) != on) defaults_->set(key, on);
}

void TimelineInterfaceSettings::observe(ConnectionBag& into, const std::function<void()>& listener) const {
    if (!defaults_) return;
    // The key's data pointer can serve as a C string only because the view covers a whole string
    // literal.
    for (const char* key : {timelineFramingKey.data(), tipsShowKey, removeLearnedKey, clipLearnedKey})
        into.add(DefaultsKeyChanges::observe(*defaults_, key, listener));
}

}  // namespace velmorant
