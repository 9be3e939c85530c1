// A simulated camera with its microphone at 29.97 through a real capture session into the
// recording engine, read back by ffprobe. Runs in real time for about two seconds on a quiet machine.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "capture/CaptureSession.h"
#include "devices/uvc/UVCCaptureDevice.h"
#include "recording/RecordingEngine.h"
#include "support/FakeV4L2Io.h"
#include "support/SimulatedCamera.h"
#include "support/TestSupport.h"

using namespace velmorant;
namespace fs = std::filesystem;

TEST(UVCEndToEnd, CameraPicturesAndSoundBecomeSegmentsWithEveryFrameSent) {
#if defined(__SANITIZE_THREAD__)
    // The instrumented encoder falls so far behind that the camera, held back until it catches
    // up, is silent past its 1.5 s stall limit: the device reports no signal and the recording
    // starts a new series, so the counts no longer describe this test's pictures. The plain and
    // ASan runs keep it.
    GTEST_SKIP() << "the instrumented encoder does not keep up with a real-time camera under ThreadSanitizer";
#endif
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) {
        if (std::getenv("CI")) FAIL() << "ffprobe is missing";
        GTEST_SKIP() << "ffprobe is not installed";
    }
    test::TemporaryFolder folder;
    RecordingConfiguration recording;
    recording.rootURL = folder.path();
    recording.codec = RecordingCodec::h264Intra;
    recording.segmentSeconds = 60;
    recording.bufferSeconds = 600;
    recording.minimumFreeBytes = 0;
    recording.ramRingBudgetBytes = 64 << 20;
    auto engine = RecordingEngine::create(recording);

    test::SimulatedCamera::Script script;
    script.formats = {{UvcFourcc::yuyv, 640, 480, {UvcFrameRateRange::discrete(1001, 30000)}}};
    script.current = script.formats[0];
    auto cameraOwned = std::make_unique<test::SimulatedCamera>(script);
    auto microphoneOwned = std::make_unique<test::ScriptedMicrophone>("Desk Cam");
    auto* camera = cameraOwned.get();
    auto* microphone = microphoneOwned.get();
    PlatformCaptureDevice record{"0x01100000aaaa0001", "Acme", "UVC Camera VendorID_1 ProductID_2", "Desk Cam"};
    auto device = UVCCaptureDevice::create(record, CaptureManufacturer::usb, std::move(cameraOwned),
                                           std::move(microphoneOwned));

    auto session = CaptureSession::create();
    auto connection = session->connect(engine);
    CaptureConfiguration capture = CaptureConfiguration::standard();
    capture.format = UVCFormatChoice::captureFormat(640, 480, FrameRate(1001, 30000));
    capture.audioChannels = 2;
    session->start(device, capture, RecordingCodec::h264Intra);
    ASSERT_TRUE(test::waitFor([&] { return camera->streaming() && microphone->isOpen(); }));

    // 60 pictures at 29.97, each followed by its 1601 or 1602 samples, stamped on the host clock.
    // A picture waits for the encoder to be within three of it: on a loaded machine (sanitizers,
    // a parallel test run) the encoder may not keep real time, and its queue is bounded so that
    // a real camera drops pictures rather than falling behind. What this test checks is that
    // every picture it hands in reaches the file, not the encoder's speed.
    constexpr int frames = 60;
    const int64_t start = HostTime::now();
    for (int i = 0; i < frames; ++i) {
        const int64_t due = start + int64_t(i) * 1001 * 1'000'000'000 / 30000;
        while (HostTime::now() < due) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(test::waitFor([&] { return engine->statistics().encodedFrames >= i - 3; }, 60000))
            << "picture " << i << ": encoded " << engine->statistics().encodedFrames << ", encoder dropped "
            << engine->statistics().encoderDropped << ", lost " << engine->statistics().encoderLostFrames
            << ", received " << engine->statistics().receivedFrames << ", device dropped samples " << device->droppedSamples();
        camera->push({test::packedPicture(640, 480, uint8_t(i)), UvcFourcc::yuyv, 640, 480, due});
        microphone->push(801);  // in two reads, as the sound thread asks for at most 1024
        microphone->push(i % 5 == 0 ? 800 : 801);
    }
    ASSERT_TRUE(test::waitFor([&] { return engine->statistics().writtenFrames >= frames; }, 60000))
        << "encoded " << engine->statistics().encodedFrames << ", written " << engine->statistics().writtenFrames
        << ", encoder dropped " << engine->statistics().encoderDropped << ", lost "
        << engine->statistics().encoderLostFrames << ", writer dropped " << engine->statistics().writerDropped
        << ", device dropped " << device->droppedSamples();
    std::promise<void> stopped;
    session->stop([&] { stopped.set_value(); });
    stopped.get_future().wait();
    std::promise<void> idle;
    engine->whenWriterIdle([&] { idle.set_value(); });
    idle.get_future().wait();
    device->shutdown();

    auto directory = engine->sessionDirectory();
    ASSERT_TRUE(directory);
    const fs::path segment = *directory / "segment_000001.mov";
    const std::string streams = test::commandOutput("ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,"
                                                    "r_frame_rate -of csv=p=0 '" + segment.string() + "'");
    EXPECT_NE(streams.find("h264,video,640,480,30000/1001"), std::string::npos) << streams;
    EXPECT_NE(streams.find("pcm_s32le,audio"), std::string::npos) << streams;
    EXPECT_EQ(test::ffprobeVideoPacketCount(segment), frames);
    EXPECT_EQ(device->droppedSamples(), 0u);
    EXPECT_EQ(engine->statistics().writerDropped, 0);
}
