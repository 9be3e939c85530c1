#include "recording/SegmentRotation.h"

#include <system_error>

#include <fmt/format.h>

#include "diagnostics/AppLog.h"

namespace velmorant {

namespace fs = std::filesystem;

void SegmentRotation::markFailed(RecordingSegment& segment, const SegmentOutput& writer) {
    segment.state = RecordingSegment::State::failed;
    // Pictures reach the file in frame order, so what reads back is a prefix of what was
    // written: the holes noted while writing still hold up to there.
    segment.truncate(writer.lastFrameOnDisk().value_or(segment.firstFrame - 1));
    std::error_code ec;
    auto size = fs::file_size(segment.url, ec);
    segment.byteSize = ec ? 0 : int64_t(size);
}

void SegmentRotation::append(const EncodedSample& sample, int64_t f) {
    if (!currentSegment_) {
        if (!currentWriter_) open(f);
    } else if (f >= currentSegment_->firstFrame + framesPerSegment_) {
        cut(f);
    } else if (!currentWriter_) {
        open(f);
    }
    if (!currentWriter_ || !currentSegment_) {
        // No file can take it now (drive full, no folder, the file could not be made): the
        // picture stays in the RAM ring only and is a hole on the drive.
        delegate_.pictureRefused();
        return;
    }

    if (currentWriter_->hasFailed()) {
        RecordingSegment failed = *currentSegment_;
        const std::string text = currentWriter_->errorText().value_or("?");
        AppLog::shared().error(LogCategory::recording, [&] {
            return fmt::format("Segment {} writer failed: {}. Starting a new segment.", failed.index, text);
        });
        // The file stays: its complete fragments are footage that reads back.
        currentWriter_->cancel();
        markFailed(failed, *currentWriter_);
        delegate_.segmentChanged(failed);
        currentWriter_.reset();
        currentSegment_.reset();
        open(f);
        if (currentWriter_ && currentSegment_ && currentWriter_->append(sample, f)) {
            currentSegment_->noteWritten(f);
            delegate_.pictureWritten(int64_t(sample.size()));
            delegate_.segmentChanged(*currentSegment_);
        } else {
            delegate_.pictureRefused();
        }
        return;
    }

    if (currentWriter_->append(sample, f)) {
        currentSegment_->noteWritten(f);
        delegate_.pictureWritten(int64_t(sample.size()));
        if (f % indexRefreshFrames == 0) delegate_.segmentChanged(*currentSegment_);
    } else {
        delegate_.pictureRefused();
    }
    drainAudio();
    if (previous_ && currentSegment_ && f >= currentSegment_->firstFrame + 2) closePrevious();
}

void SegmentRotation::appendAudio(const TimedAudioPacket& packet) {
    if (pendingAudio_.size() >= maxPendingAudio)
        pendingAudio_.erase(pendingAudio_.begin(),
                            pendingAudio_.begin() + (pendingAudio_.size() - maxPendingAudio + 1));
    pendingAudio_.push_back(packet);
    drainAudio();
}

void SegmentRotation::closeAll() {
    closeCurrent();
    closePrevious();
    pendingAudio_.clear();
}

void SegmentRotation::open(int64_t firstFrame) {
    auto opened = delegate_.openSegment(firstFrame);
    if (!opened) return;
    currentWriter_ = std::move(opened->writer);
    currentSegment_ = std::move(opened->segment);
}

void SegmentRotation::cut(int64_t startingAt) {
    closePrevious();
    if (currentWriter_ && currentSegment_) previous_ = Previous{std::move(currentWriter_), *currentSegment_};
    currentWriter_.reset();
    currentSegment_.reset();
    open(startingAt);
}

void SegmentRotation::closeCurrent() {
    if (!currentWriter_ || !currentSegment_) return;
    auto writer = std::move(currentWriter_);
    auto segment = std::move(*currentSegment_);
    currentWriter_.reset();
    currentSegment_.reset();
    delegate_.closeSegment(std::move(writer), std::move(segment));
}

void SegmentRotation::closePrevious() {
    if (!previous_) return;
    auto previous = std::move(*previous_);
    previous_.reset();
    delegate_.closeSegment(std::move(previous.writer), std::move(previous.segment));
}

void SegmentRotation::drainAudio() {
    if (pendingAudio_.empty() || !currentSegment_ || !currentWriter_) return;
    const FrameRate rate = currentSegment_->format.frameRate;
    const MediaTime end = rate.time(currentSegment_->lastFrame + 1);
    const MediaTime start = rate.time(currentSegment_->firstFrame);
    std::vector<TimedAudioPacket> kept;
    for (auto& packet : pendingAudio_) {
        const MediaTime& t = packet.timelineTime;
        if (t >= end) {
            kept.push_back(std::move(packet));
        } else if (t < start) {
            if (previous_ && t >= previous_->segment.format.frameRate.time(previous_->segment.firstFrame))
                previous_->writer->append(packet);
        } else {
            currentWriter_->append(packet);
        }
    }
    pendingAudio_ = std::move(kept);
}

}  // namespace velmorant
