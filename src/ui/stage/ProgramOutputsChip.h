#pragma once
// The small dark capsule on the Program monitor with one light per place Program goes besides
// the monitor (streams, the hardware output, the Output Window, NDI, the Program recording) and
// the two states that change what they receive (faded to black, muted). `lights` builds the
// list from plain values; the widget draws it, and takes no space while the list is empty.
#include <string>
#include <vector>

#include <QWidget>

#include "app/OutputStatus.h"
#include "base/Connection.h"
#include "streaming/StreamState.h"

namespace velmorant {

class AppState;

class ProgramOutputsChip : public QWidget {
public:
    enum class Ink { onAir, caution, white, secondary };

    struct Light {
        std::string id;
        std::string symbol;
        Ink colour = Ink::white;
        std::string words;
        bool operator==(const Light&) const = default;
    };

    struct Inputs {
        /// The main stream first, then every extra destination in order.
        std::vector<StreamState::Kind> streams;
        HardwareOutputStatus hardware;
        bool outputWindowShowing = false;
        OutputState::Kind ndi = OutputState::Kind::off;
        int ndiReceivers = 0;
        bool captureActive = false;
        bool recordProgramOutput = false;
        bool fadedToBlack = false;
        bool muted = false;
        static Inputs from(const AppState& state);
        bool operator==(const Inputs&) const = default;
    };

    static std::vector<Light> lights(const Inputs& in);
    /// "Program is " and the lights' words, with a full stop.
    static std::string help(const std::vector<Light>& lights);
    /// The same without the full stop.
    static std::string accessibilityLabel(const std::vector<Light>& lights);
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
