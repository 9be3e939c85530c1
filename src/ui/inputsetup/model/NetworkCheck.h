#pragma once
// The network stream row's YouTube link check as the input picker keeps it, and what a finished
// check leads to.
#include <exception>
#include <string>
#include <utility>

namespace velmorant {

/// The link check of the row, as the picker keeps it.
struct NetworkCheck {
    enum class Kind { idle, checking, live, video, videoHere, failed };
    Kind kind = Kind::idle;
    /// The text of `video` and `failed`.
    std::string message;
    /// The checked link of `video`.
    std::string link;
    /// `failed` because yt-dlp is missing.
    bool needsTool = false;

    static NetworkCheck video(std::string message, std::string link) { return {Kind::video, std::move(message), std::move(link), false}; }
    static NetworkCheck failed(std::string message, bool needsTool) { return {Kind::failed, std::move(message), {}, needsTool}; }
    bool operator==(const NetworkCheck&) const = default;

    struct Outcome;
    /// What a finished check leads to (none: the link is live).
    static Outcome outcome(const std::exception_ptr& error);
};

/// The check's new state, and whether the link is made the network source anyway.
struct NetworkCheck::Outcome {
    NetworkCheck check;
    bool applies = false;
};

}  // namespace velmorant
