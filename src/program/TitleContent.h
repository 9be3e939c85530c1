#pragma once
// A two-line title overlay: its layout template, its lines and its accent colour.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmorant {

enum class TitleTemplate { lowerThird, centre };
constexpr std::array<TitleTemplate, 2> allTitleTemplates{TitleTemplate::lowerThird, TitleTemplate::centre};
std::string_view toString(TitleTemplate value);
std::optional<TitleTemplate> titleTemplateFromString(std::string_view text);

enum class TitleAccent { blue, red, orange, green, purple, black };
constexpr std::array<TitleAccent, 6> allTitleAccents{TitleAccent::blue,  TitleAccent::red,    TitleAccent::orange,
                                                     TitleAccent::green, TitleAccent::purple, TitleAccent::black};
std::string_view toString(TitleAccent value);
std::optional<TitleAccent> titleAccentFromString(std::string_view text);

struct TitleContent {
    TitleTemplate template_ = TitleTemplate::lowerThird;  // "template" in JSON
    std::string line1;
    std::string line2;
    TitleAccent accent = TitleAccent::blue;

    /// Both lines trimmed of spaces and tabs, the empty ones left out, joined with " — ";
    /// "Empty title" when both are empty.
    std::string summary() const;

    bool operator==(const TitleContent&) const = default;
};

/// `text` without leading and trailing spaces and tabs (line breaks stay).
std::string trimmedTitleLine(std::string_view text);

/// {"template", "line1", "line2", "accent"}, all four always written.
nlohmann::json toJson(const TitleContent& title);
/// Never fails because of a field: a missing key or a value of the wrong kind (an unknown
/// template or accent word too) takes its default. Throws JsonDecodeError only when `json`
/// is not an object.
TitleContent titleContentFromJson(const nlohmann::json& json);

}  // namespace velmorant

template <>
struct std::hash<velmorant::TitleContent> {
    size_t operator()(const velmorant::TitleContent& title) const noexcept;
};
