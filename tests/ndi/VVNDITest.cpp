// The flat wrapper over the simulated runtime: source lists, frame kinds, names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devices/ndi/VVNDI.h"
#include "ndi/support/NDITestSupport.h"

namespace velmorant {
namespace {

using VVNDIWrapper = test::NDISimulation;

TEST_F(VVNDIWrapper, SourceListsFillAtMostTheSlotsGivenAndCountEverySource) {
    for (int i = 0; i < 300; ++i) sim().addSource("HOST (Source " + std::to_string(1000 + i) + ")");
    void* finder = VVNDIFinderCreate();
    ASSERT_NE(finder, nullptr);
    std::vector<char> names(256 * 256, 'x');
    EXPECT_EQ(VVNDIFinderSources(finder, 0, names.data(), 256, 256), 300);
    EXPECT_STREQ(&names[0], "HOST (Source 1000)");
    EXPECT_STREQ(&names[255 * 256], "HOST (Source 1255)");

    std::vector<char> untouched(16, 'x');
    EXPECT_EQ(VVNDIFinderSources(finder, 0, untouched.data(), 0, 16), 300);
    EXPECT_EQ(untouched[0], 'x');

    const auto list = VVNDIFinderSourceNames(finder, 0, 256);
    EXPECT_EQ(list.count, 300);
    EXPECT_EQ(list.names.size(), 256u);
    VVNDIFinderDestroy(finder);
}

TEST_F(VVNDIWrapper, LongNamesAreCutAtACharacterBoundaryInSlotsButComeWholeAsText) {
    // 254 ASCII bytes, then "é" (2 bytes): a 256-byte slot holds 255 bytes, which would end
    // inside the "é".
    const std::string longName = "HOST (" + std::string(248, 'a') + "\xC3\xA9" + std::string(44, 'b') + ")";
    const std::string notUTF8 = "HOST (\xFF\xFE)";
    sim().addSource(longName);
    sim().addSource(notUTF8);
    sim().addSource("");
    void* finder = VVNDIFinderCreate();
    std::vector<char> names(3 * 256, 'x');
    ASSERT_EQ(VVNDIFinderSources(finder, 0, names.data(), 3, 256), 3);
    EXPECT_EQ(std::string(&names[0]), longName.substr(0, 254));
    EXPECT_STREQ(&names[2 * 256], "");  // a source without a name gives an empty slot

    const auto list = VVNDIFinderSourceNames(finder, 0, 256);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(list.names, std::vector<std::string>{longName});
    VVNDIFinderDestroy(finder);
}

struct Delivered {
    int videos = 0;
    int audios = 0;
};

TEST_F(VVNDIWrapper, CaptureReportsEachKindAndHandsOnlyPlanarFloatSound) {
    void* receiver = VVNDIReceiverCreate("HOST (Cam)", "Velmorant Vazaro");
    ASSERT_NE(receiver, nullptr);
    auto picture = test::videoFixture(16, 8, ndiFourCC('U', 'Y', 'V', 'Y'), 30000, 1001, 1);
    auto sound = test::audioFixture(48000, 2, 4, 1, [](int, int) { return 0.5f; });
    sim().pushVideo("HOST (Cam)", picture.video, picture.bytes);
    sim().pushAudio("HOST (Cam)", sound.audio, sound.samples);
    sim().pushAudio("HOST (Cam)", sound.audio, sound.samples, ndiFourCC('F', 'L', 'T', '3'));
    sim().pushKind("HOST (Cam)", VVNDIFrameMetadata);
    sim().pushKind("HOST (Cam)", VVNDIFrameError);
    sim().pushKind("HOST (Cam)", VVNDIFrameStatusChange);
    sim().pushKind("HOST (Cam)", 7);  // a kind this side does not know (a source change)

    Delivered delivered;
    const auto onVideo = [](void* c, const VVNDIVideo* v) {
        EXPECT_EQ(v->width, 16);
        ++static_cast<Delivered*>(c)->videos;
    };
    const auto onAudio = [](void* c, const VVNDIAudio* a) {
        EXPECT_EQ(a->samples, 4);
        ++static_cast<Delivered*>(c)->audios;
    };
    std::vector<int> kinds;
    for (int i = 0; i < 8; ++i) kinds.push_back(VVNDIReceiverCapture(receiver, 10, &delivered, onVideo, onAudio));
    EXPECT_EQ(kinds, (std::vector<int>{1, 2, 2, 3, 4, 100, 0, 0}));
    EXPECT_EQ(delivered.videos, 1);
    EXPECT_EQ(delivered.audios, 1);

    // Without handlers the frames are still taken and freed.
    sim().pushVideo("HOST (Cam)", picture.video, picture.bytes);
    EXPECT_EQ(VVNDIReceiverCapture(receiver, 10, nullptr, nullptr, nullptr), VVNDIFrameVideo);
    EXPECT_EQ(VVNDIReceiverCapture(nullptr, 10, &delivered, onVideo, onAudio), VVNDIFrameError);
    VVNDIReceiverDestroy(receiver);
    EXPECT_EQ(sim().openReceivers(), 0);
}

TEST_F(VVNDIWrapper, SenderNamesAreTheRuntimesFullNameCutToTheBuffer) {
    void* sender = VVNDISenderCreate("Program");
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(VVNDISenderFullName(sender), "MACHINE (Program)");
    char buffer[10];
    std::memset(buffer, 'x', sizeof buffer);
    VVNDISenderName(sender, buffer, 0);
    EXPECT_EQ(buffer[0], 'x');
    VVNDISenderName(sender, buffer, 8);
    EXPECT_STREQ(buffer, "MACHINE");
    VVNDISenderName(sender, buffer, int(sizeof buffer));
    EXPECT_STREQ(buffer, "MACHINE (");
    VVNDISenderDestroy(sender);
}

TEST_F(VVNDIWrapper, SentFramesCarryTheFixedFields) {
    void* sender = VVNDISenderCreate("Program");
    std::vector<uint8_t> pixels(8 * 4 * 2);
    VVNDISenderVideo(sender, pixels.data(), 8, 2, 32, ndiFourCC('B', 'G', 'R', 'X'), 60000, 1001, 123);
    VVNDISenderVideo(sender, nullptr, 8, 2, 32, ndiFourCC('B', 'G', 'R', 'X'), 60000, 1001, 124);
    std::vector<float> planar = {1, 2, 3, 4, 5, 6};
    VVNDISenderAudio(sender, planar.data(), 48000, 2, 3, 123);
    VVNDISenderAudio(sender, planar.data(), 48000, 2, 0, 124);
    VVNDISenderAudio(sender, nullptr, 48000, 2, 3, 125);

    const auto video = sim().sentVideo("MACHINE (Program)");
    ASSERT_EQ(video.size(), 1u);
    EXPECT_EQ(video[0].data, pixels.data());
    EXPECT_EQ(video[0].video.frameFormat, 1);
    EXPECT_FLOAT_EQ(video[0].video.aspectRatio, 4.0f);
    EXPECT_EQ(video[0].video.timestamp, 0);
    EXPECT_EQ(video[0].video.timecode, 123);
    const auto audio = sim().sentAudio("MACHINE (Program)");
    ASSERT_EQ(audio.size(), 1u);
    EXPECT_EQ(audio[0].audio.fourCC, NDISimulatedRuntime::fourCCFLTp);
    EXPECT_EQ(audio[0].audio.channelStride, 12);
    EXPECT_EQ(audio[0].samples, planar);
    VVNDISenderDestroy(sender);
}

}  // namespace
}  // namespace velmorant
