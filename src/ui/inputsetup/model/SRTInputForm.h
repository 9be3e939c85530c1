#pragma once
// The SRT input sheet's form as a plain value: its start values, the first problem, the options a
// pasted address carries and the setting it saves.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Uuid.h"
#include "ingest/srt/SRTInputSetting.h"

namespace velmorant {

struct SRTInputForm {
    enum class Way { listen, call };

    std::string name;
    Way way = Way::listen;
    std::string port;
    std::string address;
    int64_t latencyMs = 500;
    std::string streamID;
    std::string passphrase;

    /// A new input: "SRT " and one more than the saved inputs, on `freePort` (empty when none).
    /// A saved one: its values; a caller's host in brackets when it holds a ":".
    static SRTInputForm load(const std::optional<SRTInputSetting>& setting, const std::vector<SRTInputSetting>& saved,
                             std::optional<int64_t> freePort, const std::string& passphrase);
    /// The port text without surrounding spaces and tabs, as a port of 1…65535.
    static std::optional<int64_t> portNumber(const std::string& text);
    /// The first check that fails; `editing` is the id of the saved input being edited.
    std::optional<std::string> problem(const std::vector<SRTInputSetting>& saved,
                                       const std::optional<Uuid>& editing) const;
    /// Moves a pasted caller address's stream ID and latency into their fields; true when the
    /// address was rewritten without them.
    bool takeOptions(const std::string& text);
    /// The setting saved: `base`'s id (a new one without), trimmed name and stream ID, the mode.
    /// Only for a form without a problem.
    SRTInputSetting setting(const std::optional<SRTInputSetting>& base) const;
};

}  // namespace velmorant
