/*
 * Works out the meters panel from its arguments alone: the number of bars, their layout and the
 * texts. The bar count is an input to the layout, which gives up the dB scale first when space
 * runs short and then decides on the channel numbers from the resulting bar width.
 */
#include "ui/mixer/model/AudioMetersPanelRules.h"

#include <algorithm>
#include <cmath>

#include "format/UIFormat.h"

namespace velmorant {

int AudioMetersPanelRules::visibleChannelCount(int signalChannels, int64_t configuredChannels, bool showAll) {
    const int signal = std::max(signalChannels, 2);
    // Clamped before the cast, so a huge stored count cannot overflow int, and zero or less
    // becomes 1.
    const int configured = int(std::clamp<int64_t>(configuredChannels, 1, INT32_MAX));
    // With signal on 1 of 8 channels, 2 bars are shown; with 1 configured channel, 1.
    return showAll ? configured : std::min(signal, configured);
}

AudioMetersPanelRules::InputLayout AudioMetersPanelRules::inputLayout(int bars, double width, double height) {
    const int n = std::max(bars, 1);
    InputLayout layout;
    // Beside the scale there are n gaps, one of them between scale and bars. 16 bars in 100 leave
    // (100 - 22 - 48) / 16 = 1.875, under 4, so the scale goes and each bar gets (100 - 45) / 16 =
    // 3.4375.
    const double besideScale = (width - scaleWidth - barGap * n) / n;
    if (besideScale >= 4) {
        layout.barWidth = besideScale;
        layout.scaleShown = true;
    } else {
        const double w = (width - barGap * (n - 1)) / n;
        layout.barWidth = w >= 3 ? w : 3;  // also for a width that is not a number
    }
    const double w = layout.barWidth;
    // When the minimum bar width of 3 applies, the row can be wider than the width passed in.
    layout.rowWidth = barGap * (n - 1) + n * w;
    layout.numbersShown = n >= 10 ? w >= 10 : w >= 6;
    const double numbers = layout.numbersShown ? barGap + numbersHeight : 0;
    layout.barHeight = std::max(height - numbers, 0.0);
    layout.scaleTop = std::min(w, 5.0) + 3;
    // Equals barGap + numbersHeight, the space taken off barHeight above; it has to follow if
    // either constant changes.
    layout.scaleBottom = layout.numbersShown ? 15 : 0;
    return layout;
}

std::string AudioMetersPanelRules::help(bool delayEnabled, double delaySeconds) {
    if (!delayEnabled) return "Input audio level.";
    return "Input audio level, before the delay. Viewers hear this " + UIFormat::delay(delaySeconds) + " later.";
}

std::string AudioMetersPanelRules::accessibilityValue(const std::optional<AudioFormat>& format) {
    return format ? format->displayName() : "No audio";
}

AudioMetersPanelRules::Mute AudioMetersPanelRules::mute(bool muted) {
    if (muted)
        return {true, "Unmute Program", "speaker.slash.fill", "Program audio is muted on every output. Click to unmute.",
                "Unmute Program audio"};
    return {false, "Mute Program", "speaker.wave.2.fill",
            "Mute Program audio on every output: the stream, the recording and any hardware output.",
            "Mute Program audio"};
}

AudioMetersPanelRules::Headphones AudioMetersPanelRules::headphones(bool soloActive, const std::string& soloDescription,
                                                                    bool monitorLive, const std::string& outputName) {
    Headphones result;
    // Set before the branch, so the listening state is reported during solo too.
    result.listenOn = monitorLive;
    if (soloActive) {
        result.solo = true;
        result.accessibilityLabel = "Solo: " + soloDescription;
        result.hint = "Goes back to Program in your headphones.";
        result.help = "Solo: your headphones hear " + soloDescription + ", not Program. Click to go back to Program.";
    } else {
        result.accessibilityLabel = "Listen to Program";
        result.help = "Listen to Program on " + outputName +
                      " (right-click to choose where). Viewers hear Program whether or not this is on.";
    }
    return result;
}

}  // namespace velmorant
