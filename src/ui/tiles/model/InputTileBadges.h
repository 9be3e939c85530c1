#pragma once
// The rules of an input tile's overlays: the number, replay-angle and solo badges at its
// top-leading corner, the REC and tally badges at its top-trailing corner, the name bar along
// its bottom and the level meter at its trailing edge. The tile's painting draws what they give.
#include <optional>
#include <string>

#include <QColor>

#include "audio/StereoMeter.h"
#include "program/SwitcherState.h"

namespace velmorant {

namespace InputTileBadges {

/// Black at 55 %, behind the dimmed badges.
inline const QColor dimBlack = QColor(0, 0, 0, 140);

/// "speaker.slash.fill" for a sound that is off, muted or at −60 dB or lower; else
/// "speaker.wave.2.fill" when heard, "speaker.fill" when not.
std::string soundSymbol(const SwitcherAudioSetting& audio, bool heard);

/// A text badge: its text on a rounded fill, with an outline inside the edge when there is one.
struct Badge {
    std::string text;
    QColor textColour;
    QColor fill;
    std::optional<QColor> outline;
    std::string help;
    std::string accessibleLabel;
    bool operator==(const Badge&) const = default;
};

/// The REC badge of the recorded input: solid red while recording, an outline while not.
std::optional<Badge> recBadge(bool isRecorded, bool recording);
/// The tally badge; Live wins over Preview. `windowBackground` and `primaryLabel` are the
/// appearance's colours.
std::optional<Badge> tallyBadge(bool isLive, bool isPreview, bool liveOnAir, const QColor& windowBackground,
                                const QColor& primaryLabel);

/// The replay-angle control: a button for inputs that may be recorded for replay, a plain dot
/// for the others while recorded as an angle, nothing otherwise.
struct AngleControl {
    enum class Kind { none, dot, button };
    Kind kind = Kind::none;
    QColor fill;
    std::optional<QColor> ring;
    std::string help;
    std::string accessibleLabel;
    std::string accessibleValue;
    bool operator==(const AngleControl&) const = default;
};
AngleControl angleControl(const std::string& name, std::optional<bool> recordsForReplay, bool angleRecording);

std::string soloHelp(const std::string& name);

/// The name bar's padding: left and right, top, bottom.
struct Padding {
    double side = 5, top = 3, bottom = 3;
    bool operator==(const Padding&) const = default;
};
Padding nameBarPadding(bool isLive, bool isPreview);
/// The format label shows only whole: when known, the input has not failed, and it fits.
bool showsFormatLabel(const SwitcherInputState& input, double labelWidth, double roomLeft);

/// Shown while the tile meters and the setting shows input meters.
bool showsMeter(bool metering, bool showInputMeters);
/// A reading with every value that is no number read as 0.
StereoMeter::Reading sanitized(StereoMeter::Reading reading);

/// The gap between badges (their rows' inset from the tile's edges is the border's).
inline constexpr double gap = 3;
/// The diameter of the replay-angle control with its backing circle.
inline constexpr double angleButtonSize = 15;
inline constexpr double angleDotSize = 13;

}  // namespace InputTileBadges

}  // namespace velmorant
