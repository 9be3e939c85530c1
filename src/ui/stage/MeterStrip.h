#pragma once
// The stage's meter column: the Program and input meters panel in its compact form, stretched to
// the column's full height. Its show-all-channels choice is the panel's own, kept under
// "deck.meters.showAll". The stage makes the panel over the meters and hands it in.
#include <QWidget>

namespace velmorant {

class AudioMetersPanel;

class MeterStrip final : public QWidget {
public:
    /// Holds `panel`, the compact meters panel, which it takes over.
    explicit MeterStrip(AudioMetersPanel* panel, QWidget* parent = nullptr);
    AudioMetersPanel* panel() const { return panel_; }

private:
    AudioMetersPanel* panel_;
};

}  // namespace velmorant
