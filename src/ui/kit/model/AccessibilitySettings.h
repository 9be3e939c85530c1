#pragma once
// The system's accessibility preferences as the interface reads them: reduce motion, increase
// contrast, reduce transparency, differentiate without colour, and the appearance. Qt has no
// query for these, so the values come from environment variables that force them
// ("VELMORANT_REDUCE_MOTION", "VELMORANT_INCREASE_CONTRAST", "VELMORANT_REDUCE_TRANSPARENCY",
// "VELMORANT_DIFFERENTIATE_WITHOUT_COLOR" set to 1; "VELMORANT_APPEARANCE" light or dark), read
// once at start. Tests install a settable instance. Main thread only. The colour scheme a
// widget is drawn in is the widget library's (ui/kit/AccessibilitySettings.h).
#include <functional>
#include <memory>
#include <optional>

#include "base/Connection.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

class AccessibilitySettings {
public:
    struct Values {
        bool reduceMotion = false;
        bool increaseContrast = false;
        bool reduceTransparency = false;
        bool differentiateWithoutColor = false;
        /// The system's appearance; none when it states no preference.
        std::optional<ColorScheme> appearance;
        bool operator==(const Values&) const = default;
    };

    virtual ~AccessibilitySettings() = default;
    const Values& values() const { return values_; }
    bool reduceMotion() const { return values_.reduceMotion; }
    bool increaseContrast() const { return values_.increaseContrast; }
    bool reduceTransparency() const { return values_.reduceTransparency; }
    bool differentiateWithoutColor() const { return values_.differentiateWithoutColor; }

    /// `listener` hears every change of the values until the connection ends.
    [[nodiscard]] Connection connect(std::function<void(const Values&)> listener) {
        return changed_.connect(std::move(listener));
    }

    /// The process's settings: the environment's unless another was installed.
    static AccessibilitySettings& current();
    /// Installs `settings` as the current ones (none: back to the environment's).
    static void install(std::shared_ptr<AccessibilitySettings> settings);
    /// The values the environment variables force.
    static Values fromEnvironment();

protected:
    explicit AccessibilitySettings(Values values) : values_(values) {}
    void change(Values values) {
        if (values == values_) return;
        values_ = values;
        changed_.emit(values_);
    }

private:
    Values values_;
    Signal<const Values&> changed_;
};

/// Settings whose values are set by their owner (tests, and a desktop watcher).
class SettableAccessibilitySettings final : public AccessibilitySettings {
public:
    explicit SettableAccessibilitySettings(Values values = {}) : AccessibilitySettings(values) {}
    void set(Values values) { change(values); }
};

}  // namespace velmorant
