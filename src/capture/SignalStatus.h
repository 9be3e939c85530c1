#pragma once
// What a device sees on its input.
#include <optional>

#include "capture/CaptureFormat.h"

namespace velmorant {

class SignalStatus {
public:
    enum class Kind { locked, unknown, noSignal };

    /// A signal is present and the device is locked to it in `format`.
    static SignalStatus locked(const CaptureFormat& format) { return SignalStatus(Kind::locked, format); }
    /// Undetermined: before capture starts and after it stops.
    static SignalStatus unknown() { return SignalStatus(); }
    static SignalStatus noSignal() { return SignalStatus(Kind::noSignal, std::nullopt); }

    SignalStatus() = default;  // unknown

    Kind kind() const { return kind_; }
    bool isLocked() const { return kind_ == Kind::locked; }
    /// The locked format; absent unless `locked`.
    const std::optional<CaptureFormat>& format() const { return format_; }

    /// Same kind and, when locked, the same format in every field.
    bool operator==(const SignalStatus&) const = default;

private:
    SignalStatus(Kind kind, std::optional<CaptureFormat> format) : kind_(kind), format_(std::move(format)) {}
    Kind kind_ = Kind::unknown;
    std::optional<CaptureFormat> format_;
};

}  // namespace velmorant
