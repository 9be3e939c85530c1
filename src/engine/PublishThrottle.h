#pragma once
// The status tick's throttles, one per publishing group (see base/PublishThrottle.h).
#include "base/PublishThrottle.h"

namespace velmorant {

/// One throttle per publishing group of the status tick.
struct PublishThrottles {
    PublishThrottle engineCounters{0.5};
    PublishThrottle disk{1.0};
    PublishThrottle estimate{1.0};
    PublishThrottle diagnostics{0.5};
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
