// The media play button's title, help and action over a test model, without widgets.
#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "app/MediaPlayButton.h"

namespace velmorant {
namespace {

// Title, help and action are all derived from the Program source and the playing flag, so each
// case checks them together. With another source on Program the button offers to put media there
// instead of toggling the player.
TEST(MediaPlayButton, titleHelpAndActionFollowProgramAndThePlayer) {
    test::FakeAppState model;
    auto services = std::make_shared<FakeServices>();
    model->services.set(services);
    struct Case {
        ProgramSource source;
        bool playing;
        const char* title;
        const char* help;
        const char* call;
    };
    for (const Case& c : {Case{ProgramSource::editedDelay, false, "Play on Program",
                               "Play on Program. Viewers see it at once if you're on air.", "setProgramSource"},
                          Case{ProgramSource::media, true, "Pause Media", "Pause Media. Viewers see the paused frame.",
                               "mediaTogglePlayPause"},
                          Case{ProgramSource::media, false, "Play Media", "Play Media on Program.", "mediaTogglePlayPause"}}) {
        model->program.mutate([&](ProgramStatus& status) { status.source = c.source; });
        MediaStatus media;
        media.player.isPlaying = c.playing;
        model->media.set(media);
        // Drops the calls of the previous case, so that front() below is the first call this case
        // made.
        services->clearCalls();
        SCOPED_TRACE(c.title);
        EXPECT_EQ(mediaPlayTitle(*model), c.title);
        EXPECT_EQ(mediaPlayHelp(*model), c.help);
        deckMediaPlayPause(*model);
        ASSERT_FALSE(services->calls().empty());
        // rfind with position 0 can match only at the start, which makes this a prefix test: the
        // call's name is checked, its arguments are not.
        EXPECT_EQ(services->calls().front().rfind(c.call, 0), 0u) << services->calls().front();
    }
    // Putting media on Program asks for media.
    model->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::live; });
    services->clearCalls();
    deckMediaPlayPause(*model);
    ASSERT_FALSE(services->calls().empty());
    // Looks for the word anywhere in the recorded call, since here the requested source in the
    // arguments matters.
    EXPECT_NE(services->calls().front().find("media"), std::string::npos) << services->calls().front();

    // Without services the media on Program is left as it is.
    model->services.set(nullptr);
    model->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::media; });
    deckMediaPlayPause(*model);
    // Pins down that a press without services leaves the Program source at media.
    EXPECT_EQ(model->program().source, ProgramSource::media);
}

}  // namespace
}  // namespace velmorant
