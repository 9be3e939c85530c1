#pragma once
// The raw titles of the operator alerts whose wording or remedy the interface knows. The code
// that raises an alert and the wording table (AlertText) both use these constants, so a title
// cannot drift between them: the wording and remedies match raw titles byte for byte.
#include <array>
#include <string_view>

namespace velmorant::AlertTitles {

inline constexpr const char* programDelayLow = "PROGRAM DELAY LOW";
inline constexpr const char* emergencyCut = "EMERGENCY CUT";
inline constexpr const char* setInAndOutFirst = "Set IN and OUT first";
inline constexpr const char* alreadyAired = "Already aired";
inline constexpr const char* recordingDriveUnavailable = "Vazaro drive unavailable";
inline constexpr const char* programDelayIsOff = "Program delay is off";
inline constexpr const char* liveSession = "That is the live session";
inline constexpr const char* programRecordingStopped = "Program recording stopped";
inline constexpr const char* setUpStreamFirst = "Set up the stream first";
inline constexpr const char* startRecordingBeforeLive = "Start recording before going live";
inline constexpr const char* notRecording = "Not recording";
inline constexpr const char* pausedDriveUnavailable = "Recording paused: the recording drive is not available";
inline constexpr const char* pausedDriveFull = "Recording paused: the drive is full";
inline constexpr const char* destinationRefused = "Destination refused the stream";
inline constexpr const char* inputDisconnected = "Input disconnected";
inline constexpr const char* deviceNotConnected = "Device not connected";
inline constexpr const char* inputOneNotConnected = "Input 1 is not connected";
inline constexpr const char* switcherInputProblem = "Switcher input problem";
/// The beginning of every stream failure's title; the reason follows in lower case.
inline constexpr const char* streamStoppedPrefix = "Stream stopped:";

/// Every whole title above (the prefix excluded).
inline constexpr std::array<std::string_view, 18> all{
    programDelayLow,        emergencyCut,       setInAndOutFirst,     alreadyAired,
    recordingDriveUnavailable, programDelayIsOff, liveSession,        programRecordingStopped,
    setUpStreamFirst,       startRecordingBeforeLive, notRecording,   pausedDriveUnavailable,
    pausedDriveFull,        destinationRefused, inputDisconnected,    deviceNotConnected,
    inputOneNotConnected,   switcherInputProblem};

}  // namespace velmorant::AlertTitles
