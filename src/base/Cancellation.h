#pragma once
// The error of an operation whose caller asked it to stop (std::stop_token).
#include "base/OperatorError.h"

namespace velmorant {

class CancellationError : public OperatorError {
public:
    CancellationError() : OperatorError("The operation was cancelled.") {}
};

}  // namespace velmorant
