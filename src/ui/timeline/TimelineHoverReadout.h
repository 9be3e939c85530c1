#pragma once
// The footer's one line for the frame under the pointer: when it was recorded, its timecode and
// whether it has aired. Hidden, taking no room, while the pointer is elsewhere. Reads the hover
// frame of the shared interaction; redrawn only when its text changes. Main thread.
#include <string>
#include <vector>

#include <QLabel>

#include "base/Connection.h"

namespace velmorant {

class AppState;
class TimelineInteraction;

class TimelineHoverReadout final : public QLabel {
public:
    TimelineHoverReadout(AppState& state, TimelineInteraction& interaction, QWidget* parent = nullptr);

    /// Reads the model again; the text changes only when the line does.
    void refresh();

private:
    AppState& state_;
    TimelineInteraction& interaction_;
    std::string shown_;
    bool increased_ = false;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
