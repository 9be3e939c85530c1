#pragma once
// The delay controls' test model (tests/ui_delay_model) for the widget tests, with what they
// need to build and draw views offscreen.
#include "ViewTestSupport.h"
#include "ui_delay_model/DelayTestModel.h"
