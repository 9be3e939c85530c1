/*
 * Adapts a SegmentWriter to the movie writer interface, passing each call straight on and
 * reporting its status and error text unchanged. The class stays private to this unit, so callers
 * reach it through the factory function at the end.
 */
#include "replay/ProgramMovieWriter.h"

namespace velmorant {

namespace {

class SegmentProgramMovieWriter final : public ProgramMovieWriter {
public:
    SegmentProgramMovieWriter(const std::filesystem::path& url, const FrameRate& rate,
                              const VideoFormatDescription& video, const AudioFormat& audio)
        : writer_(url, rate, video, audio) {}
    ~SegmentProgramMovieWriter() override {
        // A writer dropped without finishing (a failed start) leaves what it wrote.
        if (writer_.status() == Status::writing) writer_.finish();
    }

    bool start() override { return writer_.start(0); }
    bool hasAudioInput() const override { return writer_.hasAudioInput(); }
    bool appendVideo(const EncodedSample& sample, int64_t slot) override { return writer_.append(sample, slot); }
    bool appendAudio(const TimedAudioPacket& packet) override { return writer_.append(packet); }
    Status status() const override { return writer_.status(); }
    std::optional<std::string> errorText() const override { return writer_.errorText(); }
    // Synchronous: `completion` runs on the calling thread before this returns. ProgramRecorder's
    // `stageB` relies on that, since the callback it passes captures a local by reference; a
    // writer that called back later would leave that reference dangling. `completion` must not be
    // empty, as it is called without a test.
    void finish(std::function<void(Status)> completion) override {
        writer_.finish();
        // The status is read after closing, so a failure while finishing reaches the caller too.
        completion(writer_.status());
    }

private:
    SegmentWriter writer_;
};

}  // namespace

std::unique_ptr<ProgramMovieWriter> makeProgramMovieWriter(const std::filesystem::path& url, const FrameRate& rate,
                                                           const VideoFormatDescription& video,
                                                           const AudioFormat& audio) {
    return std::make_unique<SegmentProgramMovieWriter>(url, rate, video, audio);
}

}  // namespace velmorant
