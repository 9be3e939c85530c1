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
    CaptureState captureState;
    /// The input's signal as the recording session last reported it.
    SignalStatus signal;
    /// The idle monitor's capture state and signal.
    CaptureState monitorState;
    SignalStatus monitorSignal;
    /// Absent when no capture device is chosen.
    std::optional<CaptureDeviceID> deviceID;
    std::string deviceName = "No device";
    std::string inputName = "\u2014";
    std::optional<CaptureFormat> format;
    /// The sound of the current series; absent without a series or without sound.
    std::optional<AudioFormat> audioFormat;
    FrameRate frameRate{1001, 60000};
    bool isRecording = false;
    bool hasFrames = false;
    std::optional<int64_t> liveFrame;
    std::optional<int64_t> oldestFrame;
    std::optional<Date> liveDate;
    std::optional<Uuid> seriesID;
    std::optional<Date> seriesStartDate;
    int64_t segmentCount = 0;
    double bufferConfiguredSeconds = 1800;
    /// The codec recordings are made in.
    RecordingCodec codec = RecordingCodec::proRes422;
    /// The recording drive, copied in from the storage monitor's status.
    DiskStatus disk;

    bool operator==(const EngineStatus&) const = default;
};

}  // namespace velmorant
