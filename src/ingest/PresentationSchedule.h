#pragma once
// When a network source's pictures and sound are handed on: at the steady pace their time
// stamps give, not in the bursts they arrive in.
//
// A sender's transport stream interleaves its sound in long packets, so the pictures of a
// stretch arrive (and are decoded) together with its sound, a tenth of a second and more at a
// time. Handed on as they come, a whole burst lands between two Program ticks: the switcher
// finds nothing new for the ticks of the gap and several pictures at once after it, and the
// input's recording loses and repeats pictures. Here each item is due at its stamp plus one
// offset from the sender's clock to the host's, which covers the latest arrival seen, so
// pictures leave one frame apart and sound with them.
//
// The offset starts at the first item's arrival (that item is due at once). An item that
// arrives after its due time raises the offset to cover it, plus a margin, and is due then.
// A raise after the input's sound has started moves that sound against its pictures: the
// switcher refills its sound buffer by taking a frame less per tick, and once the sound has
// fallen three quarters of a picture behind, it shows a picture twice to meet it, a missing
// picture in the input's recording. Two raises of a margin and a few milliseconds do that at
// 59.94. So in the first seconds, before the schedule has seen how late the sender's items
// come, a raise keeps a wider margin, and the usual spread after it needs no second one.
// When the items keep arriving well before their due time for a long while (the sender's
// clock runs fast against ours), the offset is taken back a little each window, so the wait
// does not grow without bound. A stamp that jumps far behind the schedule (`jumpNs`), or one that would wait
// longer than `maxWaitNs`, starts it again from that item.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace velmorant {

class PresentationSchedule {
public:
    /// Kept beyond the latest arrival, against the next one being a little later.
    static constexpr int64_t marginNs = 8'000'000;
    /// The margin of a raise within `settleNs` of the first item: the first sound of a
    /// transport stream comes late against its first picture, and the next ones up to about
    /// 15 ms later still.
    static constexpr int64_t startMarginNs = 25'000'000;
    static constexpr int64_t settleNs = 2'000'000'000;
    /// An item this far behind the schedule starts it again.
    static constexpr int64_t jumpNs = 2'000'000'000;
    /// The longest an item is held; more starts the schedule again from that item.
    static constexpr int64_t maxWaitNs = 1'000'000'000;
    /// How often, by arrival, the offset may be taken back, and by at most how much: a sender
    /// up to 250 ppm fast is followed. Only what every item of the last `keptWindows` windows
    /// (16 s) left to spare is taken back, in steps small against the few milliseconds by
    /// which a picture may trail the sound it goes with (items already waiting keep their time).
    static constexpr int64_t windowNs = 2'000'000'000;
    static constexpr int64_t maxTakeBackNs = 500'000;
    static constexpr size_t keptWindows = 8;

    /// The host time at which an item stamped `stampNs` (the sender's clock) that arrived at
    /// `arrivalNs` (the host clock) is due; never before its arrival.
    int64_t due(int64_t stampNs, int64_t arrivalNs);
    /// Forgets the sender's clock (a new connection or stream).
    void reset();

    /// Host minus sender time, once an item was scheduled.
    std::optional<int64_t> offset() const { return offset_; }

private:
    int64_t restart(int64_t stampNs, int64_t arrivalNs);

    std::optional<int64_t> offset_;
    /// The arrival of the item the schedule (re)started from.
    int64_t startedAt_ = 0;
    int64_t windowStart_ = 0;
    std::optional<int64_t> windowSlack_;
    /// The least spare time of each of the last windows, oldest first.
    std::deque<int64_t> pastSlack_;
};

}  // namespace velmorant
