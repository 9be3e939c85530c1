#pragma once
// The text a recording log line or status gives for a failure.
#include <exception>
#include <filesystem>
#include <string>

#include "base/OperatorError.h"

namespace velmorant {

/// An operator error's message, a file system error's system text, else `what()`.
inline std::string errorText(const std::exception& error) {
    if (auto* op = dynamic_cast<const OperatorError*>(&error)) return op->message();
    if (auto* fsError = dynamic_cast<const std::filesystem::filesystem_error*>(&error))
        return fsError->code().message();
    return error.what();
}

}  // namespace velmorant
