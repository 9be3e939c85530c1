#pragma once
// Failures of an RTMP publishing attempt, with the texts the operator reads.
#include <string>

#include "base/OperatorError.h"

namespace velmorant {

class RTMPError : public OperatorError {
public:
    enum class Kind { badURL, rejected, transport, timeout, handshakeFailed };

    /// The URL is not usable (the URL itself is not shown: it may hold a stream key).
    static RTMPError badURL(std::string url) { return {Kind::badURL, std::move(url)}; }
    static RTMPError rejected(std::string reason) { return {Kind::rejected, std::move(reason)}; }
    static RTMPError transport(std::string reason) { return {Kind::transport, std::move(reason)}; }
    static RTMPError timeout(std::string what) { return {Kind::timeout, std::move(what)}; }
    static RTMPError handshakeFailed() { return {Kind::handshakeFailed, {}}; }

    Kind kind() const { return kind_; }
    const std::string& payload() const { return payload_; }

    static std::string text(Kind kind, const std::string& payload);

private:
    RTMPError(Kind kind, std::string payload)
        : OperatorError(text(kind, payload)), kind_(kind), payload_(std::move(payload)) {}

    Kind kind_;
    std::string payload_;
};

}  // namespace velmorant
