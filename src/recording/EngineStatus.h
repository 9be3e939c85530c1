#pragma once
// The capture and recording status the coordinator publishes into the application state and the
// status views show. An opened archive presents itself in the same record (ArchiveStatus).
#include <cstdint>
#include <optional>
#include <string>

#include "base/Json.h"
#include "base/Uuid.h"
#include "capture/CaptureDeviceID.h"
#include "capture/CaptureFormat.h"
#include "capture/CaptureState.h"
#include "capture/FrameRate.h"
#include "capture/RecordingCodec.h"
#include "capture/SignalStatus.h"
#include "recording/DiskStatus.h"

namespace velmorant {

/// A default-made record is the idle status: no device, no input, no frames, not recording.
struct EngineStatus {
    /// The recording capture session.
    CaptureState captureState;
    /// The idle monitor session that watches the input while nothing records.
    CaptureState monitorState;
    /// The input's signal as the monitor session sees it.
    SignalStatus monitorSignal;
    std::string deviceName = "No device";
    /// Absent when no capture device is chosen.
    std::optional<CaptureDeviceID> deviceID;
    /// The operator's name for the input.
    std::string inputName = "\u2014";
    /// The input's signal as the recording session last reported it.
    SignalStatus signal;
    std::optional<CaptureFormat> format;
    /// The sound of the current series; absent without a series or without sound.
    std::optional<AudioFormat> audioFormat;
    bool isRecording = false;
    /// Operator text of the reason recording failed.
    std::optional<std::string> recordingFailure;
    /// The codec recordings are made in.
    RecordingCodec codec = RecordingCodec::proRes422;
    bool hasFrames = false;
    /// Newest frame of the series and its date (series start plus frame times frame duration).
    std::optional<int64_t> liveFrame;
    std::optional<Date> liveDate;
    /// Oldest frame the recording still holds.
    std::optional<int64_t> oldestFrame;
    std::optional<Uuid> seriesID;
    std::optional<Date> seriesStartDate;
    FrameRate frameRate{1001, 60000};
    double bufferConfiguredSeconds = 1800;
    /// The whole recording is kept: nothing is trimmed away.
    bool keepsWholeRecording = false;
    int64_t segmentCount = 0;
    /// The recording drive, copied in from the storage monitor's status.
    DiskStatus disk;

    /// Seconds of footage from the oldest held frame to the newest; 0 without both, and 0
    /// when the frame rate is not a positive one.
    double bufferHeldSeconds() const { return heldSeconds(liveFrame, oldestFrame, frameRate); }

    /// (`live` − `oldest` + 1) frames of `rate` in seconds, never below 0; 0 when either frame
    /// is absent or the rate's duration or timescale is not positive.
    static double heldSeconds(std::optional<int64_t> live, std::optional<int64_t> oldest, const FrameRate& rate);
    /// Seconds of one frame of `rate`; 0 when its duration or timescale is not positive.
    static double frameSeconds(const FrameRate& rate);

    bool operator==(const EngineStatus&) const = default;
};

}  // namespace velmorant
