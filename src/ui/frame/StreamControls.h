#pragma once
// The stream group of the main toolbar: the state of the main stream and, beside it, the one or
// two actions that fit it (set up, go live, follow the connection, watch the running time,
// reconnect, end). `StreamControls::derive` decides everything from plain inputs; `StreamControlsView` shows it
// and acts only through the window's shell actions and the model's operations.
#include <QWidget>

#include "base/Connection.h"
#include "ui/frame/model/DeckShellActions.h"
#include "ui/frame/model/StreamControls.h"

class QLabel;

namespace velmorant {

class AppSettings;
class CapsuleButton;
class Clocks;
class ElidingLabel;
class KeepsFocusAcrossRestyle;
class OperatorActions;
class StatusMarkView;
class BusyIndicator;
struct StreamingState;

/// The cluster's widget. Redraws on the stream status and the confirm setting; the live text
/// alone follows the stream clock.
class StreamControlsView : public QWidget {
public:
    StreamControlsView(OperatorActions& actions, StreamingState& streaming, Clocks& clocks, AppSettings& settings,
                       DeckShellActions shell, QWidget* parent = nullptr);
    ~StreamControlsView() override;

    void setShell(DeckShellActions shell) { shell_ = std::move(shell); }
    const StreamControls::ViewState& shown() const { return shown_; }

    // The parts, for tests.
    QWidget* statusButton() const { return status_; }
    ElidingLabel* statusLabel() const { return statusLabel_; }
    ElidingLabel* liveLabel() const { return liveText_; }
    CapsuleButton* goLiveButton() const { return goLive_; }
    CapsuleButton* endStreamButton() const { return endStream_; }
    CapsuleButton* reconnectButton() const { return reconnect_; }
    CapsuleButton* setUpButton() const { return setUp_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void apply(const StreamControls::ViewState& next, bool force);
    void refreshLiveText();
    void applyInks();

    OperatorActions& actions_;
    StreamingState& streaming_;
    Clocks& clocks_;
    AppSettings& settings_;
    DeckShellActions shell_;
    StreamControls::ViewState shown_;
    bool everApplied_ = false;
    QWidget* status_ = nullptr;
    StatusMarkView* dot_ = nullptr;
    StatusMarkView* failedSymbol_ = nullptr;
    BusyIndicator* spinner_ = nullptr;
    ElidingLabel* statusLabel_ = nullptr;
    ElidingLabel* liveText_ = nullptr;
    CapsuleButton* setUp_ = nullptr;
    CapsuleButton* goLive_ = nullptr;
    CapsuleButton* reconnect_ = nullptr;
    CapsuleButton* endStream_ = nullptr;
    KeepsFocusAcrossRestyle* focusKeeper_ = nullptr;
    Connection stream_, confirm_, clock_;
};

/// A small painted busy indicator: an arc turning while shown.
class BusyIndicator : public QWidget {
public:
    explicit BusyIndicator(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {12, 12}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int timer_ = 0;
    int angle_ = 0;
};

}  // namespace velmorant
