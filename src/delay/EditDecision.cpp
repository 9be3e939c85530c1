/*
 * Converts edit decisions to and from their stored JSON and hashes them. A decision nests its
 * action in the one-key form, so reading one runs through editActionFromJson() and
 * OneKeyJson::decodeCase(), whose errors pass straight to the caller. Writing and reading share
 * the same key and case names, which must change together or saved edits no longer load.
 */
#include "delay/EditDecision.h"

#include "delay/OneKeyJson.h"

namespace velmorant {

std::string_view EditAction::logWord() const {
    switch (kind_) {
        case Kind::keep: return "Restore";
        case Kind::remove: return "Remove";
        case Kind::replace: return "Replace";
        case Kind::cut: return "Blade";
    }
    return "Restore";
}

nlohmann::json toJson(const EditAction& action) {
    switch (action.kind()) {
        case EditAction::Kind::keep: return OneKeyJson::encodeCase("keep");
        case EditAction::Kind::remove: return OneKeyJson::encodeCase("remove");
        case EditAction::Kind::replace:
            return OneKeyJson::encodeCase("replace", {{"assetID", action.assetID().toString()}});
        case EditAction::Kind::cut: return OneKeyJson::encodeCase("cut");
    }
    return OneKeyJson::encodeCase("keep");
}

EditAction editActionFromJson(const nlohmann::json& json) {
    auto [index, payload] = OneKeyJson::decodeCase(json, "action", {"keep", "remove", "replace", "cut"});
    // The index is a position in the name list above, so the list and these cases must keep the
    // same order. decodeCase() has already refused unknown names, which leaves only "cut" for the
    // default.
    switch (index) {
        case 0: return EditAction::keep();
        case 1: return EditAction::remove();
        case 2: return EditAction::replace(Json::uuidAt(payload, "assetID"));
        default: return EditAction::cut();
    }
}

nlohmann::json toJson(const EditDecision& d) {
    // nlohmann::json keeps object keys sorted, which is the order the file is written in.
    return nlohmann::json{
        {"id", d.id.toString()},
        {"sourceStart", d.sourceStart},
        {"sourceEnd", d.sourceEnd},
        {"action", toJson(d.action)},
        {"reason", d.reason},
        {"createdAt", Json::formatDate(d.createdAt)},
        {"isAutomatic", d.isAutomatic},
    };
}

namespace {
// Treats an explicit null like a missing key, so the optional fields take their defaults in both
// cases. The object check must come first.
bool absent(const nlohmann::json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() || it->is_null();
}
}  // namespace

EditDecision editDecisionFromJson(const nlohmann::json& json, Date readingTime) {
    Json::requireObject(json, "edit decision");
    EditDecision d;
    // A decision stored without an id gets a different one on each reading, so two readings of it
    // never match by id.
    d.id = absent(json, "id") ? Uuid::random() : Json::uuidAt(json, "id");
    d.sourceStart = Json::int64At(json, "sourceStart");
    d.sourceEnd = Json::int64At(json, "sourceEnd");
    d.action = editActionFromJson(Json::required(json, "action"));
    d.reason = absent(json, "reason") ? std::string() : Json::stringAt(json, "reason");
    d.createdAt = absent(json, "createdAt") ? readingTime : Json::dateAt(json, "createdAt");
    d.isAutomatic = absent(json, "isAutomatic") ? false : Json::boolAt(json, "isAutomatic");
    return d;
}

}  // namespace velmorant

// Covers the same seven fields that equality compares. A field dropped from equality must be
// dropped here too, or equal decisions could hash differently.
size_t std::hash<velmorant::EditDecision>::operator()(const velmorant::EditDecision& d) const noexcept {
    size_t h = std::hash<velmorant::Uuid>()(d.id);
    // Folds in the hash so far, which makes the order of the calls matter: swapping the start and
    // end frames normally gives another result.
    auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<int64_t>()(d.sourceStart));
    mix(std::hash<int64_t>()(d.sourceEnd));
    mix(std::hash<velmorant::EditAction>()(d.action));
    mix(std::hash<std::string>()(d.reason));
    mix(std::hash<int64_t>()(d.createdAt.time_since_epoch().count()));
    mix(std::hash<bool>()(d.isAutomatic));
    return h;
}
