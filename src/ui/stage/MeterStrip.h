#pragma once
// The stage's meter column: the Program and input meters panel in its compact form, stretched to
// the column's full height. Its show-all-channels choice is the panel's own, kept under
// "deck.meters.showAll".
#include <QWidget>

namespace velmorant {

class AppState;
class AudioMetersPanel;

class MeterStrip final : public QWidget {
public:
    explicit MeterStrip(AppState& state, QWidget* parent = nullptr);
    AudioMetersPanel* panel() const { return panel_; }

private:
    AudioMetersPanel* panel_;
};

}  // namespace velmorant
