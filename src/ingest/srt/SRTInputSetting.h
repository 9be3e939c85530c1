#pragma once
// A stored SRT input: listener on a port or caller of a host and port, and its stored JSON form.
// The passphrase is never part of the record (it lives in the credential store).
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "base/Json.h"
#include "base/Uuid.h"

namespace velmorant {

struct SRTReceiverMode {
    enum class Kind { listener, caller };

    Kind kind = Kind::listener;
    /// Empty for a listener.
    std::string host;
    int64_t port = 0;

    static SRTReceiverMode listener(int64_t port) { return {Kind::listener, {}, port}; }
    static SRTReceiverMode caller(std::string host, int64_t port) { return {Kind::caller, std::move(host), port}; }

    bool operator==(const SRTReceiverMode&) const = default;
};

/// {"listener": {"port"}} or {"caller": {"host", "port"}}.
inline nlohmann::json toJson(const SRTReceiverMode& mode) {
    if (mode.kind == SRTReceiverMode::Kind::listener) return {{"listener", {{"port", mode.port}}}};
    return {{"caller", {{"host", mode.host}, {"port", mode.port}}}};
}

/// Exactly one of "listener" and "caller" (else JsonDecodeError "Invalid number of keys found,
/// expected one."); missing or mistyped inner keys fail too.
inline SRTReceiverMode srtReceiverModeFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "mode");
    const bool listens = json.contains("listener");
    if (listens == json.contains("caller"))
        throw JsonDecodeError("\"mode\": Invalid number of keys found, expected one.");
    if (listens) return SRTReceiverMode::listener(Json::int64At(json["listener"], "port"));
    const auto& caller = json["caller"];
    return SRTReceiverMode::caller(Json::stringAt(caller, "host"), Json::int64At(caller, "port"));
}

struct SRTInputSetting {
    Uuid id;
    std::string name;
    SRTReceiverMode mode;
    int64_t latencyMs = 0;
    std::string streamID;

    bool operator==(const SRTInputSetting&) const = default;
};

/// "Listens on port 9000" or "Calls host:9000".
inline std::string summary(const SRTInputSetting& s) {
    if (s.mode.kind == SRTReceiverMode::Kind::listener) return "Listens on port " + std::to_string(s.mode.port);
    return "Calls " + s.mode.host + ":" + std::to_string(s.mode.port);
}

/// {"id", "name", "mode", "latencyMs", "streamID"}.
inline nlohmann::json toJson(const SRTInputSetting& s) {
    return {{"id", s.id.toString()}, {"name", s.name}, {"mode", toJson(s.mode)},
            {"latencyMs", s.latencyMs}, {"streamID", s.streamID}};
}

/// All five keys are required with their types (JsonDecodeError otherwise).
inline SRTInputSetting srtInputSettingFromJson(const nlohmann::json& json) {
    Json::requireObject(json, "SRT input");
    return {Json::uuidAt(json, "id"), Json::stringAt(json, "name"),
            srtReceiverModeFromJson(Json::required(json, "mode")), Json::int64At(json, "latencyMs"),
            Json::stringAt(json, "streamID")};
}

}  // namespace velmorant
