#pragma once
// How a setting of each value type is kept in the defaults store and read back:
//
//   bool                         flag            JSON boolean
//   double                       number          JSON number
//   int64_t                      integer         JSON integer
//   std::string                  text            string
//   std::optional<std::string>   optional text   string; the key is removed for none
//   raw-value enumerations       raw value       string; an unknown text reads as absent
//   std::optional<Uuid>          optional UUID   canonical text; removed for none
//   std::filesystem::path        folder          the path; an empty text reads as absent
//   std::optional<path>          optional file   the path; removed for none
//   anything else                JSON            nested JSON in the type's own coded form;
//                                                an optional structured value is removed for none
//
// The coded form of each structured type belongs to the module that defines the type; the
// `JsonCoding` specialisations below only name its functions (`toJson` and a `…FromJson`
// reader, or nlohmann's `to_json`/`from_json` where the module defines those).
#include <concepts>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/AudioBus.h"
#include "audio/AudioMixerSettings.h"
#include "audio/SwitcherAudioSetting.h"
#include "base/Json.h"
#include "base/Uuid.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDeviceID.h"
#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"
#include "devices/outputs/HardwareOutputSettings.h"
#include "devices/outputs/NDIOutputSettings.h"
#include "ingest/srt/SRTInputSetting.h"
#include "media/SoundBackground.h"
#include "program/MediaInputOptions.h"
#include "program/OverlaySetting.h"
#include "program/SwitcherInputSetting.h"
#include "program/SwitcherTransitionKind.h"
#include "program/TransitionStyle.h"
#include "delay/EmergencyFallback.h"
#include "settings/DefaultsStore.h"
#include "settings/SettingsEnums.h"
#include "settings/SettingsReaders.h"

namespace velmorant {

/// The raw-value enumerations among the settings, with their cases.
template <class Enum>
struct RawValueCases;
template <>
struct RawValueCases<RecordingCodec> {
    static constexpr const auto& cases = RecordingCodecs::allCases;
};
template <>
struct RawValueCases<SwitcherTransitionKind> {
    static constexpr std::array cases{SwitcherTransitionKind::fade, SwitcherTransitionKind::dip,
                                      SwitcherTransitionKind::wipe, SwitcherTransitionKind::slide,
                                      SwitcherTransitionKind::zoom};
};
template <>
struct RawValueCases<MockSource> {
    static constexpr const auto& cases = allMockSources;
};
template <>
struct RawValueCases<AppearanceMode> {
    static constexpr const auto& cases = allAppearanceModes;
};

template <class T>
concept RawValueEnum = std::is_enum_v<T> && requires { RawValueCases<T>::cases; };

/// encode(value) → JSON; decode(JSON) → value, throwing on anything it cannot read.
template <class T>
struct JsonCoding;

template <class T, T (*Decode)(const nlohmann::json&)>
struct OwnedJsonCoding {
    static nlohmann::json encode(const T& value) { return toJson(value); }
    static T decode(const nlohmann::json& json) { return Decode(json); }
};

/// A type coded through its own nlohmann `to_json`/`from_json`.
template <class T>
struct NlohmannJsonCoding {
    static nlohmann::json encode(const T& value) { return value; }
    static T decode(const nlohmann::json& json) { return json.get<T>(); }
};

template <> struct JsonCoding<CaptureDeviceID> : OwnedJsonCoding<CaptureDeviceID, captureDeviceIDFromJson> {};
template <> struct JsonCoding<CaptureConfiguration> : OwnedJsonCoding<CaptureConfiguration, captureConfigurationFromJson> {};
template <> struct JsonCoding<CaptureFormat> : OwnedJsonCoding<CaptureFormat, captureFormatFromJson> {};
template <> struct JsonCoding<SwitcherInputSetting> : OwnedJsonCoding<SwitcherInputSetting, switcherInputSettingFromJson> {};
template <> struct JsonCoding<SwitcherAudioSetting> : NlohmannJsonCoding<SwitcherAudioSetting> {};
template <> struct JsonCoding<OverlaySetting> : OwnedJsonCoding<OverlaySetting, overlaySettingFromJson> {};
template <> struct JsonCoding<MediaInputOptions> : OwnedJsonCoding<MediaInputOptions, mediaInputOptionsFromJson> {};
template <> struct JsonCoding<AudioMixerSettings> : NlohmannJsonCoding<AudioMixerSettings> {};
/// An array of bus raw texts; a value that is not an array, or holds a text that is no bus, fails.
template <> struct JsonCoding<std::set<AudioBus>> : NlohmannJsonCoding<std::set<AudioBus>> {};
template <> struct JsonCoding<HardwareOutputSettings> : OwnedJsonCoding<HardwareOutputSettings, hardwareOutputSettingsFromJson> {};
template <> struct JsonCoding<NDIOutputSettings> : OwnedJsonCoding<NDIOutputSettings, ndiOutputSettingsFromJson> {};
template <> struct JsonCoding<SRTInputSetting> : OwnedJsonCoding<SRTInputSetting, srtInputSettingFromJson> {};
template <> struct JsonCoding<TransitionStyle> : OwnedJsonCoding<TransitionStyle, transitionStyleFromJson> {};
template <> struct JsonCoding<EmergencyFallback> : OwnedJsonCoding<EmergencyFallback, emergencyFallbackFromJson> {};
template <> struct JsonCoding<SoundBackground> : OwnedJsonCoding<SoundBackground, soundBackgroundFromJson> {};

template <>
struct JsonCoding<Uuid> {
    static nlohmann::json encode(const Uuid& id) { return id.toString(); }
    static Uuid decode(const nlohmann::json& json) {
        auto id = json.is_string() ? Uuid::parse(json.get<std::string>()) : std::nullopt;
        if (!id) throw JsonDecodeError("expected UUID text, found " + json.dump());
        return *id;
    }
};

/// A list: every element must decode, or the list does not.
template <class T>
struct JsonCoding<std::vector<T>> {
    static nlohmann::json encode(const std::vector<T>& list) {
        nlohmann::json json = nlohmann::json::array();
        for (const auto& element : list) json.push_back(JsonCoding<T>::encode(element));
        return json;
    }
    static std::vector<T> decode(const nlohmann::json& json) {
        if (!json.is_array()) throw JsonDecodeError("expected an array");
        std::vector<T> list;
        list.reserve(json.size());
        for (const auto& element : json) list.push_back(JsonCoding<T>::decode(element));
        return list;
    }
};

/// A map with text keys, as an object: every entry must decode, or the map does not.
template <class T>
struct JsonCoding<std::map<std::string, T>> {
    static nlohmann::json encode(const std::map<std::string, T>& map) {
        nlohmann::json json = nlohmann::json::object();
        for (const auto& [key, value] : map) json[key] = JsonCoding<T>::encode(value);
        return json;
    }
    static std::map<std::string, T> decode(const nlohmann::json& json) {
        if (!json.is_object()) throw JsonDecodeError("expected an object");
        std::map<std::string, T> map;
        for (const auto& [key, value] : json.items()) map.emplace(key, JsonCoding<T>::decode(value));
        return map;
    }
};

enum class StoredForm { flag, number, integer, text, optionalText, rawValue, optionalUuid, folder, optionalFile, json };

template <class T>
constexpr StoredForm storedFormOf() {
    if constexpr (std::same_as<T, bool>) return StoredForm::flag;
    else if constexpr (std::same_as<T, double>) return StoredForm::number;
    else if constexpr (std::same_as<T, int64_t>) return StoredForm::integer;
    else if constexpr (std::same_as<T, std::string>) return StoredForm::text;
    else if constexpr (std::same_as<T, std::optional<std::string>>) return StoredForm::optionalText;
    else if constexpr (RawValueEnum<T>) return StoredForm::rawValue;
    else if constexpr (std::same_as<T, std::optional<Uuid>>) return StoredForm::optionalUuid;
    else if constexpr (std::same_as<T, std::filesystem::path>) return StoredForm::folder;
    else if constexpr (std::same_as<T, std::optional<std::filesystem::path>>) return StoredForm::optionalFile;
    else return StoredForm::json;
}

namespace SettingCoding {

/// The JSON form of a structured value; none for an absent optional.
template <class T>
std::optional<nlohmann::json> encodeJson(const T& value) {
    if constexpr (requires { typename T::value_type; value.has_value(); }) {
        if (!value) return std::nullopt;
        return JsonCoding<typename T::value_type>::encode(*value);
    } else {
        return JsonCoding<T>::encode(value);
    }
}

template <class T>
T decodeJson(const nlohmann::json& json) {
    if constexpr (requires { typename T::value_type; std::declval<T>().has_value(); })
        return T(JsonCoding<typename T::value_type>::decode(json));
    else
        return JsonCoding<T>::decode(json);
}

/// What is written under the key for `value`; none removes the key.
template <class T>
std::optional<nlohmann::json> stored(const T& value) {
    constexpr StoredForm form = storedFormOf<T>();
    if constexpr (form == StoredForm::flag || form == StoredForm::number || form == StoredForm::integer ||
                  form == StoredForm::text) {
        return nlohmann::json(value);
    } else if constexpr (form == StoredForm::optionalText) {
        if (!value) return std::nullopt;
        return nlohmann::json(*value);
    } else if constexpr (form == StoredForm::rawValue) {
        return nlohmann::json(std::string(toString(value)));
    } else if constexpr (form == StoredForm::optionalUuid) {
        if (!value) return std::nullopt;
        return nlohmann::json(value->toString());
    } else if constexpr (form == StoredForm::folder) {
        return nlohmann::json(value.string());
    } else if constexpr (form == StoredForm::optionalFile) {
        if (!value) return std::nullopt;
        return nlohmann::json(value->string());
    } else {
        return encodeJson(value);
    }
}

/// What a JSON value that could not be decoded is kept under, so the next assignment of the
/// setting does not lose it: the key followed by ".unreadable" (then "-2", "-3" … for other
/// values found at later launches, so none kept before is lost).
std::string unreadableBackupKey(std::string_view key);
/// Logs that `key` could not be decoded and copies what it holds to its backup key.
void keepUnreadable(DefaultsStore& store, std::string_view key, const nlohmann::json& stored, const char* problem);

/// The value of `key` read with the reader of T's stored form; none when the key holds
/// nothing readable. A JSON value that does not decode is also kept under its backup key.
template <class T>
std::optional<T> read(DefaultsStore& store, std::string_view key) {
    constexpr StoredForm form = storedFormOf<T>();
    const std::optional<nlohmann::json> object = store.object(key);
    if constexpr (form == StoredForm::flag) {
        return SettingsReaders::flag(object);
    } else if constexpr (form == StoredForm::number) {
        return SettingsReaders::number(object);
    } else if constexpr (form == StoredForm::integer) {
        return SettingsReaders::integer(object);
    } else if constexpr (form == StoredForm::text || form == StoredForm::optionalText) {
        auto text = SettingsReaders::text(object);
        if (!text) return std::nullopt;
        return T(std::move(*text));
    } else if constexpr (form == StoredForm::rawValue) {
        auto text = SettingsReaders::text(object);
        if (!text) return std::nullopt;
        return fromRawValue(RawValueCases<T>::cases, *text);
    } else if constexpr (form == StoredForm::optionalUuid) {
        auto text = SettingsReaders::text(object);
        auto id = text ? Uuid::parse(*text) : std::nullopt;
        if (!id) return std::nullopt;
        return T(*id);
    } else if constexpr (form == StoredForm::folder || form == StoredForm::optionalFile) {
        // An empty text would name the current folder: it counts as nothing stored.
        auto text = SettingsReaders::text(object);
        if (!text || text->empty()) return std::nullopt;
        return T(std::filesystem::path(*text));
    } else {
        if (!object) return std::nullopt;
        try {
            return decodeJson<T>(*object);
        } catch (const std::exception& e) {
            keepUnreadable(store, key, *object, e.what());
            return std::nullopt;
        }
    }
}

}  // namespace SettingCoding

}  // namespace velmorant
