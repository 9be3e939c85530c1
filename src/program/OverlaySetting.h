#pragma once
// The operator's four overlay slots as stored in the settings and in show projects.
#include <optional>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Uuid.h"
#include "program/TitleContent.h"

namespace velmorant {

/// What a slot shows: a media asset (a still or a video) or a title.
struct OverlayContent {
    struct Media {
        Uuid assetID;
        bool operator==(const Media&) const = default;
    };
    std::variant<Media, TitleContent> value;

    static OverlayContent media(Uuid assetID) { return {Media{assetID}}; }
    static OverlayContent title(TitleContent title) { return {std::move(title)}; }
    const Uuid* mediaID() const;
    const TitleContent* titleContent() const;

    bool operator==(const OverlayContent&) const = default;
};

struct OverlaySetting {
    int number = 1;  // 1 … 4
    std::optional<OverlayContent> content;
    bool fades = true;

    /// Slots 1 … 4, empty, fading.
    static std::vector<OverlaySetting> defaults();
    /// Exactly four slots in number order: for each number the first setting with it, else
    /// an empty fading slot. Other numbers and later duplicates are dropped.
    static std::vector<OverlaySetting> normalised(const std::vector<OverlaySetting>& settings);

    bool operator==(const OverlaySetting&) const = default;
};

/// {"media":{"_0":"<UUID>"}} or {"title":{"_0":{…}}}.
nlohmann::json toJson(const OverlayContent& content);
/// Throws JsonDecodeError: "Invalid number of keys found, expected one." when neither or both
/// of "media" and "title" are present; also for a payload that is not an object holding "_0",
/// a media id that is not UUID text, or a title that is not an object.
OverlayContent overlayContentFromJson(const nlohmann::json& json);

/// {"number", "fades", "content" (only when present)}.
nlohmann::json toJson(const OverlaySetting& setting);
/// "number" must be an integer (else JsonDecodeError); content that is missing, null or
/// unreadable gives an empty slot; "fades" missing or unreadable gives true.
OverlaySetting overlaySettingFromJson(const nlohmann::json& json);

nlohmann::json toJson(const std::vector<OverlaySetting>& settings);
/// The stored slot list, normalised; a list that cannot be read counts as empty.
std::vector<OverlaySetting> overlaySettingsFromJson(const nlohmann::json& json);

}  // namespace velmorant

template <>
struct std::hash<velmorant::OverlaySetting> {
    size_t operator()(const velmorant::OverlaySetting& setting) const noexcept;
};
