#pragma once
// The kind of resolver error a call throws, for tables of failing links and answers.
#include <gtest/gtest.h>

#include <functional>

#include "youtube/YouTubeLiveResolver.h"

namespace velmorant::test {

/// The kind of the `YouTubeResolveError` that `run` throws; a test failure when it throws none.
inline YouTubeResolveError::Kind resolveErrorKind(const std::function<void()>& run) {
    try {
        run();
    } catch (const YouTubeResolveError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error";
    return YouTubeResolveError::Kind::network;
}

}  // namespace velmorant::test
