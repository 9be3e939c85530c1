#pragma once
// The capture state a capture session publishes for its input.
#include <string>
#include <utility>

namespace velmorant {

class CaptureState {
public:
    enum class Kind { error, idle, starting, capturing, reconnecting };

    /// `message` is the operator-facing text of the failure.
    static CaptureState error(std::string message) { return CaptureState(Kind::error, std::move(message)); }
    static CaptureState idle() { return CaptureState(); }
    static CaptureState starting() { return CaptureState(Kind::starting, {}); }
    static CaptureState capturing() { return CaptureState(Kind::capturing, {}); }
    static CaptureState reconnecting() { return CaptureState(Kind::reconnecting, {}); }

    CaptureState() = default;  // idle

    Kind kind() const { return kind_; }
    /// The error text; empty for the other kinds.
    const std::string& message() const { return message_; }
    /// True while starting, capturing or reconnecting.
    bool isActive() const {
        return kind_ == Kind::starting || kind_ == Kind::capturing || kind_ == Kind::reconnecting;
    }

    bool operator==(const CaptureState&) const = default;

private:
    CaptureState(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}
    Kind kind_ = Kind::idle;
    std::string message_;
};

}  // namespace velmorant
