#pragma once
// The kit's tool tip that shows words as they stand, shared with the Media pane.
#include "ui/kit/model/PlainToolTip.h"
