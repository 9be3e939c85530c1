#pragma once
// The deck cue lives with the application model, whose delay actions set its marks.
#include "app/DeckCue.h"
