#pragma once
// The operator-facing state of one stream: live(since), reconnecting(attempt), failed(text),
// waiting(port), offline or connecting.
#include <optional>
#include <string>

#include "base/Json.h"

namespace velmorant {

struct StreamState {
    enum class Kind { live, reconnecting, failed, waiting, offline, connecting };
    Kind kind = Kind::offline;
    /// `live`: when the stream first went live since its start.
    std::optional<Date> since;
    /// `reconnecting`: the attempt number.
    int attempt = 0;
    /// `failed`: the operator's text.
    std::string failure;
    /// `waiting`: the UDP port an SRT listener waits on.
    int port = 0;

    static StreamState live(Date since) { return make(Kind::live, [&](StreamState& s) { s.since = since; }); }
    static StreamState reconnecting(int attempt) {
        return make(Kind::reconnecting, [&](StreamState& s) { s.attempt = attempt; });
    }
    static StreamState failed(std::string text) {
        return make(Kind::failed, [&](StreamState& s) { s.failure = std::move(text); });
    }
    static StreamState waiting(int port) { return make(Kind::waiting, [&](StreamState& s) { s.port = port; }); }
    static StreamState offline() { return {}; }
    static StreamState connecting() { return make(Kind::connecting, [](StreamState&) {}); }

    /// Live, reconnecting, waiting or connecting: the stream is running or trying to.
    bool isActive() const {
        return kind == Kind::live || kind == Kind::reconnecting || kind == Kind::waiting || kind == Kind::connecting;
    }
    /// "LIVE", "RECONNECTING n", "STREAM ERROR", "WAITING", "OFFLINE", "CONNECTING".
    std::string label() const {
        switch (kind) {
            case Kind::live: return "LIVE";
            case Kind::reconnecting: return "RECONNECTING " + std::to_string(attempt);
            case Kind::failed: return "STREAM ERROR";
            case Kind::waiting: return "WAITING";
            case Kind::offline: return "OFFLINE";
            case Kind::connecting: return "CONNECTING";
        }
        return "OFFLINE";
    }
    bool operator==(const StreamState&) const = default;

private:
    template <class F>
    static StreamState make(Kind kind, F&& fill) {
        StreamState state;
        state.kind = kind;
        fill(state);
        return state;
    }
};

}  // namespace velmorant
