#pragma once
// The toolbar's input item: the chosen input's name (middle-elided at 220 px) with the state of
// its signal (a status symbol, the format or "No signal"/"Reconnecting…"); a click opens the
// input picker.
#include <QAbstractButton>

#include "base/Connection.h"
#include "ui/frame/model/InputButton.h"

class QLabel;

namespace velmorant {

class ElidingLabel;
struct RecordingState;
struct WindowState;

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
