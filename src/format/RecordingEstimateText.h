#pragma once
// The short and spoken figures of a recording time, counted in whole minutes (the fraction is
// dropped, not rounded). Stateless.
#include <cstdint>
#include <optional>
#include <string>

namespace velmorant::RecordingEstimateText {

/// "under a minute", "<m> min", "<h> h" or "<h> h <m> min". Negative counts as 0.
std::string hoursMinutes(double seconds);
/// "less than a minute", "1 minute"/"<m> minutes", "1 hour"/"<h> hours", or both joined by a space.
std::string spokenHoursMinutes(double seconds);

/// The headline of a drive's recording time, from the estimate's seconds left: "Records without
/// filling the drive" when absent, "Not enough space" at 0 or less, else "<hoursMinutes> left".
std::string timeLeft(std::optional<double> secondsLeft);
/// A byte count rounded up to a tenth of its decimal unit below 10 units, to a whole unit from
/// 10 up; below 1000 unchanged, negative as 0. Results stay at or below `largestRoundedUp`.
int64_t roundedUp(int64_t bytes);
inline constexpr int64_t largestRoundedUp = 9'000'000'000'000'000'000;
/// The headline: as `timeLeft` when absent; at 0 or less "Not enough space: free <N> more", N the
/// shortfall (1 GB when under a byte) `roundedUp`; under a minute "Less than a minute of
/// recording"; else "About <hoursMinutes> of recording".
std::string headline(std::optional<double> secondsLeft, int64_t shortfallBytes);
/// The same with the spoken figure: "About <spokenHoursMinutes> of recording".
std::string spokenHeadline(std::optional<double> secondsLeft, int64_t shortfallBytes);

/// What the one-line detail of an estimate is made from.
struct DetailParts {
    /// Left out when empty or "—".
    std::string driveName;
    int64_t freeBytes = 0;
    int64_t minimumFreeBytes = 0;
    double bytesPerSecond = 0;
    bool recordsProgram = false;
    std::string codecName;
    /// The part of `bytesPerSecond` the inputs recorded on their own write.
    double separateInputsBytesPerSecond = 0;
    /// Program's own rate; 0 or less: the codec's.
    double programBytesPerSecond = 0;
};
/// "<drive> · <free> free · <minimum> kept free · <codec> uses about <hour> per hour", the
/// minimum only when over 0, with ", the inputs recorded on their own another <hour> per hour"
/// when some are and ", and Program.mov another <hour> per hour" when Program is recorded too.
/// The codec's hour is its own part of the rate, so it reads as the codec list names it. Byte
/// counts in the short decimal form.
std::string detail(const DetailParts& parts);

}  // namespace velmorant::RecordingEstimateText
