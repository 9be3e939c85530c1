#pragma once
// The small dark capsule on the Program monitor with one light per place Program goes besides
// the monitor (streams, the hardware output, the Output Window, NDI, the Program recording) and
// the two states that change what they receive (faded to black, muted). `ProgramOutputsRules`
// (the model library) builds the list from plain values; the widget draws it, and takes no
// space while the list is empty.
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "ui/stage/model/ProgramOutputsRules.h"

namespace velmorant {

class AppState;

class ProgramOutputsChip : public QWidget {
public:
    using Ink = ProgramOutputsRules::Ink;
    using Light = ProgramOutputsRules::Light;
    using Inputs = ProgramOutputsRules::Inputs;

    static QColor colour(Ink ink);

    explicit ProgramOutputsChip(AppState& state, QWidget* parent = nullptr);
    ~ProgramOutputsChip() override;

    const std::vector<Light>& shown() const { return lights_; }
    /// Reads the model again; redraws only when a light changed.
    void refresh();
    int paints() const { return paints_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppState& state_;
    std::vector<Light> lights_;
    bool applied_ = false;
    int paints_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
