#pragma once
// Records of engine state that the engine coordinator publishes into the model, as far as the
// model reads them today. The engines that produce them (streams, outputs, switcher, replay
// status, YouTube import) define the full records; these carry the fields the model's queries
// use, under the same names, so that the full ones drop in. Each record has its own header;
// this one gathers them for the engine side that writes them all.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/OutputStatus.h"
#include "app/ProgramStatus.h"
#include "app/ReplayStatus.h"
#include "app/StreamStatus.h"
#include "app/YouTubeImportJob.h"
#include "base/Json.h"
#include "base/Uuid.h"
#include "capture/CaptureFormat.h"
#include "devices/outputs/HardwareOutputStatus.h"
#include "program/ProgramSource.h"
#include "program/SwitcherState.h"
#include "program/TransitionStyle.h"
#include "recording/RecordingSessionInfo.h"
#include "replay/ProgramMode.h"
#include "replay/ReplaySpeed.h"
#include "media/MediaCue.h"
#include "media/MediaPlayerStatus.h"
#include "media/MediaPlaylist.h"
#include "media/MediaStatus.h"
#include "settings/SettingsEnums.h"
#include "streaming/StreamHealth.h"
#include "streaming/StreamPreset.h"
#include "streaming/StreamState.h"
