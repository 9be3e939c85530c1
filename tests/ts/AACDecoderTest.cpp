/*
 * Tests the path of network sound from bytes to samples: ADTS::frames cuts a byte buffer into AAC
 * frames, AACDecoder turns batches of them into interleaved stereo floats at 48 kHz, and
 * PackedAudio::timestamp reads the start time from an ID3 tag in front of such frames. The
 * splitter and tag tests build their input by hand, including fields that contradict the data,
 * while most decoder tests use generated tones and need FFmpeg. The decoder carries state from one
 * batch to the next, so the order of decode and reset calls decides the samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ingest/ts/AACDecoder.h"
#include "ingest/ts/ADTS.h"
#include "ingest/ts/PackedAudio.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using Bytes = std::vector<uint8_t>;

// One ADTS frame: `objectType` 1 ... 4, with a CRC field when `crc`.
Bytes adtsFrame(int objectType, int rateIndex, int channels, const Bytes& payload, bool crc = false,
                std::optional<int> lengthField = {}) {
    const int header = crc ? 9 : 7;
    // The length counts the header too: 5 bytes of payload without CRC give 12. Passing
    // lengthField makes the header contradict the bytes that follow.
    const int length = lengthField.value_or(header + int(payload.size()));
    // Fields cross byte borders. The object type is stored less one, and the lowest bit of the
    // second byte is 1 when there is no CRC. Channels take 1 + 2 bits, so 6 (binary 110) becomes 1
    // and 2. The 13 bits of length are split 2 + 8 + 3: a length of 12 becomes 0, 1 and 4, the
    // last shifted up to give 0x9F.
    Bytes b{0xFF,
            uint8_t(0xF0 | (crc ? 0 : 1)),
            uint8_t(((objectType - 1) << 6) | (rateIndex << 2) | ((channels >> 2) & 1)),
            uint8_t(((channels & 3) << 6) | ((length >> 11) & 3)),
            uint8_t(length >> 3),
            uint8_t(((length & 7) << 5) | 0x1F),
            0xFC};
    // Two fixed bytes fill the CRC field without being computed from the frame, and the splitter
    // is still expected to hand out the payload.
    if (crc) b.insert(b.end(), {0xAB, 0xCD});
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ADTS, SplitsFrames) {
    const Bytes payload{1, 2, 3, 4, 5};
    struct Case {
        const char* name;
        Bytes bytes;
        size_t from;
        std::vector<Bytes> payloads;
    };
    // A header that is refused does not end the search: after the frame with rate index 13 the
    // payload {8} is still found. A length that leaves no payload is refused too, be it 7 without
    // CRC or 9 with it. A frame whose length field reaches past the buffer gives nothing, but the
    // frames before it are kept.
    const Case cases[] = {
        {"without CRC: payload 7 bytes in", adtsFrame(2, 4, 2, payload), 0, {payload}},
        {"with CRC: payload 9 bytes in", adtsFrame(2, 4, 2, payload, true), 0, {payload}},
        {"two frames", join({adtsFrame(2, 3, 2, payload), adtsFrame(2, 3, 2, {9, 9})}), 0, {payload, {9, 9}}},
        {"from an offset", join({Bytes{0xFF, 0xF1, 0x00}, adtsFrame(2, 3, 2, payload)}), 3, {payload}},
        {"garbage between frames skipped byte by byte",
         join({Bytes{0x00, 0xFF, 0xFF}, adtsFrame(2, 3, 2, payload), Bytes{0xFF, 0x12}, adtsFrame(2, 3, 1, {7})}), 0,
         {payload, {7}}},
        {"rate index 13", join({adtsFrame(2, 13, 2, payload), adtsFrame(2, 3, 2, {8})}), 0, {{8}}},
        {"rate index 14", adtsFrame(2, 14, 2, payload), 0, {}},
        {"rate index 15", adtsFrame(2, 15, 2, payload), 0, {}},
        {"frame length equal to the header", join({adtsFrame(2, 3, 2, {}, false, 7), adtsFrame(2, 3, 2, {8})}), 0, {{8}}},
        {"frame length below the CRC header", adtsFrame(2, 3, 2, payload, true, 9), 0, {}},
        {"frame cut by the end of the buffer", join({adtsFrame(2, 3, 2, {8}), adtsFrame(2, 3, 2, payload, false, 40)}), 0,
         {{8}}},
        {"frame length past the buffer", adtsFrame(2, 3, 2, payload, false, 8191), 0, {}},
        {"layer bits set", [&payload] {
             Bytes b = adtsFrame(2, 3, 2, payload);
             // The two layer bits must be 0 in ADTS, so 0xF1 turned into 0xF3 no longer starts a
             // frame.
             b[1] |= 0x02;
             return b;
         }(), 0, {}},
        {"shorter than a header", Bytes{0xFF, 0xF1, 0x50, 0x80, 0x01}, 0, {}},
        {"offset past the end", adtsFrame(2, 3, 2, payload), 1000, {}},
    };
    for (const Case& c : cases) {
        const auto frames = ADTS::frames(c.bytes, c.from);
        std::vector<Bytes> payloads;
        for (const auto& f : frames) payloads.push_back(f.payload);
        EXPECT_EQ(payloads, c.payloads) << c.name;
    }
}

TEST(ADTS, ReadsHeaderFields) {
    // Channel field 0 names no layout in the header itself, and the reader is expected to report 1
    // channel for it. The frame length is 7 + 2 = 9.
    const auto mono = ADTS::frames(adtsFrame(2, 4, 0, {1, 2}), 0);
    ASSERT_EQ(mono.size(), 1u);
    EXPECT_EQ(mono[0].header, (ADTS::Header{.objectType = 2, .sampleRateIndex = 4, .channels = 1, .frameLength = 9,
                                            .headerLength = 7}));
    // Six channels need the bit that sits in the third header byte, so this catches a reader that
    // takes only the two bits of the fourth. With CRC the length is 9 + 3 = 12.
    const auto surround = ADTS::frames(adtsFrame(1, 11, 6, {1, 2, 3}, true), 0);
    ASSERT_EQ(surround.size(), 1u);
    EXPECT_EQ(surround[0].header, (ADTS::Header{.objectType = 1, .sampleRateIndex = 11, .channels = 6,
                                                .frameLength = 12, .headerLength = 9}));
    EXPECT_EQ(ADTS::Header::sampleRate(4), 44100);
    EXPECT_EQ(ADTS::Header::sampleRate(12), 7350);
    // Indices 0 to 12 name a rate; past them the lookup falls back to 48000.
    EXPECT_EQ(ADTS::Header::sampleRate(13), 48000);
}

// The frequency of the left channel from its rising zero crossings in the middle half, clear of
// the encoder's start and of the quiet tail after the tone.
double leftFrequency(const std::vector<float>& stereo, double rate) {
    int crossings = 0;
    const size_t frames = stereo.size() / 2;
    const size_t begin = frames / 4, end = frames * 3 / 4;
    // Samples are interleaved, so 2 * i is the left one. A wave crosses from below 0 to 0 or above
    // once per period.
    for (size_t i = begin + 1; i < end; ++i) crossings += stereo[2 * (i - 1)] < 0 && stereo[2 * i] >= 0 ? 1 : 0;
    // For 48000 frames the window is 24000 long; a 1000 Hz tone crosses 500 times in it, and 500 ×
    // 48000 / 24000 = 1000. With fewer than two frames the window is empty and the result is no
    // number.
    return crossings * rate / double(end - begin);
}

// Feeds one decoder in stream order, since each batch continues from the state the last one left.
// The last batch may be shorter: 45 frames in batches of 7 are six full ones and one of 3. The
// batch size must be above 0 or the loop would not advance.
std::vector<float> decodeInBatches(AACDecoder& decoder, const std::vector<ADTS::Frame>& frames, size_t batch) {
    std::vector<float> out;
    for (size_t at = 0; at < frames.size(); at += batch) {
        const auto part = decoder.decode(std::span(frames).subspan(at, std::min(batch, frames.size() - at)));
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

TEST(AACDecoder, DecodesToStereoAt48kHz) {
    REQUIRE_FFMPEG();
    struct Case {
        int rate, channels;
        const char* log;
    };
    const Case cases[] = {
        {44100, 2, "Network source sound: AAC LC 44100 Hz, 2 ch"},
        {44100, 1, "Network source sound: AAC LC 44100 Hz, 1 ch"},
        {44100, 6, "Network source sound: AAC LC 44100 Hz, 6 ch"},
        {48000, 2, "Network source sound: AAC LC 48000 Hz, 2 ch"},
        {32000, 2, "Network source sound: AAC LC 32000 Hz, 2 ch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        const auto adts = test::makeAudio({.rate = c.rate, .channels = c.channels});
        const auto frames = ADTS::frames(adts, 0);
        ASSERT_GT(frames.size(), size_t(c.rate / 1024 - 2));
        // The capture has to exist before the first decode, which logs the configuration. One
        // message is expected for the whole run, however many batches it takes.
        test::LogCapture log;
        AACDecoder decoder;
        const auto out = decodeInBatches(decoder, frames, 7);  // units of a transport stream
        EXPECT_EQ(log.messages(), std::vector<std::string>{c.log});
        EXPECT_EQ(decoder.resampler() != nullptr, c.rate != 48000);
        // An AAC LC frame holds 1024 samples per channel. At 44100 Hz, 44 frames are 45056
        // samples, which become about 49040 at 48 kHz.
        const double expected = double(frames.size()) * 1024 * 48000 / c.rate;
        if (c.rate == 48000) {
            // Without a resampler the count is exact: 1024 samples × 2 channels per frame, even
            // where a batch ends.
            EXPECT_EQ(out.size(), frames.size() * 2048);
        } else {
            EXPECT_NEAR(double(out.size() / 2), expected, 2);
        }
        // The tone keeps its pitch through the rate change (5.1 mixes quieter tones in).
        EXPECT_NEAR(leftFrequency(out, 48000), 1000, c.channels == 6 ? 50 : 10);
        double left = 0, right = 0;
        bool equal = true;
        for (size_t i = 0; i < out.size(); i += 2) {
            left += out[i] * out[i];
            right += out[i + 1] * out[i + 1];
            equal = equal && out[i] == out[i + 1];
        }
        // The sums are of squares, so the limit of 1e-4 means an effective level above 0.01 in
        // each channel; silence of the right length would fail.
        EXPECT_GT(left / double(out.size() / 2), 1e-4);
        EXPECT_GT(right / double(out.size() / 2), 1e-4);
        if (c.channels == 1) {
            EXPECT_TRUE(equal);  // mono comes out as two equal channels
        }
    }
}

TEST(AACDecoder, ReadsSoundOnlyTransportStreams) {
    REQUIRE_FFMPEG();
    const auto ts = test::makeAudio({.rate = 44100, .channels = 2, .container = "mpegts"});
    MPEGTransportStream demuxer;
    const auto packets = demuxer.demux(ts, true);
    EXPECT_EQ(demuxer.streams.size(), 1u);
    AACDecoder decoder;
    size_t frames = 0, samples = 0;
    for (const auto& p : packets) {
        ASSERT_EQ(p.kind, MPEGTransportStream::Kind::aac());
        ASSERT_TRUE(p.pts);
        // A packet can carry several ADTS frames, so its data is split before decoding and the
        // frames are counted, not the packets.
        const auto unit = ADTS::frames(p.data, 0);
        frames += unit.size();
        samples += decoder.decode(unit).size() / 2;
    }
    EXPECT_GT(frames, 40u);
    // The tolerance of 2 samples covers the whole stream, so fractions dropped at every packet
    // would add up and fail here.
    EXPECT_NEAR(double(samples), double(frames) * 1024 * 48000 / 44100, 2);
}

TEST(AACDecoder, KeepsOnlyFramesOfTheFirstConfiguration) {
    REQUIRE_FFMPEG();
    const auto at48 = ADTS::frames(test::makeAudio({.rate = 48000, .seconds = 0.2}), 0);
    const auto at44 = ADTS::frames(test::makeAudio({.rate = 44100, .seconds = 0.2}), 0);
    // Four frames at 48 kHz, three at 44.1 kHz, then one more at 48 kHz: the first frame sets the
    // configuration, the three others are skipped and 4 + 1 = 5 are decoded.
    std::vector<ADTS::Frame> mixed(at48.begin(), at48.begin() + 4);
    mixed.insert(mixed.end(), at44.begin(), at44.begin() + 3);
    mixed.push_back(at48[4]);
    test::LogCapture log;
    AACDecoder decoder;
    EXPECT_EQ(decoder.decode(mixed).size(), 5u * 2048);
    // A batch of another configuration sets the decoder up anew.
    const auto out = decoder.decode(std::span(at44).first(10));
    EXPECT_NEAR(double(out.size() / 2), 10 * 1024 * 48000.0 / 44100, 2);
    EXPECT_EQ(decoder.header()->sampleRateIndex, 4);
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"Network source sound: AAC LC 48000 Hz, 2 ch",
                                                        "Network source sound: AAC LC 44100 Hz, 2 ch"}));
    // An empty batch has no first frame to take a configuration from and must simply give no
    // samples.
    EXPECT_TRUE(decoder.decode({}).empty());
}

TEST(AACDecoder, OneBatchGivesAtMostAMinuteOfSound) {
    REQUIRE_FFMPEG();
    // A long run of small frames, as a hostile segment could pack them: 75 s of sound.
    const auto second = ADTS::frames(test::makeAudio({.rate = 48000, .seconds = 1}), 0);
    // The loop below grows the batch by copies of this vector, so it would not end if the vector
    // were empty.
    ASSERT_FALSE(second.empty());
    std::vector<ADTS::Frame> batch;
    while (batch.size() * 1024 < size_t(75 * 48000)) batch.insert(batch.end(), second.begin(), second.end());
    AACDecoder decoder;
    const auto out = decoder.decode(batch);
    const double seconds = double(out.size() / 2) / 48000;
    // The limit may fall inside a frame, so the result may differ from it by one frame, 1024 /
    // 48000 or about 0.021 s, either way.
    EXPECT_LE(seconds, AACDecoder::maxBatchSeconds + 1024.0 / 48000);
    EXPECT_GT(seconds, AACDecoder::maxBatchSeconds - 1024.0 / 48000);
    // The frames kept are the first ones, decoded as they would be alone.
    AACDecoder alone;
    const auto head = alone.decode(std::span(batch).first(second.size()));
    ASSERT_GE(out.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), out.begin()));
}

TEST(AACDecoder, ResetClearsRunningState) {
    REQUIRE_FFMPEG();
    // At 48000 Hz there is only the decoder's own state to clear; at 44100 Hz the resampler holds
    // some as well.
    for (const int rate : {48000, 44100}) {
        SCOPED_TRACE(rate);
        const auto frames = ADTS::frames(test::makeAudio({.rate = rate, .seconds = 0.5}), 0);
        ASSERT_GT(frames.size(), 12u);
        const auto first = std::span(frames).first(6), second = std::span(frames).subspan(6, 6);
        AACDecoder fresh;
        // The reference is the second half decoded by a decoder that has seen nothing before;
        // after a reset the samples must equal it exactly.
        const auto expected = fresh.decode(second);

        AACDecoder running;
        running.decode(first);
        const auto continued = running.decode(second);
        EXPECT_NE(continued, expected);  // the overlap of the previous batch carries on

        AACDecoder reset;
        reset.decode(first);
        // Created after the first batch, so the message of the first set-up is not captured and an
        // empty log means that reset kept the configuration.
        test::LogCapture log;
        reset.reset();
        EXPECT_EQ(reset.decode(second), expected);
        EXPECT_TRUE(log.messages().empty());  // the same configuration: no new set-up
        EXPECT_EQ(reset.resampler() != nullptr, rate != 48000);
    }
}

// Needs no FFmpeg, as the frames are filled by hand with default headers. Both payloads that do
// not parse and empty ones must give no samples, and reset must work after such failures.
TEST(AACDecoder, UndecodableFramesGiveNothing) {
    AACDecoder decoder;
    std::vector<ADTS::Frame> frames(3);
    for (auto& f : frames) f.payload = Bytes(40, 0xA5);
    EXPECT_TRUE(decoder.decode(frames).empty());
    for (auto& f : frames) f.payload.clear();
    EXPECT_TRUE(decoder.decode(frames).empty());
    decoder.reset();
}

// An ID3 tag: header of `version` with `flags`, then the frames, each (id, body).
Bytes id3Tag(int version, uint8_t flags, const std::vector<std::pair<std::string, Bytes>>& frames,
             std::optional<int64_t> sizeField = {}) {
    // Synchsafe numbers use 7 bits per byte, leaving the top bit 0: 200 = 1 × 128 + 72 is written
    // 0, 0, 1, 72.
    auto synchsafe = [](int64_t v) {
        return Bytes{uint8_t((v >> 21) & 0x7F), uint8_t((v >> 14) & 0x7F), uint8_t((v >> 7) & 0x7F), uint8_t(v & 0x7F)};
    };
    Bytes body;
    for (const auto& [id, content] : frames) {
        body.insert(body.end(), id.begin(), id.end());
        const auto n = int64_t(content.size());
        // Frame sizes are synchsafe from version 4 on and plain big-endian before: 200 is then 0,
        // 0, 0, 200. Up to 127 both forms look alike, so a test of the difference needs a larger
        // frame.
        const Bytes size = version >= 4 ? synchsafe(n)
                                        : Bytes{uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
        body.insert(body.end(), size.begin(), size.end());
        body.insert(body.end(), {0, 0});
        body.insert(body.end(), content.begin(), content.end());
    }
    Bytes tag{'I', 'D', '3', uint8_t(version), 0, flags};
    // The tag size is synchsafe in either version and leaves out the 10 header bytes. sizeField
    // replaces it to claim more or less than the body holds.
    const Bytes size = synchsafe(sizeField.value_or(int64_t(body.size())));
    tag.insert(tag.end(), size.begin(), size.end());
    tag.insert(tag.end(), body.begin(), body.end());
    return tag;
}

// The body is the owner's name, a zero byte to end it and the value: 44 + 1 + 8 = 53 bytes for the
// default owner and a full timestamp.
Bytes timestampFrame(const Bytes& value, const char* owner = PackedAudio::timestampOwner) {
    Bytes b(owner, owner + std::strlen(owner));
    b.push_back(0);
    b.insert(b.end(), value.begin(), value.end());
    return b;
}

TEST(PackedAudio, ReadsTheTimestampFrame) {
    // Big-endian, so the 1 in the fourth byte is 2^32. It would be lost if only 32 bits were read.
    const Bytes twoTo32{0, 0, 0, 1, 0, 0, 0, 0};
    const Bytes adts = adtsFrame(2, 3, 2, {1, 2, 3});
    struct Case {
        const char* name;
        Bytes bytes;
        PackedAudio::Timestamp expected;
    };
    // The second expected number is where the sound starts: 10 bytes of tag header, 10 of frame
    // header and 53 of body make 73, and a footer adds 10. It is given even when no timestamp is
    // found, since the tag has to be skipped all the same. The foreign owner has as many
    // characters as the real one, so only its text can tell them apart. A tag size of 40 ends at
    // 50, before the frame does.
    const Case cases[] = {
        {"version 3, PRIV of 53 bytes", join({id3Tag(3, 0, {{"PRIV", timestampFrame(twoTo32)}}), adts}),
         {int64_t(1) << 32, 73}},
        {"version 4 with synchsafe frame sizes",
         join({id3Tag(4, 0, {{"TXXX", Bytes(200, 'x')}, {"PRIV", timestampFrame({0, 0, 0, 0, 0, 0, 0x5D, 0xC0})}}),
               adts}),
         {24000, 10 + 10 + 200 + 10 + 53}},
        {"only the low 33 bits", id3Tag(3, 0, {{"PRIV", timestampFrame(Bytes(8, 0xFF))}}),
         {(int64_t(1) << 33) - 1, 73}},
        {"footer", join({id3Tag(4, 0x10, {{"PRIV", timestampFrame(twoTo32)}}), Bytes(10, 0), adts}),
         {int64_t(1) << 32, 83}},
        {"the last of two timestamps wins",
         id3Tag(3, 0, {{"PRIV", timestampFrame(twoTo32)}, {"PRIV", timestampFrame({0, 0, 0, 0, 0, 0, 0, 9})}}),
         {9, 10 + 63 + 63}},
        {"other owner", id3Tag(3, 0, {{"PRIV", timestampFrame(twoTo32, "com.example.streaming.transportStreamTimesta")}}),
         {std::nullopt, 73}},
        {"PRIV too short", id3Tag(3, 0, {{"PRIV", [&] {
                                          Bytes b = timestampFrame(twoTo32);
                                          b.pop_back();
                                          return b;
                                      }()}}),
         {std::nullopt, 72}},
        {"frame of size 0 ends the walk", id3Tag(3, 0, {{"TXXX", {}}, {"PRIV", timestampFrame(twoTo32)}}),
         {std::nullopt, 83}},
        {"tag size past the buffer: read to its end", id3Tag(3, 0, {{"PRIV", timestampFrame(twoTo32)}}, 5000),
         {int64_t(1) << 32, 73}},
        {"frame size past the tag", id3Tag(3, 0, {{"PRIV", timestampFrame(twoTo32)}}, 40), {std::nullopt, 50}},
        {"frame size of 2^32 − 1", [] {
             Bytes b = id3Tag(3, 0, {{"PRIV", timestampFrame(Bytes(8, 0))}});
             // Bytes 14 to 17 are the size of the first frame, after the 10 of the tag header and
             // 4 of the id. Adding such a size to a 32-bit position would wrap round.
             std::fill(b.begin() + 14, b.begin() + 18, 0xFF);
             return b;
         }(), {std::nullopt, 73}},
        {"tag too small for a frame", join({id3Tag(3, 0, {}, 5), adts}), {std::nullopt, 15}},
        {"no tag", adts, {std::nullopt, 0}},
        {"fewer than 10 bytes", Bytes{'I', 'D', '3', 3, 0, 0, 0, 0, 0}, {std::nullopt, 0}},
        {"empty", {}, {std::nullopt, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(PackedAudio::timestamp(c.bytes), c.expected) << c.name;
}

}  // namespace
}  // namespace velmorant
