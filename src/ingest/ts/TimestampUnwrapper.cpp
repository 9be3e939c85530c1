#include "ingest/ts/TimestampUnwrapper.h"

namespace velmorant {

int64_t TimestampUnwrapper::unwrap(int64_t value) {
    constexpr int64_t half = wrap / 2;
    int64_t r = value + offset;
    if (last) {
        if (r < *last - half) {
            offset += wrap;  // the counter wrapped forward
            r += wrap;
        } else if (r > *last + half) {
            offset -= wrap;  // a timestamp from before a wrap already counted
            r -= wrap;
        }
    }
    last = r;
    return r;
}

}  // namespace velmorant
