#pragma once
// The life of an SRT sending connection, as its owner sees it.
#include <optional>
#include <string>
#include <string_view>

namespace velmorant {

struct SRTConnectionState {
    enum class Kind { idle, connecting, connected, waiting, failed, closed };
    Kind kind = Kind::idle;
    /// `failed`: the operator's text. `waiting`: why the previous receiver left or was refused.
    std::optional<std::string> message;

    static SRTConnectionState make(Kind kind) { return {kind, std::nullopt}; }
    static SRTConnectionState waiting(std::optional<std::string> why = std::nullopt) { return {Kind::waiting, std::move(why)}; }
    static SRTConnectionState failed(std::string text) { return {Kind::failed, std::move(text)}; }

    bool operator==(const SRTConnectionState&) const = default;
    std::string_view caseName() const;
    /// The case name, with the message when there is one.
    std::string description() const;
};

}  // namespace velmorant
