#pragma once
// The stream setup form's rules over plain values: dirtiness, the delete guard and message, the
// service change rule, the server address's problem text, the options taken out of a pasted SRT
// address, the listen port field, the passphrase length check and the video labels.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "ingest/srt/SRTInputSetting.h"
#include "streaming/StreamPreset.h"
#include "streaming/StreamState.h"

namespace velmorant {

namespace StreamFormRules {

/// The draft differs from the stored preset it was loaded from (or there is none). The secret
/// plays no part.
bool isDirty(const std::optional<StreamPreset>& draft, const std::optional<StreamPreset>& selected);
/// The main stream runs (or tries to) and the draft is the selected preset.
bool deleteBlockedByStream(const StreamState& stream, const std::optional<StreamPreset>& draft,
                           const std::optional<StreamPreset>& selected);
/// The delete confirmation's message; empty with nothing to delete.
std::string deleteMessage(const std::optional<StreamPreset>& toDelete, const std::vector<StreamPreset>& presets);

/// The video service's default ingest address: the one the built-in presets carry.
std::string youTubeIngestURL();
/// "preset-<UPPER-UUID>" and, with a kind, "-<kind>".
std::string credentialID(const Uuid& id, std::optional<StreamDestinationKind> kind = std::nullopt);
/// Edits `draft` for a change of service from `from` to its present destination: the server
/// address and, across RTMP and SRT, the credential id. True when the credential id changed
/// (the secret shown must then be the one stored under the new id).
bool applyDestinationChange(StreamPreset& draft, StreamDestinationKind from);

/// Why the server address is not usable (shown only while it is not).
std::string urlProblem(const StreamPreset& preset);

/// Moves a pasted SRT address's stream ID and latency into their fields; a listener address
/// makes the preset listen on its port. True when `draft` changed.
bool takeSRTOptions(StreamPreset& draft, const std::string& text);

/// The status line under a listener's port.
struct PortStatus {
    enum class Kind { conflict, callLine, invalid };
    Kind kind = Kind::invalid;
    std::string text;
    bool operator==(const PortStatus&) const = default;
};
/// A port an SRT input listens on too names the first such input; a free valid port gives
/// `callLine(port)`; an invalid one asks for a port.
PortStatus listenPortStatus(const StreamPreset& preset, const std::vector<SRTInputSetting>& inputs,
                            const std::function<std::string(int)>& callLine);

/// The listen port typed: its first five digits as a number, 0 when none.
int64_t portFromText(const QString& text);
/// An SRT passphrase outside 10…79 user-perceived characters (after trimming), not empty.
bool passphraseLengthWarns(const QString& keyField);

/// The width that goes with a resolution choice's height.
int64_t widthForHeight(int64_t height);
/// "12.5 Mbps", whatever the locale.
std::string mbpsText(double megabits);

/// The "Last Test" row.
struct LastTest {
    enum class Kind { testing, succeeded, failed, none };
    Kind kind = Kind::none;
    std::string text;
    bool operator==(const LastTest&) const = default;
};
LastTest lastTest(bool testing, const std::optional<std::string>& result, bool succeeded);

}  // namespace StreamFormRules

}  // namespace velmorant
