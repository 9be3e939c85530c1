#include "ui/inputsetup/model/InputSettingsRules.h"

#include <algorithm>

#include "program/SwitcherInputSetting.h"
#include "ui/kit/model/ShortcutText.h"

namespace velmorant::InputSettingsRules {

std::string title(Page page) {
    switch (page) {
        case Page::input: return "Input";
        case Page::audio: return "Audio";
        case Page::eq: return "EQ";
        case Page::compressor: return "Compressor";
        case Page::gate: return "Noise Gate";
    }
    return {};
}

std::string sheetTitle(const std::optional<SwitcherInputState>& input) {
    const std::string head = "Input Settings \u2014 ";
    if (!input) return head + "Input";
    return head + std::to_string(input->number) + " " + input->name;
}

namespace {

bool playsMedia(const SwitcherInputState& input) { return input.deviceID.persistentID.starts_with("media:"); }

bool playsReplay(const SwitcherInputState& input) {
    return input.deviceID.manufacturer == CaptureManufacturer::mock && input.deviceID.persistentID == "replay";
}

}  // namespace

Kind kind(const SwitcherInputState& input) {
    if (input.id == SwitcherInputSetting::primaryID) return Kind::inputOne;
    if (playsMedia(input)) return Kind::media;
    if (playsReplay(input)) return Kind::replay;
    return Kind::other;
}

bool offersReplayRecording(Kind kind) { return kind != Kind::media && kind != Kind::replay; }

bool offersReplayRecording(const SwitcherInputState& input) { return !playsMedia(input) && !playsReplay(input); }

std::string numberText(int64_t number) {
    const std::string n = std::to_string(number);
    return n + "  \u00B7  " + n + " puts it in Preview, " + shortcutText("Shift+" + n) + " cuts it to Live";
}

std::string selectInputOneTitle() { return "Select Input 1\u2026 (" + shortcutText("Ctrl+I") + ")"; }

std::optional<std::string> nameToCommit(const std::string& typed, const std::string& current) {
    const size_t first = typed.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string::npos) return std::nullopt;
    std::string trimmed = typed.substr(first, typed.find_last_not_of(" \t\r\n\v\f") - first + 1);
    if (trimmed == current) return std::nullopt;
    return trimmed;
}

SourceView SourceView::derive(const std::string& storedName, const CaptureConfiguration& stored,
                              const std::optional<CaptureDeviceInfo>& info, const std::vector<CaptureFormat>& offered,
                              const SourceChoice& choice, bool captureActive, bool isLive) {
    SourceView view;
    view.deviceText = info ? info->name : storedName + " (not connected)";
    // A device that is not listed is counted as able to detect formats.
    const bool detects = !info || info->supportsFormatDetection;
    const bool effectiveAuto = choice.autoDetect && detects;

    view.connections = info ? info->inputs : std::vector<CaptureConnection>{};
    if (std::find(view.connections.begin(), view.connections.end(), choice.connection) == view.connections.end())
        view.connections.insert(view.connections.begin(), choice.connection);
    view.connectionEnabled = view.connections.size() >= 2;
    view.showsAutoDetect = detects;

    view.formats = offered.empty() ? CaptureFormat::commonFormats() : offered;
    if (std::find(view.formats.begin(), view.formats.end(), choice.format) == view.formats.end())
        view.formats.insert(view.formats.begin(), choice.format);
    view.formatEnabled = !effectiveAuto;

    view.changed = choice.connection != stored.connection || effectiveAuto != stored.autoDetectFormat ||
                   !(choice.format == stored.format);
    view.restartsLive = captureActive && isLive;
    view.applyTitle = view.restartsLive ? "Restart Live Input" : "Apply";
    return view;
}

CaptureConfiguration applied(const CaptureConfiguration& stored, const std::optional<CaptureDeviceInfo>& info,
                             const SourceChoice& choice) {
    CaptureConfiguration configuration = stored;
    configuration.connection = choice.connection;
    configuration.autoDetectFormat = choice.autoDetect && (!info || info->supportsFormatDetection);
    configuration.format = choice.format;
    return configuration;
}

}  // namespace velmorant::InputSettingsRules
