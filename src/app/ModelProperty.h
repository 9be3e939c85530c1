#pragma once
// The observable model field lives in base, where the deck operations below the model use it too.
#include "base/ModelProperty.h"
