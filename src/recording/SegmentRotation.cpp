#include "recording/SegmentRotation.h"

#include <system_error>

#include <fmt/format.h>

#include "diagnostics/AppLog.h"

namespace velmorant {

namespace fs = std::filesystem;

int64_t SegmentRotation::firstPicture(const RecordingSegment& segment) {
    if (!segment.missingFrames.empty() && segment.missingFrames.front().lowerBound == segment.firstFrame)
        return segment.missingFrames.front().upperBound + 1;
    return segment.firstFrame;
}

void SegmentRotation::markFailed(RecordingSegment& segment, const SegmentOutput& writer) {
    segment.state = RecordingSegment::State::failed;
    // Pictures reach the file in frame order, so what reads back is a prefix of what was
    // written: the holes noted while writing still hold up to there.
    segment.truncate(writer.lastFrameOnDisk().value_or(segment.firstFrame - 1));
    std::error_code ec;
    auto size = fs::file_size(segment.url, ec);
    segment.byteSize = ec ? 0 : int64_t(size);
}

void SegmentRotation::beginAt(int64_t frame) {
    if (!currentSegment_ && !currentWriter_ && !previous_ && !rangeEnd_) rangeEnd_ = frame;
}

void SegmentRotation::append(const EncodedSample& sample, int64_t f) {
    if (!currentSegment_) {
        if (!currentWriter_) open(f);
    } else if (f >= firstPicture(*currentSegment_) + framesPerSegment_) {
        cut(f);
    } else if (!currentWriter_) {
        open(f);
    }
    if (!currentWriter_ || !currentSegment_) {
        // No file can take it now (drive full, no folder, the file could not be made): the
        // picture stays in the RAM ring only and is a hole on the drive.
        delegate_.pictureRefused();
        // The recording pauses here: the next segment lists the pause among its missing frames.
        if (!rangeEnd_) rangeEnd_ = f;
        pausedSinceRange_ = true;
        closePreviousAfterStop(f);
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
        rangeEnd_ = failed.lastFrame + 1;  // what did not read back is listed by the next segment
        delegate_.segmentChanged(failed);
        currentWriter_.reset();
        currentSegment_.reset();
        open(f);
        if (currentWriter_ && currentSegment_ && currentWriter_->append(sample, f)) {
            currentSegment_->noteWritten(f);
            rangeEnd_ = currentSegment_->lastFrame + 1;
            delegate_.pictureWritten(int64_t(sample.size()));
            delegate_.segmentChanged(*currentSegment_);
        } else {
            delegate_.pictureRefused();
            if (!currentWriter_) pausedSinceRange_ = true;  // no new segment could take it
        }
        return;
    }

    if (currentWriter_->append(sample, f)) {
        currentSegment_->noteWritten(f);
        rangeEnd_ = currentSegment_->lastFrame + 1;
        delegate_.pictureWritten(int64_t(sample.size()));
        if (f % indexRefreshFrames == 0) delegate_.segmentChanged(*currentSegment_);
    } else {
        delegate_.pictureRefused();
    }
    drainAudio();
    if (previous_ && currentSegment_ && f >= firstPicture(*currentSegment_) + 2) closePrevious();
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
    rangeEnd_.reset();
    pausedSinceRange_ = false;
}

void SegmentRotation::open(int64_t picture) {
    // Pictures lost just before this one, after the last segment's range, are this segment's
    // first missing frames: those of a pause whatever its length, others when shorter than a
    // segment (a longer outage of the signal stays a gap between segments).
    int64_t firstFrame = picture;
    if (rangeEnd_ && *rangeEnd_ < picture && (pausedSinceRange_ || picture - *rangeEnd_ < framesPerSegment_))
        firstFrame = *rangeEnd_;
    auto opened = delegate_.openSegment(firstFrame);
    if (!opened) return;
    currentWriter_ = std::move(opened->writer);
    currentSegment_ = std::move(opened->segment);
    // Sound paused with the pictures; sound under pictures lost on the way is kept.
    currentSoundFrom_ = pausedSinceRange_ ? picture : firstFrame;
    pausedSinceRange_ = false;
}

void SegmentRotation::cut(int64_t startingAt) {
    closePrevious();
    if (currentWriter_ && currentSegment_)
        previous_ = Previous{std::move(currentWriter_), *currentSegment_, currentSoundFrom_};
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

void SegmentRotation::closePreviousAfterStop(int64_t frame) {
    if (!previous_) return;
    drainAudio();
    if (frame >= previous_->segment.lastFrame + 3) closePrevious();
}

void SegmentRotation::drainAudio() {
    if (pendingAudio_.empty()) return;
    const bool open = currentSegment_ && currentWriter_;
    if (!open && !previous_) return;  // the packets wait for a segment
    // Sound behind the previous segment's last frame and before the open one's sound begins
    // belongs to no file (a pause): it is not written.
    std::optional<MediaTime> start, end;
    if (open && !currentSegment_->isEmpty()) {
        const FrameRate rate = currentSegment_->format.frameRate;
        start = rate.time(currentSoundFrom_);
        end = rate.time(currentSegment_->lastFrame + 1);
    }
    std::optional<MediaTime> previousStart, previousEnd;
    if (previous_ && !previous_->segment.isEmpty()) {
        const FrameRate rate = previous_->segment.format.frameRate;
        previousStart = rate.time(previous_->soundFrom);
        previousEnd = rate.time(previous_->segment.lastFrame + 1);
    }
    std::vector<TimedAudioPacket> kept;
    for (auto& packet : pendingAudio_) {
        const MediaTime& t = packet.timelineTime;
        if (start && t >= *start && t < *end) {
            currentWriter_->append(packet);
        } else if (previousStart && t >= *previousStart && t < *previousEnd) {
            previous_->writer->append(packet);
        } else if ((start && t >= *end) || (!start && open) || (!open && previousEnd && t >= *previousEnd)) {
            kept.push_back(std::move(packet));  // its pictures have not been written yet
        }
        // Otherwise it lies before every picture still to be written: dropped.
    }
    pendingAudio_ = std::move(kept);
}

}  // namespace velmorant
