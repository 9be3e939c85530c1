#pragma once
// The small dark capsule on the Program monitor with one light per place Program goes besides
// the monitor (streams, the hardware output, the Output Window, NDI, the Program recording) and
// the two states that change what they receive (faded to black, muted). `ProgramOutputsRules`
// (the model library) builds the list from plain values; the widget reads them from the domain
// states it is given, draws the list, and takes no space while the list is empty.
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "ui/kit/CachedLayer.h"
#include "ui/stage/model/ProgramOutputsRules.h"

namespace velmorant {

class AppSettings;
class DelayEditsModel;
struct OutputsState;
struct ProgramState;
struct RecordingState;
struct StreamingState;

class ProgramOutputsChip : public QWidget {
public:
    using Ink = ProgramOutputsRules::Ink;
    using Light = ProgramOutputsRules::Light;
    using Inputs = ProgramOutputsRules::Inputs;

    static QColor colour(Ink ink);

    ProgramOutputsChip(StreamingState& streaming, OutputsState& outputs, ProgramState& program,
                       RecordingState& recording, AppSettings& settings, DelayEditsModel& delayEdits,
                       QWidget* parent = nullptr);
    ~ProgramOutputsChip() override;

    const std::vector<Light>& shown() const { return lights_; }
    /// Reads the model again; redraws only when a light changed.
    void refresh();
    int paints() const { return paints_; }
    /// How many times the chip was drawn rather than blitted.
    int layerDraws() const { return layer_.draws(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StreamingState& streaming_;
    OutputsState& outputs_;
    ProgramState& program_;
    RecordingState& recording_;
    AppSettings& settings_;
    DelayEditsModel& delayEdits_;
    std::vector<Light> lights_;
    bool applied_ = false;
    int paints_ = 0;
    CachedLayer<std::vector<Light>> layer_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
