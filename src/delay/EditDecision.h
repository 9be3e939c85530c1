#pragma once
// One edit of a half-open range of recorded frames before it airs on the delayed Program:
// restore (`keep`), `remove`, `replace` with a media item, or a `cut` point.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "base/Uuid.h"

namespace velmorant {

class EditAction {
public:
    enum class Kind { keep, remove, replace, cut };

    /// `keep`.
    EditAction() = default;
    static EditAction keep() { return EditAction(Kind::keep, {}); }
    static EditAction remove() { return EditAction(Kind::remove, {}); }
    /// `assetID` is the id of a media library item; the edit list only stores it.
    static EditAction replace(Uuid assetID) { return EditAction(Kind::replace, assetID); }
    static EditAction cut() { return EditAction(Kind::cut, {}); }

    Kind kind() const { return kind_; }
    /// The media item of `replace`; the nil UUID otherwise.
    const Uuid& assetID() const { return assetID_; }
    /// The word in log lines: "Restore", "Remove", "Replace", "Blade".
    std::string_view logWord() const;

    bool operator==(const EditAction&) const = default;

private:
    EditAction(Kind kind, Uuid assetID) : kind_(kind), assetID_(assetID) {}

    Kind kind_ = Kind::keep;
    Uuid assetID_;  // nil unless `replace`
};

/// {"keep": {}}, {"remove": {}}, {"replace": {"assetID": "<UUID>"}}, {"cut": {}}.
nlohmann::json toJson(const EditAction& action);
/// Throws JsonDecodeError; "Invalid number of keys found, expected one." when the object does
/// not name exactly one case.
EditAction editActionFromJson(const nlohmann::json& json);

struct EditDecision {
    Uuid id;
    /// First recorded frame of the range (for `cut`: the cut point).
    int64_t sourceStart = 0;
    /// First recorded frame after the range (for `cut`: equal to `sourceStart`).
    int64_t sourceEnd = 0;
    EditAction action;
    /// Short label for the edit history and log lines ("Blade", "Catch-up", or the caller's).
    std::string reason;
    Date createdAt;
    /// Made by the system (catch-up at pauses); undo passes over it.
    bool isAutomatic = false;

    bool operator==(const EditDecision&) const = default;
};

/// All seven keys; the date at whole seconds in UTC ("2025-03-01T18:30:05Z").
nlohmann::json toJson(const EditDecision& decision);
/// Strict about types, lenient about absent fields: a missing or null "id" gives a new random
/// id, "reason" the empty text, "createdAt" `readingTime`, "isAutomatic" false;
/// "sourceStart", "sourceEnd" and "action" are required. Throws JsonDecodeError.
EditDecision editDecisionFromJson(const nlohmann::json& json, Date readingTime);

}  // namespace velmorant

template <>
struct std::hash<velmorant::EditAction> {
    size_t operator()(const velmorant::EditAction& a) const noexcept {
        return std::hash<velmorant::Uuid>()(a.assetID()) * 31 + size_t(a.kind());
    }
};

template <>
struct std::hash<velmorant::EditDecision> {
    size_t operator()(const velmorant::EditDecision& d) const noexcept;
};
