// Which monitor a confidence window's Preview copy follows, and the sources' names.
#include <gtest/gtest.h>

#include "ui/outputs/model/ConfidenceSource.h"

namespace velmorant {
namespace {

TEST(ConfidenceSource, PreviewFollowsThePreviewMonitor) {
    struct Case {
        ConfidenceSource source;
        PreviewMonitorInputs inputs;
        MonitorChannel channel;
    };
    const Case cases[] = {
        {ConfidenceSource::preview, {true, true}, MonitorChannel::mediaPreview},
        {ConfidenceSource::preview, {true, false}, MonitorChannel::mediaPreview},
        {ConfidenceSource::preview, {false, true}, MonitorChannel::switcherPreview},
        {ConfidenceSource::preview, {false, false}, MonitorChannel::live},
        {ConfidenceSource::live, {true, true}, MonitorChannel::live},
        {ConfidenceSource::program, {true, true}, MonitorChannel::onAir},
    };
    for (const auto& c : cases) EXPECT_EQ(channel(c.source, c.inputs), c.channel) << rawValue(c.source);

    EXPECT_EQ(cornerLabel(ConfidenceSource::preview), "PREVIEW · not on air");
    EXPECT_EQ(cornerLabel(ConfidenceSource::live), "LIVE · REC");
    EXPECT_EQ(cornerLabel(ConfidenceSource::program), "PROGRAM");
    for (auto source : allConfidenceSources) EXPECT_EQ(confidenceSourceFromRaw(rawValue(source)), source);
}

}  // namespace
}  // namespace velmorant
