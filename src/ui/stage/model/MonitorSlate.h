#pragma once
// What a stage monitor shows over its picture when there is nothing to see yet: the record a
// monitor fills (title, symbol, message, spinner, progress and up to two actions), and how it
// resolves against the model while shown. `MonitorSlateView` lays it out.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmorant {


struct MonitorSlate {
    enum class Style { slate, card };

    struct Confirm {
        std::string message;
        std::string confirmTitle;
        std::string cancelTitle;
        bool operator==(const Confirm&) const = default;
    };

    struct Action {
        std::string title;
        std::optional<std::string> help;
        bool isEnabled = true;
        bool prominent = false;
        std::optional<Confirm> confirm;
        /// Runs on the main thread, at most once per click.
        std::function<void()> run;
        /// Every field but `run`.
        bool operator==(const Action& other) const {
            return title == other.title && help == other.help && isEnabled == other.isEnabled &&
                   prominent == other.prominent && confirm == other.confirm;
        }
    };

    std::string title;
    std::string systemImage;
    std::optional<std::string> message;
    bool showsSpinner = false;
    std::optional<double> progress;
    std::vector<Action> actions;
    Style style = Style::slate;
    double topInset = 0;
    bool dimsVideo = false;
    /// Recomputes the changing parts (message, spinner, progress, actions) while shown; it holds
    /// what of the model it reads.
    std::function<MonitorSlate()> resolve;

    /// Every field but `resolve` (and the actions' `run`).
    bool operator==(const MonitorSlate& other) const {
        return title == other.title && systemImage == other.systemImage && message == other.message &&
               showsSpinner == other.showsSpinner && progress == other.progress && actions == other.actions &&
               style == other.style && topInset == other.topInset && dimsVideo == other.dimsVideo;
    }

    /// A slate in the slate style that dims the picture under it.
    static MonitorSlate dimming(std::string title, std::string symbol, std::optional<std::string> message,
                                bool spinner, std::vector<Action> actions = {});
    /// The slate shown for `given`: with a `resolve`, message, spinner, progress and actions come
    /// from `resolve`, everything else from `given`; otherwise `given` unchanged.
    static MonitorSlate resolved(const MonitorSlate& given);
    /// The bar's value: absent without progress; the fraction clamped to 0…1, a value below 0 or
    /// not a number reading 0.
    static std::optional<double> barValue(std::optional<double> progress);
    /// The actions that get a button: the first two.
    static size_t shownActionCount(const MonitorSlate& slate) { return std::min<size_t>(slate.actions.size(), 2); }
};

}  // namespace velmorant
