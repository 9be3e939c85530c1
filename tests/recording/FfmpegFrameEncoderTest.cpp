// FrameEncoder on the real FFmpeg encoders: what comes out is written into a movie the way a
// segment writer would, from the samples' codec description alone, and read back by ffprobe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/FFmpeg.h"
#include "recording/FfmpegCompressionBackend.h"
#include "recording/FrameEncoder.h"
#include "support/ConnectionContract.h"
#include "support/TestSupport.h"

using namespace velmorant;

namespace {

// Keeps the components within video levels: Cb 96 to 159, Cr 97 to 160, luma 16 to 235. The seed
// shifts the pattern, so neighbouring seeds give different pictures. Columns are written in pairs,
// so the width has to be even for the whole row to be filled.
PixelBufferRef uyvyPicture(int width, int height, int seed) {
    auto p = PixelBuffer::create(PixelFormat::uyvy422, width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = p->data() + p->stride() * size_t(y);
        for (int x = 0; x < width / 2; ++x) {
            row[4 * x] = uint8_t(96 + (x + seed) % 64);       // Cb
            row[4 * x + 1] = uint8_t(16 + (2 * x + y + seed * 5) % 220);
            row[4 * x + 2] = uint8_t(160 - (y + seed) % 64);  // Cr
            row[4 * x + 3] = uint8_t(16 + (2 * x + 1 + y + seed * 5) % 220);
        }
    }
    return p;
}

// Layouts other than 8-bit 4:2:2 get a plain byte pattern and not a meaningful picture, which is
// enough for a test that asks just whether a layout encodes. The padding between rowBytes and
// stride is left alone.
PixelBufferRef patternPicture(CapturePixelFormat format, int width, int height) {
    if (format == CapturePixelFormat::yuv422_8bit) return uyvyPicture(width, height, 0);
    auto p = PixelBuffer::create(pixelBufferFormat(format), width, height);
    for (int y = 0; y < height; ++y)
        for (size_t i = 0; i < p->rowBytes(); ++i) p->data()[p->stride() * size_t(y) + i] = uint8_t((i * 7 + size_t(y)) & 0xff);
    return p;
}

/// Collects an encoder's samples; they arrive on the session's thread.
struct Collector {
    std::mutex mutex;
    std::vector<std::pair<EncodedSample, int64_t>> samples;
    // Declared last, so it is destroyed before the samples and the mutex that its callback uses.
    Connection connection;
    // The callback holds this, so the collector has to outlive the encoder's calls. The tests
    // declare it before the encoder, which makes it the later of the two to be destroyed.
    void attach(FrameEncoder& e) {
        connection = e.connectEncodedSample([this](const EncodedSample& s, int64_t index) {
            std::lock_guard g(mutex);
            samples.emplace_back(s, index);
        });
    }
    // Returns a copy and removes nothing, so a second call gives the earlier samples again.
    std::vector<std::pair<EncodedSample, int64_t>> take() {
        std::lock_guard g(mutex);
        return samples;
    }
};

// Sets no time of its own, so the times that come out have to follow from the index and the
// format's frame rate. The picture may be null, which the failure test uses.
TimedFrame timed(PixelBufferRef picture, const CaptureFormat& format, int64_t index) {
    TimedFrame t;
    t.frame.pixelBuffer = std::move(picture);
    t.frame.format = format;
    t.frameIndex = index;
    return t;
}

// The description's code has its first character in the high byte, while MKTAG puts the first
// character in the low byte, so the order is reversed: apcn as 0x6170636E becomes 0x6E637061.
uint32_t movTag(uint32_t fourcc) {
    return MKTAG(char(fourcc >> 24), char(fourcc >> 16), char(fourcc >> 8), char(fourcc));
}

/// A QuickTime movie of the samples, set up from their description only.
void writeMovie(const std::filesystem::path& path, const std::vector<std::pair<EncodedSample, int64_t>>& samples) {
    // A failed ASSERT returns from this function alone, so the caller goes on after it. An empty
    // list has to stop at this point because front() is used next.
    ASSERT_FALSE(samples.empty());
    const CodecDescription& d = *samples.front().first.description;
    AVFormatContext* out = nullptr;
    ASSERT_GE(avformat_alloc_output_context2(&out, nullptr, "mov", path.c_str()), 0);
    // Freeing the context does not close its file, so the file is closed first. The owner does
    // both on each way out, including a failed assertion.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owner(out, [](AVFormatContext* c) {
        if (c->pb) avio_closep(&c->pb);
        avformat_free_context(c);
    });
    AVStream* st = avformat_new_stream(out, nullptr);
    AVCodecParameters* par = st->codecpar;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = avcodec_descriptor_get_by_name(d.codecName.c_str())->id;
    // The tag is given explicitly because the muxer would otherwise choose its own, such as hev1
    // for HEVC.
    par->codec_tag = movTag(d.fourcc);
    par->width = d.width;
    par->height = d.height;
    par->field_order = AVFieldOrder(d.fieldOrder);
    par->color_primaries = AVColorPrimaries(d.colorPrimaries);
    par->color_trc = AVColorTransferCharacteristic(d.colorTransfer);
    par->color_space = AVColorSpace(d.colorMatrix);
    if (!d.extradata.empty()) {
        // FFmpeg frees this buffer together with the stream's parameters, so it has to come from
        // FFmpeg's own allocator, and it needs zeroed padding at the end.
        par->extradata = static_cast<uint8_t*>(av_mallocz(d.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::copy(d.extradata.begin(), d.extradata.end(), par->extradata);
        par->extradata_size = int(d.extradata.size());
    }
    const int32_t timescale = samples.front().first.pts.timescale;
    // This is just a request: writing the header may settle on another time base, so each packet
    // is rescaled to the final one below.
    st->time_base = AVRational{1, timescale};
    ASSERT_GE(avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
    ASSERT_GE(avformat_write_header(out, nullptr), 0);
    // Writing takes over the packet's data and leaves the packet blank, so one packet serves for
    // all the samples.
    auto packet = ffmpeg::makePacket();
    for (const auto& [sample, index] : samples) {
        ASSERT_GE(av_new_packet(packet.get(), int(sample.size())), 0);
        std::copy(sample.data->begin(), sample.data->end(), packet->data);
        packet->pts = packet->dts = sample.pts.convertScale(timescale).value;
        packet->duration = sample.duration.convertScale(timescale).value;
        packet->flags = sample.keyFrame ? AV_PKT_FLAG_KEY : 0;
        av_packet_rescale_ts(packet.get(), AVRational{1, timescale}, st->time_base);
        ASSERT_GE(av_interleaved_write_frame(out, packet.get()), 0);
    }
    // The trailer completes the movie's index and has to be written before the owner closes the
    // file, or readers could not find the samples.
    ASSERT_GE(av_write_trailer(out), 0);
}

/// ffprobe's streams and frames of a file; absent (with the test skipped or failed) when
/// ffprobe is missing.
std::optional<nlohmann::json> probe(const std::filesystem::path& path) {
    if (std::system("command -v ffprobe >/dev/null 2>&1") != 0) {
        // On a CI machine the absence is recorded as a failure, although the caller still gets
        // nothing back and skips.
        if (std::getenv("CI")) ADD_FAILURE() << "ffprobe is missing";
        return std::nullopt;
    }
    // With -show_frames ffprobe decodes the pictures, so the frame count tells whether the samples
    // could be decoded. The quotes keep a path with spaces in one piece.
    std::string command = "ffprobe -v error -show_streams -show_frames -of json '" + path.string() + "'";
    return nlohmann::json::parse(test::commandOutput(command));
}

CaptureFormat format720p50() {
    return CaptureFormat{1280, 720, FrameRate(1, 50), ScanMode::progressive, CapturePixelFormat::yuv422_8bit,
                         VideoColorspace::rec709};
}

}  // namespace

// The samples and their description are checked directly first. Then a movie built from them alone
// is read back, so a wrong description shows in what ffprobe finds.
TEST(FfmpegFrameEncoder, EachCodecFamilyGivesIntraSamplesThatAMovieCarries) {
    struct Case {
        RecordingCodec codec;
        const char *codecName, *tag, *profile;
    };
    const CaptureFormat format = format720p50();
    const std::vector<int64_t> indexes{0, 1, 2, 3, 5, 8};  // a gap: times follow the index
    for (const auto& c : {Case{RecordingCodec::proRes422, "prores", "apcn", "Standard"},
                          Case{RecordingCodec::hevcIntra, "hevc", "hvc1", "Main"},
                          Case{RecordingCodec::h264Intra, "h264", "avc1", "High"}}) {
        SCOPED_TRACE(c.codecName);
        test::LogCapture log;
        test::TemporaryFolder dir;
        Collector collector;
        {
            FrameEncoder encoder(format, c.codec);
            collector.attach(encoder);
            for (int64_t index : indexes) encoder.encode(timed(uyvyPicture(1280, 720, int(index)), format, index));
            // All six samples have to be delivered when flush returns, so the counts are read at
            // once, without waiting.
            encoder.flush();
            EXPECT_EQ(collector.take().size(), indexes.size());  // all out before flush returned
            EXPECT_EQ(encoder.failedCount(), 0);
            EXPECT_EQ(encoder.droppedCount(), 0);
            EXPECT_EQ(encoder.queueDepth(), 0);
            EXPECT_FALSE(encoder.isHardwareAccelerated());  // no accelerator on these machines
        }
        EXPECT_TRUE(log.contains(fmt::format("Encoder ready: {} 1280 \u00d7 720 p50 YCbCr 4:2:2 8-bit, hardware=false",
                                             label(c.codec))));
        auto samples = collector.take();
        ASSERT_EQ(samples.size(), indexes.size());
        for (size_t i = 0; i < samples.size(); ++i) {
            const auto& [sample, index] = samples[i];
            EXPECT_EQ(index, indexes[i]);  // in input order
            EXPECT_TRUE(sample.keyFrame);
            // Frame 5 is the fifth sample yet starts at 5/50 and not 4/50, so the gap in the
            // indexes stays in the times.
            EXPECT_EQ(sample.pts, MediaTime::make(index, 50));
            EXPECT_EQ(sample.dts, sample.pts);
            EXPECT_EQ(sample.duration, MediaTime::make(1, 50));
            EXPECT_GT(sample.size(), 1000u);
            ASSERT_TRUE(sample.description);
            EXPECT_EQ(sample.description, samples[0].first.description);  // one description for all
        }
        const CodecDescription& d = *samples[0].first.description;
        EXPECT_EQ(d.codecName, c.codecName);
        EXPECT_EQ(d.fourcc, codecFourCC(c.codec));
        EXPECT_EQ(d.width, 1280);
        EXPECT_EQ(d.height, 720);
        EXPECT_EQ(d.extradata.empty(), isProRes(c.codec));  // parameter sets for H.264 and HEVC
        EXPECT_EQ(d.fieldOrder, AV_FIELD_PROGRESSIVE);
        EXPECT_EQ(d.colorPrimaries, AVCOL_PRI_BT709);

        auto movie = dir.path() / "movie.mov";
        writeMovie(movie, samples);
        auto info = probe(movie);
        // Skipping leaves the whole test and not just this codec, so without ffprobe the codecs
        // after the first are not run.
        if (!info) GTEST_SKIP() << "ffprobe is not installed";
        const auto& stream = (*info)["streams"][0];
        EXPECT_EQ(stream["codec_name"], c.codecName);
        EXPECT_EQ(stream["codec_tag_string"], c.tag);
        EXPECT_EQ(stream["profile"], c.profile);
        EXPECT_EQ(stream["width"], 1280);
        EXPECT_EQ(stream["color_primaries"], "bt709");
        EXPECT_EQ(stream["color_transfer"], "bt709");
        EXPECT_EQ(stream["color_space"], "bt709");
        const auto& frames = (*info)["frames"];
        ASSERT_EQ(frames.size(), indexes.size());  // every sample decodes
        for (const auto& f : frames) {
            EXPECT_EQ(f["key_frame"], 1);
            EXPECT_EQ(f["pict_type"], "I");
            EXPECT_EQ(f["interlaced_frame"], 0);
        }
        EXPECT_EQ(frames.back()["pts_time"], "0.160000");  // frame 8 at 50 per second
    }
}

TEST(FfmpegFrameEncoder, ProResFourCCAndDataRateFollowTheProfile) {
    const CaptureFormat format = format720p50();
    // One picture serves all the profiles, so a difference in size comes from the profile alone.
    auto picture = uyvyPicture(1280, 720, 3);
    size_t previous = SIZE_MAX;
    // The order matters: each profile has to give a smaller sample than the one before it.
    // SIZE_MAX lets the first one pass.
    for (auto codec : {RecordingCodec::proRes422HQ, RecordingCodec::proRes422, RecordingCodec::proRes422LT,
                       RecordingCodec::proRes422Proxy}) {
        SCOPED_TRACE(label(codec));
        Collector collector;
        FrameEncoder encoder(format, codec);
        collector.attach(encoder);
        encoder.encode(timed(picture, format, 0));
        encoder.finish();
        auto samples = collector.take();
        ASSERT_EQ(samples.size(), 1u);
        EXPECT_EQ(samples[0].first.description->fourcc, codecFourCC(codec));
        EXPECT_LT(samples[0].first.size(), previous);  // HQ > 422 > LT > Proxy for the same picture
        previous = samples[0].first.size();
    }
}

TEST(FfmpegFrameEncoder, InterlacedFormatsCarryTheirFieldOrder) {
    struct Case {
        RecordingCodec codec;
        int width, height;
        ScanMode scan;
        const char* fieldOrder;
        bool codedAsFields;  // libx265 codes frames; the movie carries the field order
    };
    for (const auto& c : {Case{RecordingCodec::proRes422, 1920, 1080, ScanMode::interlacedUpperFieldFirst, "tt", true},
                          Case{RecordingCodec::proRes422LT, 720, 576, ScanMode::interlacedLowerFieldFirst, "bb", true},
                          Case{RecordingCodec::h264Intra, 720, 576, ScanMode::interlacedUpperFieldFirst, "tt", true},
                          Case{RecordingCodec::hevcIntra, 720, 576, ScanMode::interlacedUpperFieldFirst, "tt", false}}) {
        SCOPED_TRACE(std::string(label(c.codec)) + " " + c.fieldOrder);
        const CaptureFormat format{c.width, c.height, FrameRate(1, 25), c.scan, CapturePixelFormat::yuv422_8bit,
                                   VideoColorspace::rec709};
        test::TemporaryFolder dir;
        Collector collector;
        {
            FrameEncoder encoder(format, c.codec);
            collector.attach(encoder);
            // Nothing is flushed or finished here, so both samples have to be delivered by the
            // time the encoder's destructor returns at the end of the block.
            for (int i = 0; i < 2; ++i) encoder.encode(timed(uyvyPicture(c.width, c.height, i), format, i));
        }
        auto samples = collector.take();
        ASSERT_EQ(samples.size(), 2u);
        EXPECT_EQ(samples[0].first.description->fieldOrder,
                  c.scan == ScanMode::interlacedUpperFieldFirst ? AV_FIELD_TT : AV_FIELD_BB);
        writeMovie(dir.path() / "i.mov", samples);
        auto info = probe(dir.path() / "i.mov");
        if (!info) GTEST_SKIP() << "ffprobe is not installed";
        EXPECT_EQ((*info)["streams"][0]["field_order"], c.fieldOrder);
        // For HEVC the field order is checked in the description and the stream, and its frames
        // are not asked whether they are interlaced.
        if (!c.codedAsFields) continue;
        for (const auto& f : (*info)["frames"]) {
            EXPECT_EQ(f["interlaced_frame"], 1);
            EXPECT_EQ(f["top_field_first"], c.scan == ScanMode::interlacedUpperFieldFirst ? 1 : 0);
        }
    }
}

namespace {
/// Passes sessions of the real backend through, noting each property and the status it got.
class RecordingBackend final : public CompressionBackend {
public:
    // The sessions write here through a reference, so the backend has to outlive them. Sessions
    // made later add to the same list.
    std::vector<std::pair<SessionProperty, int32_t>> properties;

    std::unique_ptr<CompressionSession> makeSession(const CaptureFormat& format, RecordingCodec codec,
                                                    int32_t& status) override {
        auto inner = FfmpegCompressionBackend::shared()->makeSession(format, codec, status);
        return inner ? std::make_unique<Session>(std::move(inner), properties) : nullptr;
    }

private:
    struct Session final : CompressionSession {
        Session(std::unique_ptr<CompressionSession> inner, std::vector<std::pair<SessionProperty, int32_t>>& log)
            : inner(std::move(inner)), log(log) {
            // The parameter inner has been moved from by now, hence this->inner. The callback
            // holds the outputs and not the session object, so a report from the real session
            // reaches this one's listeners without touching the wrapper itself.
            forward = this->inner->connectOutput([out = outputs()](const CompressionOutput& o) { out->emit(o); });
        }
        int32_t setProperty(SessionProperty key, const SessionPropertyValue& value) override {
            // The status is noted after the real call, so a property the encoder refuses is listed
            // too, with its error.
            int32_t rc = inner->setProperty(key, value);
            log.emplace_back(key, rc);
            return rc;
        }
        int32_t prepareToEncodeFrames() override { return inner->prepareToEncodeFrames(); }
        int32_t encodeFrame(PixelBufferRef p, MediaTime pts, MediaTime d) override {
            return inner->encodeFrame(std::move(p), pts, d);
        }
        void completeFrames() override { inner->completeFrames(); }
        void invalidate() override { inner->invalidate(); }
        bool usesHardwareEncoder() const override { return inner->usesHardwareEncoder(); }
        std::unique_ptr<CompressionSession> inner;
        std::vector<std::pair<SessionProperty, int32_t>>& log;
        Connection forward;
    };
};
}  // namespace

// No picture is encoded: the settings are made while the FrameEncoder is built, so the list is
// read as soon as the constructor returns.
TEST(FfmpegFrameEncoder, EncodersTakeTheirSettingsAndProResGetsNoRateKeyIntervalOrProfile) {
    for (auto codec : {RecordingCodec::proRes422HQ, RecordingCodec::hevcIntra, RecordingCodec::h264Intra}) {
        SCOPED_TRACE(label(codec));
        auto backend = std::make_shared<RecordingBackend>();
        CaptureFormat format = format720p50();
        format.scanMode = ScanMode::interlacedUpperFieldFirst;
        format.colorspace = VideoColorspace::rec2020;
        FrameEncoder encoder(format, codec, backend);
        std::vector<SessionProperty> keys;
        for (auto [key, status] : backend->properties) {
            keys.push_back(key);
            EXPECT_EQ(status, 0) << toString(key);  // every setting given is one the encoder has
        }
        // A count and not a search, so a property set twice fails as well. ProRes is intra by
        // design and its rate follows from the profile that the codec names, so for it all four
        // have to be absent.
        for (auto key : {SessionProperty::maxKeyFrameInterval, SessionProperty::allowTemporalCompression,
                         SessionProperty::averageBitRate, SessionProperty::profileLevel})
            EXPECT_EQ(std::count(keys.begin(), keys.end(), key), isProRes(codec) ? 0 : 1) << toString(key);
    }
}

// Crosses the source layouts with a ProRes and an H.264 encoder, so each layout has to find its
// way into both. The content is not compared; one sample and no failure are enough.
TEST(FfmpegFrameEncoder, EverySourceLayoutEncodes) {
    for (auto pixels : allCapturePixelFormats) {
        for (auto codec : {RecordingCodec::proRes422Proxy, RecordingCodec::h264Intra}) {
            SCOPED_TRACE(fmt::format("{} {}", toString(pixels), label(codec)));
            CaptureFormat format{640, 360, FrameRate(1001, 30000), ScanMode::progressive, pixels,
                                 VideoColorspace::rec601};
            Collector collector;
            FrameEncoder encoder(format, codec);
            collector.attach(encoder);
            encoder.encode(timed(patternPicture(pixels, 640, 360), format, 0));
            encoder.flush();
            EXPECT_EQ(collector.take().size(), 1u);
            EXPECT_EQ(encoder.failedCount(), 0);
        }
    }
}

TEST(FfmpegFrameEncoder, APictureOfAnotherSizeOrLayoutIsAFailureNotACrash) {
    test::LogCapture log;
    const CaptureFormat format = format720p50();
    FrameEncoder encoder(format, RecordingCodec::proRes422Proxy);
    // The three pictures fail in different ways: one has another size, one has the right size in
    // another layout, and one is null.
    encoder.encode(timed(uyvyPicture(640, 360, 0), format, 4));
    encoder.encode(timed(PixelBuffer::create(PixelFormat::bgra, 1280, 720), format, 5));
    encoder.encode(timed(nullptr, format, 6));
    encoder.flush();
    EXPECT_EQ(encoder.failedCount(), 3);
    // A refused picture has to leave the queue too, or the depth would not return to 0.
    EXPECT_EQ(encoder.queueDepth(), 0);
    // The message names the index given with the picture, 4, and not its place in the input.
    EXPECT_TRUE(log.contains(fmt::format("Encode failed for frame 4: {}", AVERROR(EINVAL))));
}

TEST(FfmpegFrameEncoder, FlushMakesADelayingEncoderGiveUpItsPicturesAndKeepsItUsable) {
    // Without the real-time setting x264 keeps pictures back for its look-ahead and threads.
    CaptureFormat format = format720p50();
    int32_t status = 0;
    // Works on a session directly, without a FrameEncoder, so that the test alone decides which
    // settings are made.
    auto session = FfmpegCompressionBackend::shared()->makeSession(format, RecordingCodec::h264Intra, status);
    ASSERT_TRUE(session);
    // The settings come before prepareToEncodeFrames. With no reordering and a key frame at each
    // picture, the delay that remains comes from the encoder's buffering and not from B-frames.
    ASSERT_EQ(session->setProperty(SessionProperty::allowFrameReordering, false), 0);
    ASSERT_EQ(session->setProperty(SessionProperty::maxKeyFrameInterval, int64_t(1)), 0);
    ASSERT_EQ(session->prepareToEncodeFrames(), 0);
    std::mutex mutex;
    std::vector<CompressionOutput> outputs;
    // Reports may arrive on another thread while the test is still encoding, hence the lock.
    Connection connection = session->connectOutput([&](const CompressionOutput& out) {
        std::lock_guard g(mutex);
        outputs.push_back(out);
    });
    auto encode = [&](int64_t index) {
        ASSERT_EQ(session->encodeFrame(uyvyPicture(1280, 720, int(index)), MediaTime::make(index, 50),
                                       MediaTime::make(1, 50)),
                  0);
    };
    for (int i = 0; i < 4; ++i) encode(i);
    {
        std::lock_guard g(mutex);
        if (std::thread::hardware_concurrency() > 1) EXPECT_LT(outputs.size(), 4u);  // held back
    }
    // Once this returns the held pictures have been reported, so the size is read without the lock
    // until encoding starts again.
    session->completeFrames();
    ASSERT_EQ(outputs.size(), 4u);
    // An FFmpeg encoder that has been drained takes no further frames until it is flushed or
    // opened anew, so these calls succeed only if the session has seen to that.
    for (int i = 4; i < 7; ++i) encode(i);
    session->completeFrames();
    ASSERT_EQ(outputs.size(), 7u);
    // Both batches form one unbroken sequence, so output i has to show i/50 across the drain as
    // well.
    for (size_t i = 0; i < outputs.size(); ++i) {
        EXPECT_EQ(outputs[i].status, 0);
        ASSERT_TRUE(outputs[i].sample) << i;
        EXPECT_EQ(outputs[i].sample->pts, MediaTime::make(int64_t(i), 50));
        EXPECT_EQ(outputs[i].presentationTime, MediaTime::make(int64_t(i), 50));
    }
    session->invalidate();
    EXPECT_EQ(session->encodeFrame(uyvyPicture(1280, 720, 0), MediaTime::make(9, 50), MediaTime::make(1, 50)),
              EncoderStatus::invalidSession);
}

TEST(FfmpegFrameEncoder, SessionOutputFollowsTheConnectionContract) {
    int32_t status = 0;
    auto session = FfmpegCompressionBackend::shared()->makeSession(format720p50(), RecordingCodec::proRes422Proxy, status);
    ASSERT_TRUE(session);
    ASSERT_EQ(session->prepareToEncodeFrames(), 0);
    // Kept outside the callbacks, so the times go on rising through both checks below.
    int64_t next = 0;
    const test::ListenerSource source{
        "compression output",
        [&](auto call) { return session->connectOutput([call](const CompressionOutput&) { call(); }); },
        [&] {
            const int64_t index = next++;
            session->encodeFrame(uyvyPicture(1280, 720, int(index)), MediaTime::make(index, 50), MediaTime::make(1, 50));
            session->completeFrames();  // the report has been made when this returns
        }};
    test::expectSelfDisconnectEndsCalls(source);
    test::expectDisconnectWaitsForTheRunningCall(source);
}
