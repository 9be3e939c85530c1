#pragma once
// The media input sources live with the switcher service; this name stays for the recording
// code that still includes it from here.
#include "switcherservice/MediaInputSources.h"
