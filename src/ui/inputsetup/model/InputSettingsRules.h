#pragma once
// The rules of one switcher input's settings sheet, over plain values: its title, which kind of
// input it shows, the texts of its general page, and the source section's choices (what it
// offers, whether Apply has anything to do, what Apply stores).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDeviceInfo.h"
#include "program/SwitcherState.h"

namespace velmorant::InputSettingsRules {

/// The pages, in the chooser's order; the title of each is its segment's text.
enum class Page { input, audio, eq, compressor, gate };
inline constexpr Page allPages[] = {Page::input, Page::audio, Page::eq, Page::compressor, Page::gate};
std::string title(Page page);

/// "Input Settings — " and the number and name, or "Input" once the input is gone.
std::string sheetTitle(const std::optional<SwitcherInputState>& input);

enum class Kind { inputOne, media, replay, other };
Kind kind(const SwitcherInputState& input);
/// Only media and replay inputs are not recorded on their own.
bool offersReplayRecording(Kind kind);
/// The same by the input's source alone: input 1 too loses it when its device is a media source
/// or the replay, as neither has a camera angle of its own to record.
bool offersReplayRecording(const SwitcherInputState& input);

/// "3  ·  3 puts it in Preview, Shift+3 cuts it to Live", the keys as this computer writes them.
std::string numberText(int64_t number);
/// "Select Input 1… (Ctrl+I)".
std::string selectInputOneTitle();

/// The trimmed name to rename to, or none when it is empty or the current name.
std::optional<std::string> nameToCommit(const std::string& typed, const std::string& current);

/// What the source section offers and whether its choice differs from the stored one.
struct SourceChoice {
    CaptureConnection connection;
    bool autoDetect = false;
    CaptureFormat format;
};

struct SourceView {
    std::string deviceText;
    std::vector<CaptureConnection> connections;
    bool connectionEnabled = false;
    bool showsAutoDetect = true;
    std::vector<CaptureFormat> formats;
    bool formatEnabled = true;
    bool changed = false;
    bool restartsLive = false;
    std::string applyTitle;

    /// `offered`: the formats the live device offers on the chosen connection (empty without one).
    static SourceView derive(const std::string& storedName, const CaptureConfiguration& stored,
                             const std::optional<CaptureDeviceInfo>& info, const std::vector<CaptureFormat>& offered,
                             const SourceChoice& choice, bool captureActive, bool isLive);
};

/// The stored configuration with the choice: the audio kept, follow-the-signal only where the
/// device can detect formats.
CaptureConfiguration applied(const CaptureConfiguration& stored, const std::optional<CaptureDeviceInfo>& info,
                             const SourceChoice& choice);

}  // namespace velmorant::InputSettingsRules
