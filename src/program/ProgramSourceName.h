#pragma once
// The word each Program source has in operator texts and log lines.
#include <string>

#include "program/ProgramSource.h"

namespace velmorant {

/// "Delay", "Input", "Vazaro", "Media".
inline std::string programSourceName(ProgramSource source) {
    switch (source) {
        case ProgramSource::editedDelay: return "Delay";
        case ProgramSource::live: return "Input";
        case ProgramSource::replay: return "Vazaro";
        case ProgramSource::media: return "Media";
    }
    return "Input";
}

}  // namespace velmorant
