#pragma once
// How far a camera angle's recording may trail the live edge and still count as live: replay
// that catches up with an angle within this bound returns to live, beyond it the angle's
// recording has ended.
#include <cstdint>

namespace velmorant {

/// The frames an angle may trail live by at `framesPerSecond`: half a second, truncated, and
/// never fewer than 5.
int64_t angleLiveBound(double framesPerSecond);

}  // namespace velmorant
