/*
 * Converts overlay slots to and from JSON and brings lists of them into the fixed form of four
 * slots. Errors are absorbed in steps on reading: unreadable content throws, the slot around it
 * catches that and stays empty, while a slot without a valid number makes the whole list count as
 * empty. Normalising then fills the gaps, so callers of the list reader get four slots either way.
 */
#include "program/OverlaySetting.h"

#include <algorithm>

#include "base/Hash.h"
#include "base/Json.h"

namespace velmorant {

namespace {
constexpr const char* keyCountError = "Invalid number of keys found, expected one.";

// Unwraps the value under "_0". The result is a reference into `wrapper`, which has to outlive it;
// `what` only names the place in the error text.
const nlohmann::json& payload(const nlohmann::json& wrapper, const char* what) {
    if (!wrapper.is_object()) throw JsonDecodeError(std::string(what) + ": expected an object");
    auto it = wrapper.find("_0");
    if (it == wrapper.end()) throw JsonDecodeError(std::string(what) + ": missing key \"_0\"");
    return *it;
}
}  // namespace

// The pointer leads into this object, so it is valid only while the content lives and still holds
// a media asset.
const Uuid* OverlayContent::mediaID() const {
    auto m = std::get_if<Media>(&value);
    return m ? &m->assetID : nullptr;
}

const TitleContent* OverlayContent::titleContent() const { return std::get_if<TitleContent>(&value); }

// An empty list matches no number, so all four slots come from the fallback.
std::vector<OverlaySetting> OverlaySetting::defaults() { return normalised({}); }

std::vector<OverlaySetting> OverlaySetting::normalised(const std::vector<OverlaySetting>& settings) {
    std::vector<OverlaySetting> result;
    for (int number = 1; number <= 4; ++number) {
        // The search takes the first match. Settings numbered 3, 1, 3, 7 give slot 1, an empty 2,
        // the first 3 and an empty 4.
        auto it = std::find_if(settings.begin(), settings.end(),
                               [&](const OverlaySetting& s) { return s.number == number; });
        result.push_back(it != settings.end() ? *it : OverlaySetting{number, std::nullopt, true});
    }
    return result;
}

nlohmann::json toJson(const OverlayContent& content) {
    if (auto id = content.mediaID()) return {{"media", {{"_0", id->toString()}}}};
    // The variant has just two alternatives, so without a media id the title pointer is not null.
    // A third alternative would need its own branch here and in the hash.
    return {{"title", {{"_0", toJson(*content.titleContent())}}}};
}

OverlayContent overlayContentFromJson(const nlohmann::json& json) {
    if (!json.is_object()) throw JsonDecodeError("overlay content: expected an object");
    const bool hasMedia = json.contains("media"), hasTitle = json.contains("title");
    // Equal flags mean both keys or neither. Other keys are not counted, so an extra one beside
    // "media" does no harm.
    if (hasMedia == hasTitle) throw JsonDecodeError(keyCountError);
    if (hasMedia) {
        const auto& id = payload(json["media"], "media");
        if (!id.is_string()) throw JsonDecodeError("media: expected UUID text");
        auto uuid = Uuid::parse(id.get<std::string>());
        if (!uuid) throw JsonDecodeError("media: not a valid UUID");
        return OverlayContent::media(*uuid);
    }
    return OverlayContent::title(titleContentFromJson(payload(json["title"], "title")));
}

nlohmann::json toJson(const OverlaySetting& setting) {
    nlohmann::json json = {{"number", setting.number}, {"fades", setting.fades}};
    if (setting.content) json["content"] = toJson(*setting.content);
    return json;
}

OverlaySetting overlaySettingFromJson(const nlohmann::json& json) {
    OverlaySetting setting;
    setting.number = Json::int32At(json, "number");
    if (auto it = json.find("content"); it != json.end() && !it->is_null()) {
        try {
            setting.content = overlayContentFromJson(*it);
        } catch (const JsonDecodeError&) {
            setting.content.reset();  // an unreadable content leaves the slot empty
        }
    }
    if (auto it = json.find("fades"); it != json.end() && it->is_boolean()) setting.fades = it->get<bool>();
    return setting;
}

nlohmann::json toJson(const std::vector<OverlaySetting>& settings) {
    auto array = nlohmann::json::array();
    for (const auto& s : settings) array.push_back(toJson(s));
    return array;
}

std::vector<OverlaySetting> overlaySettingsFromJson(const nlohmann::json& json) {
    std::vector<OverlaySetting> settings;
    try {
        if (!json.is_array()) throw JsonDecodeError("overlays: expected an array");
        for (const auto& item : json) settings.push_back(overlaySettingFromJson(item));
    } catch (const JsonDecodeError&) {
        // Slots read before the bad one are dropped too: one unreadable number among four leaves
        // four empty, fading slots.
        settings.clear();
    }
    return OverlaySetting::normalised(settings);
}

}  // namespace velmorant

// Equal settings have to give equal hashes, so only what operator== compares may go in here. An
// empty slot adds nothing for its content.
size_t std::hash<velmorant::OverlaySetting>::operator()(const velmorant::OverlaySetting& s) const noexcept {
    size_t seed = std::hash<int>()(s.number);
    velmorant::hashCombine(seed, std::hash<bool>()(s.fades));
    if (s.content) {
        if (auto id = s.content->mediaID())
            velmorant::hashCombine(seed, std::hash<velmorant::Uuid>()(*id));
        else
            velmorant::hashCombine(seed, std::hash<velmorant::TitleContent>()(*s.content->titleContent()));
    }
    return seed;
}
