// The armed take over the real model: with the delay airing, a switch to Live arms; 8 seconds
// later, with no deck window anywhere, the take cancels itself and says so once.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "app/ArmedTakeWatch.h"
#include "base/MainScheduler.h"
#include "control/AnnouncementSink.h"
#include "control/ArmedTakeController.h"
#include "control/DeckSpeech.h"
#include "settings/AppSettings.h"

namespace velmorant {
namespace {

class Recorded final : public AnnouncementSink {
public:
    void announce(const std::string& text, bool) override { said.push_back(text); }
    std::vector<std::string> said;
};

TEST(ArmedTakeModel, ASwitchAroundTheAiringDelayArmsAndCancelsItselfOnce) {
    test::FakeAppState model;
    ManualScheduler timers;
    DeckSpeech speech;
    Recorded sink;
    speech.setSink(&sink);
    const auto controller = startArmedTakeController(*model, timers, speech, [&] { return timers.now(); });

    model->settings().programDelayEnabled.set(true);
    model->programDelay.mutate([](ProgramDelayStatus& s) { s.state = ProgramDelayState::onAir(); });
    model->program.mutate([](ProgramStatus& s) { s.source = ProgramSource::editedDelay; });
    model->setProgramSource(ProgramSource::live);
    ASSERT_EQ(model->streamsModel.pendingProgramSource(), ProgramSource::live);
    ASSERT_EQ(sink.said.size(), 1u);
    EXPECT_TRUE(sink.said[0].starts_with("Input take armed. Bypasses the "));
    EXPECT_TRUE(sink.said[0].ends_with(" delay. Return confirms, Escape cancels. Cancels in 8 seconds."));

    timers.advance(7.9);
    EXPECT_EQ(model->streamsModel.pendingProgramSource(), ProgramSource::live);
    timers.advance(0.2);
    EXPECT_EQ(model->streamsModel.pendingProgramSource(), std::nullopt);
    timers.advance(30);
    EXPECT_EQ(sink.said.size(), 2u);
    EXPECT_EQ(sink.said.back(), "Take cancelled.");

    // Confirmed in time: no cancel line.
    model->setProgramSource(ProgramSource::replay);
    timers.advance(7.9);
    model->confirmPendingProgramSource();
    timers.advance(5);
    ASSERT_EQ(sink.said.size(), 3u);
    EXPECT_TRUE(sink.said.back().starts_with("Vazaro take armed."));
}

}  // namespace
}  // namespace velmorant
