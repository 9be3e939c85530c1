#include "app/ProblemSpots.h"

#include <algorithm>
#include <cmath>

#include "app/EditConfirmations.h"
#include "app/ReplayRules.h"
#include "delay/ProgramTimeline.h"
#include "format/UIFormat.h"
#include "media/WaveformStore.h"
#include "recording/SignalGapStore.h"

namespace velmorant {

namespace {
template <class... Cases>
struct Overloaded : Cases... {
    using Cases::operator()...;
};
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;
}  // namespace

std::string ProblemSpot::title(const FrameRate& rate) const {
    return std::visit(Overloaded{
                          [&](const NoSignal& gap) {
                              return "No signal for " + UIFormat::duration(ReplayRules::usableRate(rate).seconds(gap.frames));
                          },
                          [](const Skipped& run) {
                              return std::to_string(run.frames) + (run.frames == 1 ? " skipped frame" : " skipped frames");
                          },
                          [](const Marker&) { return std::string("Problem marker"); },
                          [](const Loud&) { return std::string("Sound at full level"); },
                      },
                      kind);
}

namespace ProblemSpots {

int64_t loudSeparation(const FrameRate& rate) {
    if (!rate.isValid()) return 1;
    return std::max<int64_t>(1, int64_t(std::round(rate.fps())));
}

std::vector<ProblemSpot> find(const Sources& sources, FrameRange in) {
    std::vector<ProblemSpot> spots;
    if (in.lowerBound > in.upperBound) return spots;
    if (sources.markers) {
        for (const ReplayMarker& marker : *sources.markers)
            if (marker.category == MarkerCategory::problem && in.contains(marker.frame))
                spots.push_back({marker.frame, ProblemSpot::Marker{}});
    }
    if (sources.gaps) {
        const SignalGapStore::Gaps gaps = sources.gaps->gaps(in);
        for (const FrameRange& stretch : gaps.noSignal)
            if (stretch.lowerBound <= in.upperBound && stretch.upperBound >= in.lowerBound)
                spots.push_back({stretch.lowerBound, ProblemSpot::NoSignal{stretch.upperBound - stretch.lowerBound + 1}});
        for (const HalfOpenFrameRange& run : gaps.skipped)
            if (run.lowerBound <= in.upperBound && run.upperBound > in.lowerBound)
                spots.push_back({run.lowerBound, ProblemSpot::Skipped{run.upperBound - run.lowerBound}});
    }
    if (sources.waveforms) {
        for (const int64_t frame : sources.waveforms->loudSpots(in, loudThreshold, loudSeparation(sources.rate)))
            spots.push_back({frame, ProblemSpot::Loud{}});
    }
    std::stable_sort(spots.begin(), spots.end(),
                     [](const ProblemSpot& a, const ProblemSpot& b) { return a.frame < b.frame; });
    return spots;
}

std::optional<ProblemSpot> jumpTarget(const std::vector<ProblemSpot>& spots, int64_t head, int64_t lead,
                                      int direction) {
    const int64_t parked = ReplayRules::offsetFrame(head, lead);
    if (direction > 0) {
        const auto it = std::find_if(spots.begin(), spots.end(), [&](const ProblemSpot& s) { return s.frame > parked; });
        if (it != spots.end()) return *it;
    } else if (direction < 0) {
        const auto it = std::find_if(spots.rbegin(), spots.rend(), [&](const ProblemSpot& s) { return s.frame < parked; });
        if (it != spots.rend()) return *it;
    }
    return std::nullopt;
}

int64_t markFrame(int64_t live, std::optional<int64_t> oldest, const FrameRate& rate) {
    const int64_t back = ReplayRules::offsetFrame(live, -ReplayRules::usableRate(rate).frames(1.0));
    return std::max(oldest.value_or(live), back);
}

std::optional<double> airsInSeconds(bool delayEnabled, std::optional<int64_t> program, int64_t frame,
                                    const ProgramTimeline* timeline, const FrameRate& rate) {
    if (!delayEnabled || !program || *program >= frame) return std::nullopt;
    const int64_t removed = timeline ? timeline->removedFrames(FrameRange{*program + 1, frame}) : 0;
    return (double(frame) - double(*program) - double(removed)) / EditConfirmations::framesPerSecond(rate);
}

}  // namespace ProblemSpots
}  // namespace velmorant
