/*
 * Works out the form's decisions and texts from the values passed in, keeping no state between
 * calls. Two functions edit a draft in place: applyDestinationChange resets the address and
 * credential id after the service was switched, and takeSRTOptions spreads a pasted address over
 * the preset's fields. Both report through their result whether something relevant changed, so the
 * caller can react, for instance by fetching another secret.
 */
#include "ui/streamsetup/model/StreamFormRules.h"

#include <algorithm>
#include <cctype>

#include <QTextBoundaryFinder>
#include <fmt/format.h>

#include "base/URLComponents.h"
#include "streaming/SRTOptions.h"

namespace velmorant::StreamFormRules {

bool isDirty(const std::optional<StreamPreset>& draft, const std::optional<StreamPreset>& selected) {
    if (!draft) return false;
    return !selected || !(*draft == *selected);
}

bool deleteBlockedByStream(const StreamState& stream, const std::optional<StreamPreset>& draft,
                           const std::optional<StreamPreset>& selected) {
    if (!stream.isActive()) return false;
    const std::optional<Uuid> a = draft ? std::optional(draft->id) : std::nullopt;
    const std::optional<Uuid> b = selected ? std::optional(selected->id) : std::nullopt;
    // Compares ids only, so unsaved edits do not lift the block. Two absent presets also count as
    // equal.
    return a == b;
}

std::string deleteMessage(const std::optional<StreamPreset>& toDelete, const std::vector<StreamPreset>& presets) {
    if (!toDelete) return {};
    const bool shared = std::any_of(presets.begin(), presets.end(), [&](const StreamPreset& p) {
        // The preset itself is still in the list and is skipped by id; otherwise it would always
        // count as another user of its own key.
        return p.id != toDelete->id && p.credentialID == toDelete->credentialID;
    });
    return shared ? "Its stream key stays, because another preset uses it. This can't be undone."
                  : "Its stream key is removed from the secret store too. This can't be undone.";
}

std::string youTubeIngestURL() {
    for (const StreamPreset& preset : StreamPreset::builtIn())
        if (preset.destination == StreamDestinationKind::youtube) return preset.serverURL;
    return "rtmps://a.rtmps.youtube.com:443/live2";
}

std::string credentialID(const Uuid& id, std::optional<StreamDestinationKind> kind) {
    std::string text = "preset-" + id.toString();
    if (kind) text += std::string("-") + toString(*kind);
    return text;
}

bool applyDestinationChange(StreamPreset& draft, StreamDestinationKind from) {
    const StreamDestinationKind to = draft.destination;
    if (to == from) return false;
    if (to == StreamDestinationKind::youtube || to == StreamDestinationKind::srt || from == StreamDestinationKind::srt) {
        switch (to) {
            case StreamDestinationKind::youtube: draft.serverURL = youTubeIngestURL(); break;
            case StreamDestinationKind::customRTMP: draft.serverURL = "rtmp://"; break;
            case StreamDestinationKind::srt: draft.serverURL = "srt://"; break;
        }
    }
    // True only when exactly one side is SRT. A passphrase and a stream key thus never share an
    // id, while a switch between the two RTMP services keeps the key.
    if ((from == StreamDestinationKind::srt) != (to == StreamDestinationKind::srt)) {
        draft.credentialID = credentialID(draft.id, to);
        return true;
    }
    return false;
}

std::string urlProblem(const StreamPreset& preset) {
    if (preset.destination == StreamDestinationKind::srt) {
        // Lowercased so that "Passphrase=" is found too. This test comes first, so a secret in the
        // address is reported ahead of a port or host problem.
        std::string lower = preset.serverURL;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (lower.find("passphrase=") != std::string::npos)
            return "Take the passphrase out of the URL and enter it under Passphrase: it is kept in the secret store.";
        return preset.srtListenPort ? "Enter a port from 1 to 65535." : "Enter srt://host:port.";
    }
    return "Enter a valid rtmp:// or rtmps:// URL.";
}

bool takeSRTOptions(StreamPreset& draft, const std::string& text) {
    const std::optional<SRTQueryOptions> taken = SRTQueryOptions::take(text);
    if (!taken) return false;
    const StreamPreset before = draft;
    if (taken->streamID) draft.srtStreamID = *taken->streamID;
    if (taken->latencyMs) draft.srtLatencyMs = *taken->latencyMs;
    // A listener address has no remote host to keep: its port moves to the port field and the
    // address shrinks to the bare scheme. Stream ID and latency were already taken above.
    if (std::optional<SRTEndpoint> endpoint = SRTEndpoint::parse(text); endpoint && endpoint->listens) {
        draft.srtListenPort = endpoint->port;
        draft.serverURL = "srt://";
        return !(draft == before);
    }
    if (taken->removed) draft.serverURL = taken->address;
    return !(draft == before);
}

PortStatus listenPortStatus(const StreamPreset& preset, const std::vector<SRTInputSetting>& inputs,
                            const std::function<std::string(int)>& callLine) {
    // Also catches a preset without a port, so the dereference below has a value.
    if (!preset.isValidURL() || !preset.srtListenPort) return {PortStatus::Kind::invalid, "Enter a port from 1 to 65535."};
    const int64_t port = *preset.srtListenPort;
    for (const SRTInputSetting& input : inputs)
        if (input.mode.kind == SRTReceiverMode::Kind::listener && input.mode.port == port)
            return {PortStatus::Kind::conflict, "The SRT input " + input.name + " listens on port " +
                                                    std::to_string(port) + " too: choose another."};
    return {PortStatus::Kind::callLine, callLine(int(port))};
}

// Characters other than 0 to 9 are skipped, not treated as the end: "80 80" gives 8080 and
// "1234567" gives 12345. The result may exceed 65535, as with "99999".
int64_t portFromText(const QString& text) {
    std::string digits;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += char(c.unicode());
        if (digits.size() == 5) break;
    }
    return digits.empty() ? 0 : std::stoll(digits);
}

bool passphraseLengthWarns(const QString& keyField) {
    if (keyField.isEmpty()) return false;
    // Emptiness was tested before trimming, so a field of spaces counts 0 characters and warns.
    // Nine letters warn, ten do not, and a letter with a combining accent counts once.
    const QString trimmed = keyField.trimmed();
    int graphemes = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    while (finder.toNextBoundary() != -1) ++graphemes;
    return graphemes < 10 || graphemes > 79;
}

int64_t widthForHeight(int64_t height) {
    switch (height) {
        case 1080: return 1920;
        case 2160: return 3840;
        case 1440: return 2560;
        // Covers 720 and any height not listed, so 480 gives 1280 as well.
        default: return 1280;
    }
}

// The g format drops trailing zeros: 6.0 becomes "6 Mbps".
std::string mbpsText(double megabits) { return fmt::format("{:g} Mbps", megabits); }

LastTest lastTest(bool testing, const std::optional<std::string>& result, bool succeeded) {
    // A running test hides the previous result, and succeeded counts only when there is a result.
    if (testing) return {LastTest::Kind::testing, "Testing…"};
    if (result) return {succeeded ? LastTest::Kind::succeeded : LastTest::Kind::failed, *result};
    return {LastTest::Kind::none, "Not tested yet"};
}

}  // namespace velmorant::StreamFormRules
