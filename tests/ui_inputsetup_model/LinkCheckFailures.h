#pragma once
// A YouTube link check's failure as the picker receives it, for the link check's tests.
#include <exception>

#include "youtube/YouTubeResolveError.h"

namespace velmorant {

inline std::exception_ptr failure(const YouTubeResolveError& error) { return std::make_exception_ptr(error); }

}  // namespace velmorant
