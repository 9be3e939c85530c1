#pragma once
// The recording codecs live in the capture library, which announces them with each series.
#include "capture/RecordingCodec.h"
