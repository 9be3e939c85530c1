#pragma once
// The named symbols drawn from the icon font are the kit's model (ui/kit/model/SymbolIcon.h);
// the views include them from here.
#include "ui/kit/model/SymbolIcon.h"
