#pragma once
// Failures of capture devices, each with the text the operator reads (`message()`/`what()`).
#include <string>

#include "base/OperatorError.h"

namespace velmorant {

class CaptureError : public OperatorError {
public:
    enum class Kind { sdkUnavailable, unsupportedFormat, startFailed, hardware, deviceNotFound, deviceBusy };

    static CaptureError sdkUnavailable(std::string detail) { return {Kind::sdkUnavailable, std::move(detail)}; }
    static CaptureError unsupportedFormat(std::string detail) { return {Kind::unsupportedFormat, std::move(detail)}; }
    static CaptureError startFailed(std::string detail) { return {Kind::startFailed, std::move(detail)}; }
    /// During a running recording the capture session answers this one with restarts.
    static CaptureError hardware(std::string detail) { return {Kind::hardware, std::move(detail)}; }
    static CaptureError deviceNotFound() { return {Kind::deviceNotFound, {}}; }
    static CaptureError deviceBusy() { return {Kind::deviceBusy, {}}; }

    Kind kind() const { return kind_; }
    /// Empty for the kinds without a detail.
    const std::string& detail() const { return detail_; }

    /// Same kind and same detail.
    friend bool operator==(const CaptureError& a, const CaptureError& b) {
        return a.kind_ == b.kind_ && a.detail_ == b.detail_;
    }

private:
    CaptureError(Kind kind, std::string detail);
    Kind kind_;
    std::string detail_;
};

}  // namespace velmorant
