#pragma once
// How Program changes from one source to another. Stored as {"cut":{}}, {"fade":{"seconds":s}}
// or {"dissolve":{"seconds":s}}. Seconds are not validated: zero or less behaves as a cut.
#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmorant {

struct TransitionStyle {
    enum class Kind { cut, fade, dissolve };

    Kind kind = Kind::cut;
    /// Only meaningful for fade and dissolve.
    double seconds = 0;

    static constexpr TransitionStyle cut() { return TransitionStyle{Kind::cut, 0}; }
    static constexpr TransitionStyle fade(double seconds) { return TransitionStyle{Kind::fade, seconds}; }
    static constexpr TransitionStyle dissolve(double seconds) { return TransitionStyle{Kind::dissolve, seconds}; }

    bool isTimed() const { return kind != Kind::cut; }
    /// "Cut", "Fade", "Cross dissolve".
    std::string_view logWord() const;

    friend bool operator==(const TransitionStyle& a, const TransitionStyle& b) {
        if (a.kind != b.kind) return false;
        return a.kind == Kind::cut || a.seconds == b.seconds;
    }
};

nlohmann::json toJson(const TransitionStyle& style);
/// Exactly one of the members "cut", "fade", "dissolve" (others are ignored), holding an object;
/// "fade" and "dissolve" need a number "seconds". Throws ProgramDecodingError otherwise.
TransitionStyle transitionStyleFromJson(const nlohmann::json& json);

inline void to_json(nlohmann::json& json, const TransitionStyle& style) { json = toJson(style); }
inline void from_json(const nlohmann::json& json, TransitionStyle& style) { style = transitionStyleFromJson(json); }

}  // namespace velmorant

template <>
struct std::hash<velmorant::TransitionStyle> {
    size_t operator()(const velmorant::TransitionStyle& style) const noexcept;
};
