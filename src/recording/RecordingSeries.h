#pragma once
// Series and segment records together, for code that reads both: the series record and the
// codecs live in the capture library (capture sinks receive them), segments here.
#include "capture/RecordingCodec.h"
#include "capture/RecordingSeries.h"
#include "recording/RecordingSegment.h"
