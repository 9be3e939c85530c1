#pragma once
// The toolbar's input item: the chosen input's name (middle-elided at 220 px) with the state of
// its signal (a status symbol, the format or "No signal"/"Reconnecting…"); a click opens the
// input picker.
#include <optional>
#include <string>

#include <QAbstractButton>

#include "base/Connection.h"
#include "capture/CaptureState.h"
#include "capture/SignalStatus.h"
#include "ui/frame/ToolbarStyle.h"

class QLabel;

namespace velmorant {

class ElidingLabel;
struct RecordingState;
struct WindowState;

struct InputButton {
    bool hasDevice = false;
    std::string deviceName;
    CaptureState captureState, monitorState;
    SignalStatus signal, monitorSignal;

    struct ViewState {
        /// "Select Input…" alone while no input is chosen.
        bool placeholder = true;
        /// None, "video.slash.fill" (destructive) or "arrow.triangle.2.circlepath" (caution).
        std::string symbol;
        ToolbarInk symbolInk = ToolbarInk::primary;
        std::string name;
        /// Empty: no format text.
        std::string formatText;
        ToolbarInk formatInk = ToolbarInk::secondary;
        std::string help;
        std::string accessible;
        bool operator==(const ViewState&) const = default;
    };

    /// The monitor's signal while only the monitor runs; the recording's otherwise.
    const SignalStatus& shownSignal() const;
    std::string formatText() const;
    std::string signalText() const;
    static ViewState derive(const InputButton& inputs);
    static InputButton read(const RecordingState& recording);
};

class InputButtonView : public QAbstractButton {
public:
    /// Shows `recording`'s input; a click presents the input picker of `windows`.
    InputButtonView(RecordingState& recording, WindowState& windows, QWidget* parent = nullptr);
    ~InputButtonView() override;

    const InputButton::ViewState& shown() const { return shown_; }
    ElidingLabel* nameLabel() const { return name_; }
    QLabel* formatLabel() const { return format_; }
    QLabel* symbolLabel() const { return symbol_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    static constexpr int nameMaximumWidth = 220;

    RecordingState& recording_;
    WindowState& windows_;
    QLabel* symbol_ = nullptr;
    ElidingLabel* name_ = nullptr;
    QLabel* format_ = nullptr;
    InputButton::ViewState shown_;
    bool everApplied_ = false;
    Connection engine_;
};

}  // namespace velmorant
