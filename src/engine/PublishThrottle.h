#pragma once
// The status tick's throttles of the groups the coordinator publishes, one per group (see
// base/PublishThrottle.h; the model keeps those of the recording and the diagnostics).
#include "base/PublishThrottle.h"

namespace velmorant {

/// One throttle per publishing group of the status tick.
struct PublishThrottles {
    PublishThrottle programDelay{0.5};
    PublishThrottle replay{0.5};
    PublishThrottle review{0.5};
    PublishThrottle stream{0.5};
    PublishThrottle streamHealth{0.5};
    PublishThrottle extraStreams{0.5};
    PublishThrottle media{0.5};

    bool operator==(const PublishThrottles&) const = default;
};

}  // namespace velmorant
