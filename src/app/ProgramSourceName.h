#pragma once
// The words of the Program sources live with the sources, where the deck operations use them too.
#include "program/ProgramSourceName.h"
