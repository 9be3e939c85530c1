#pragma once
// The arithmetic and the texts of an input's audio settings: the small vertical band slider,
// the rounding each control applies before it writes, and the words the pages and the sheet
// show. Plain values in and out, so the tables test them without widgets or a model.
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "audio/AudioBus.h"

namespace velmorant {

/// The pages of the audio settings sheet, in the order of its page selector.
enum class AudioInputSettingsPage { general, eq, compressor, gate };
/// "General", "EQ", "Compressor", "Noise Gate".
std::string_view toString(AudioInputSettingsPage page);
/// The page with exactly this title (case-sensitive), or none.
std::optional<AudioInputSettingsPage> audioInputSettingsPageFromString(std::string_view text);

struct VerticalSliderRules {
    struct Range {
        double lower = -12;
        double upper = 12;
    };
    /// The points above and below the track that the thumb overhangs.
    static constexpr double thumbHeight = 10;
    static constexpr double thumbWidth = 18;

    /// max(height − 10, 1).
    static double travel(double height);
    /// 0 at the lower end, 1 at the upper end.
    static double position(double value, Range range);
    /// The thumb's top edge: (1 − position) × travel.
    static double thumbTop(double value, double height, Range range);
    /// The value after a drag that started at position `start` and moved `dy` points down,
    /// kept in the range (not a number: the lower end).
    static double dragged(double start, double dy, double travel, Range range);
    static double increment(double value, Range range);
    static double decrement(double value, Range range);
    static double middle(Range range) { return (range.lower + range.upper) / 2; }
    /// "+3 dB", "0 dB", "−1.5 dB".
    static std::string valueText(double value);
    /// "1k Hz: +3 dB".
    static std::string help(const std::string& name, double value);
};

/// What each control stores for the value it was moved to (halves away from zero).
struct AudioSettingsRounding {
    /// To the nearest 0.5 dB within 0…24.
    static double trim(double db);
    /// To a whole millisecond within 0…1000; none for a value that is not a finite number.
    static std::optional<double> delay(double ms);
    /// 0 when closer to the centre than 0.04, else to the nearest hundredth, within −1…1.
    static double balance(double balance);
    /// To the nearest 0.5 dB.
    static double eqBand(double db);
    /// To the nearest 0.5.
    static double ratio(double ratio);
    /// To a whole decibel.
    static double threshold(double db);
};

struct AudioSettingsTexts {
    /// "Audio Settings — " and the input's name, or "Input" when it is gone.
    static std::string title(const std::optional<std::string>& inputName);
    /// The footer's note: none while the mix applies, else the long note while capture runs
    /// and the short one otherwise.
    static std::optional<std::string> mixNote(bool mixApplies, bool captureActive);
    /// The band's level without " dB": "+4.5", "0", "−12".
    static std::string bandText(double db);
    /// "31" … "16k".
    static std::string bandLabel(size_t band);
    /// "31 Hz" … "16k Hz".
    static std::string bandName(size_t band);
    /// "1:1 (off)" at 1.001 or less, "4:1" when whole, else "2.5:1".
    static std::string ratioText(double ratio);
    /// "Off" at a ratio of 1.001 or less, else "Turning it down by 0.0 dB now".
    static std::string gainReductionText(double ratio, double reductionDB);
    static std::string channelHelp(AudioChannelMode mode);
    static std::string busLabel(AudioBus bus);
    static std::string busAccessibilityLabel(const std::string& inputName, AudioBus bus);
    static std::string busHelp(AudioBus bus);
};

/// `buses` with `bus` removed when it is there, inserted otherwise.
std::set<AudioBus> toggledBus(std::set<AudioBus> buses, AudioBus bus);

}  // namespace velmorant
