/*
 * Turns a title into display text, JSON and a hash, and rebuilds it from JSON. Each enum's
 * toString holds the words, and the matching parser walks the header's array of values and
 * compares against them, so a new value needs both a case and an array entry. JSON and the hash
 * use the lines exactly as held; only summary trims them, through trimmedTitleLine.
 */
#include "program/TitleContent.h"

#include "base/Hash.h"
#include "base/Json.h"

namespace velmorant {

std::string_view toString(TitleTemplate value) {
    switch (value) {
        case TitleTemplate::lowerThird: return "lowerThird";
        case TitleTemplate::centre: return "centre";
    }
    // Reached only by a number cast to the enum that names none of its values.
    return "lowerThird";
}

std::optional<TitleTemplate> titleTemplateFromString(std::string_view text) {
    for (auto t : allTitleTemplates)
        if (toString(t) == text) return t;
    return std::nullopt;
}

std::string_view toString(TitleAccent value) {
    switch (value) {
        case TitleAccent::blue: return "blue";
        case TitleAccent::red: return "red";
        case TitleAccent::orange: return "orange";
        case TitleAccent::green: return "green";
        case TitleAccent::purple: return "purple";
        case TitleAccent::black: return "black";
    }
    return "blue";
}

std::optional<TitleAccent> titleAccentFromString(std::string_view text) {
    for (auto a : allTitleAccents)
        if (toString(a) == text) return a;
    return std::nullopt;
}

std::string trimmedTitleLine(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    // Text made only of blanks leaves begin equal to end and gives an empty string; "  A " stops
    // at begin 2 and end 3 and gives "A".
    return std::string(text.substr(begin, end - begin));
}

std::string TitleContent::summary() const {
    std::string a = trimmedTitleLine(line1), b = trimmedTitleLine(line2);
    if (a.empty() && b.empty()) return "Empty title";
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + " — " + b;
}

nlohmann::json toJson(const TitleContent& title) {
    return {{"template", toString(title.template_)},
            {"line1", title.line1},
            {"line2", title.line2},
            {"accent", toString(title.accent)}};
}

TitleContent titleContentFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "title");
    TitleContent title;
    // A missing key and a value that is not a string look the same to the callers below, which
    // then leave the member at its initial value.
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = json.find(key);
        if (it == json.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    if (auto t = text("template")) title.template_ = titleTemplateFromString(*t).value_or(TitleTemplate::lowerThird);
    if (auto l = text("line1")) title.line1 = *l;
    if (auto l = text("line2")) title.line2 = *l;
    if (auto a = text("accent")) title.accent = titleAccentFromString(*a).value_or(TitleAccent::blue);
    return title;
}

}  // namespace velmorant

// Covers the same four members as the defaulted equality, so equal titles hash alike. The lines go
// in untrimmed because equality also tells "A" from "A ".
size_t std::hash<velmorant::TitleContent>::operator()(const velmorant::TitleContent& t) const noexcept {
    size_t seed = std::hash<int>()(int(t.template_));
    velmorant::hashCombine(seed, std::hash<std::string>()(t.line1));
    velmorant::hashCombine(seed, std::hash<std::string>()(t.line2));
    velmorant::hashCombine(seed, std::hash<int>()(int(t.accent)));
    return seed;
}
