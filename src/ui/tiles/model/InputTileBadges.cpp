/*
 * Turns an input's state flags into values ready to paint: symbol names, badge texts with their
 * colours, paddings and yes-or-no answers about what fits or shows. Each function works from its
 * arguments and the theme's colours, so they can be called in any order. An empty optional, or an
 * angle control of kind none, means there is nothing to draw.
 */
#include "ui/tiles/model/InputTileBadges.h"

#include <cmath>

#include "ui/kit/model/Theme.h"
#include "ui/tiles/model/InputTileRules.h"

namespace velmorant {

namespace InputTileBadges {

namespace {
QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}
}  // namespace

std::string soundSymbol(const SwitcherAudioSetting& audio, bool heard) {
    // Silence is tested before `heard`, so a muted input reported as heard still gets the slashed
    // speaker. A gain of exactly −60 counts as silent.
    if (audio.mode == SwitcherAudioMode::off || audio.muted || audio.gainDB <= InputTileRules::silentGainDB)
        return "speaker.slash.fill";
    return heard ? "speaker.wave.2.fill" : "speaker.fill";
}

std::optional<Badge> recBadge(bool isRecorded, bool recording) {
    if (!isRecorded) return std::nullopt;
    if (recording)
        return Badge{"REC", Qt::white, Theme::onAirRed(), std::nullopt,
                     "Recording this input (the Record menu): the timeline, replay and the delay follow it, whatever is "
                     "Live.",
                     "Recorded input"};
    return Badge{"REC", Theme::onAir(), dimBlack, Theme::onAir(),
                 "This input is what records (the Record menu), whatever is Live.", "Recorded input"};
}

std::optional<Badge> tallyBadge(bool isLive, bool isPreview, bool liveOnAir, const QColor& windowBackground,
                                const QColor& primaryLabel) {
    // `liveOnAir` describes Program, not this input, so it counts only together with `isLive`: a
    // Preview input still reads PREVIEW while Program is on air.
    if (isLive && liveOnAir) return Badge{"ON AIR", Qt::white, Theme::onAir(), std::nullopt, {}, {}};
    if (isLive) return Badge{"LIVE", windowBackground, primaryLabel, std::nullopt, {}, {}};
    if (isPreview) return Badge{"PREVIEW", Qt::white, dimBlack, Theme::program(), {}, {}};
    return std::nullopt;
}

AngleControl angleControl(const std::string& name, std::optional<bool> recordsForReplay, bool angleRecording) {
    AngleControl out;
    // An empty optional means the input offers no choice, while false means the choice exists and
    // is off. This branch has to return before the dereferences below.
    if (!recordsForReplay) {
        if (!angleRecording) return out;
        out.kind = AngleControl::Kind::dot;
        out.fill = Theme::onAir();
        out.help = "Recording " + name + " on its own (a replay angle).";
        out.accessibleLabel = "Recording";
        return out;
    }
    out.kind = AngleControl::Kind::button;
    out.accessibleLabel = "Record " + name;
    if (*recordsForReplay && angleRecording) {
        out.fill = Theme::onAir();
        out.ring = Theme::onAir();
        out.help = "Recording " + name + " on its own, for replay. Click to stop recording it.";
        out.accessibleValue = "Recording";
    } else if (*recordsForReplay) {
        out.fill = withAlpha(Theme::onAir(), 0.55);
        out.ring = Theme::onAir();
        out.help = name + " is recorded on its own for replay when you record. Click to leave it out.";
        out.accessibleValue = "On";
    } else {
        out.fill = Qt::transparent;
        // White at about 85 % (217 of 255).
        out.ring = QColor(255, 255, 255, 217);
        out.help = name + " is not recorded on its own. Click to record it for replay.";
        out.accessibleValue = "Off";
    }
    return out;
}

std::string soloHelp(const std::string& name) {
    return "Soloed: you hear " + name + " in your headphones instead of Program.";
}

Padding nameBarPadding(bool isLive, bool isPreview) {
    // The side padding is the tile border's width plus 4 and the bottom is that width plus 2: the
    // Live border of 3 gives 7 and 5, Preview's 2.5 gives 6.5 and 4.5, the plain 1 gives 5 and 3.
    // Change these together with `InputTileRules::border`.
    if (isLive) return {7, 3, 5};
    if (isPreview) return {6.5, 3, 4.5};
    return {5, 3, 3};
}

bool showsFormatLabel(const SwitcherInputState& input, double labelWidth, double roomLeft) {
    return input.format && !input.failure && labelWidth <= roomLeft;
}

bool showsMeter(bool metering, bool showInputMeters) { return metering && showInputMeters; }

StereoMeter::Reading sanitized(StereoMeter::Reading r) {
    // Infinities become 0 as well as NaN. The pointers lead into the by-value copy, so the
    // caller's reading stays as it was.
    for (float* value : {&r.left, &r.right, &r.peakLeft, &r.peakRight})
        if (!std::isfinite(*value)) *value = 0;
    return r;
}

}  // namespace InputTileBadges

}  // namespace velmorant
