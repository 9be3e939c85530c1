/*
 * Turns a failure kind and its detail into the sentence the operator reads, fixed once at
 * construction.
 */
#include "capture/CaptureError.h"

#include <fmt/format.h>

namespace velmorant {

namespace {
// The last two kinds have fixed sentences and ignore the detail.
std::string messageFor(CaptureError::Kind kind, const std::string& detail) {
    switch (kind) {
        case CaptureError::Kind::sdkUnavailable: return fmt::format("The device's driver (SDK) is unavailable: {}", detail);
        case CaptureError::Kind::unsupportedFormat: return fmt::format("Unsupported format: {}", detail);
        case CaptureError::Kind::startFailed: return fmt::format("Recording could not start: {}", detail);
        case CaptureError::Kind::hardware: return fmt::format("Hardware error: {}", detail);
        case CaptureError::Kind::deviceNotFound: return "The input device is no longer connected.";
        case CaptureError::Kind::deviceBusy: return "The input device is in use by another application.";
    }
    return detail;
}
}  // namespace

// The base class is initialized before the members, so the message is built from the detail before
// the detail is moved away.
CaptureError::CaptureError(Kind kind, std::string detail)
    : OperatorError(messageFor(kind, detail)), kind_(kind), detail_(std::move(detail)) {}

}  // namespace velmorant
