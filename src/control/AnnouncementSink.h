#pragma once
// Where the deck's spoken lines end up. Qt 6.4 has no screen-reader announcement, so the sink
// is switchable: text to speech (which speaks on its own, beside any screen reader), or none.
// A high-priority line interrupts what is being said; a normal one waits behind it.
#include <string>

namespace velmorant {

class AnnouncementSink {
public:
    virtual ~AnnouncementSink() = default;
    /// Speaks `text`; called on the main thread with a non-empty text.
    virtual void announce(const std::string& text, bool high) = 0;
};

/// Says nothing: the default until the application chooses a voice.
class SilentAnnouncementSink final : public AnnouncementSink {
public:
    void announce(const std::string&, bool) override {}
};

}  // namespace velmorant
