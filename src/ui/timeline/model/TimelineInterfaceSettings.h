#pragma once
// The timeline's stored interface flags and framing, read and written in the user defaults
// under the keys the menus and the Settings window use, with one change signal for all four.
// Main thread.
#include <functional>
#include <memory>

#include "base/Connection.h"
#include "ui/timeline/model/TimelineFraming.h"

namespace velmorant {

class DefaultsStore;

class TimelineInterfaceSettings {
public:
    static constexpr const char* tipsShowKey = "deck.tips.show";
    static constexpr const char* removeLearnedKey = "deck.tips.removeLearned";
    static constexpr const char* clipLearnedKey = "deck.tips.clipLearned";

    /// No store: the defaults are read and writes are dropped.
    explicit TimelineInterfaceSettings(std::shared_ptr<DefaultsStore> defaults);

    TimelineFraming framing() const;
    void setFraming(TimelineFraming framing);
    /// Default true.
    bool tipsShow() const;
    /// Default false.
    bool removeLearned() const;
    bool clipLearned() const;
    /// Writes only a change, so listeners hear nothing for an equal value.
    void setRemoveLearned(bool learned);
    void setClipLearned(bool learned);

    /// `listener` hears every write of any of the four keys, whoever wrote it, while `into` lives.
    void observe(ConnectionBag& into, const std::function<void()>& listener) const;

private:
    bool flag(const char* key, bool fallback) const;
    void setFlag(const char* key, bool on);

    std::shared_ptr<DefaultsStore> defaults_;
};

}  // namespace velmorant
