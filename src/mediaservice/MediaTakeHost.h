#pragma once
// What a media take asks of its owner: to tell the model that Program now shows media, and to
// warn the operator. Answered by the owner on the main thread.
#include <string>

namespace velmorant {

class MediaTakeHost {
public:
    virtual ~MediaTakeHost() = default;

    /// The Program bus switched to media for a take: the model's Program source follows.
    virtual void programShowsMedia() = 0;
    /// A warning for the operator, titled `title`.
    virtual void warn(const std::string& title, const std::string& detail) = 0;
};

}  // namespace velmorant
