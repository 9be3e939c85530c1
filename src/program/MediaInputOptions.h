#pragma once
// Options of one media input (an input that plays a media playlist), kept per media source.
#include <optional>

#include <nlohmann/json.hpp>

namespace velmorant {

struct MediaInputOptions {
    /// Absent: the caller's default applies.
    std::optional<bool> loops;
    /// Plays when the input goes to Program; re-cued, paused, when it leaves.
    bool autoPlay = true;

    bool operator==(const MediaInputOptions&) const = default;
};

/// {"loops" (only when set), "autoPlay"}.
nlohmann::json toJson(const MediaInputOptions& options);
/// "loops" absent stays absent, "autoPlay" absent gives true; a value of the wrong type (or a
/// value that is not an object) is a JsonDecodeError.
MediaInputOptions mediaInputOptionsFromJson(const nlohmann::json& json);

}  // namespace velmorant
