#pragma once
// The stream group of the main toolbar: the state of the main stream and, beside it, the one or
// two actions that fit it (set up, go live, follow the connection, watch the running time,
// reconnect, end). `derive` decides everything from plain inputs; `StreamControlsView` shows it
// and acts only through the window's shell actions and the model's operations.
#include <memory>
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "streaming/StreamPreset.h"
#include "streaming/StreamState.h"
#include "ui/frame/model/DeckShellActions.h"
#include "ui/frame/ToolbarStyle.h"

class QLabel;

namespace velmorant {

class AppSettings;
class AppState;
class CapsuleButton;
class ElidingLabel;
class KeepsFocusAcrossRestyle;
class StatusMarkView;
class BusyIndicator;
struct StreamingState;

/// The running-time text of a live stream.
struct StreamLiveText {
    /// "Live 0:12:05 · YouTube Live".
    static std::string text(double elapsedSeconds, const std::string& destination);
    /// "Stream, live for 12 minutes, 5 seconds, YouTube Live".
    static std::string accessibleText(double elapsedSeconds, const std::string& destination);
};

struct StreamControls {
    StreamState state;
    StreamDestinationKind destination = StreamDestinationKind::youtube;
    bool isConfigured = false;
    /// The stream's health reports a problem.
    bool hasProblem = false;
    bool confirmBeforeStopStream = true;

    /// The button that tells the state and opens the stream tab.
    enum class Status { destination, setUp, progress, live, failed };

    struct ViewState {
        Status status = Status::setUp;
        std::string destinationName;
        /// The status button's text (empty for the live button, whose text runs with the clock).
        std::string statusText;
        ToolbarInk statusInk = ToolbarInk::primary;
        std::string statusHelp;
        /// Empty for the live button, which speaks its running text.
        std::string statusAccessible;
        bool spinner = false;
        bool goLive = false;
        bool reconnect = false;
        bool endStream = false;
        std::string goLiveHelp;
        std::string endStreamHelp;
        std::string reconnectHelp;
        bool operator==(const ViewState&) const = default;
    };

    static ViewState derive(const StreamControls& inputs);
    /// The inputs from the model: the main stream and the confirm setting.
    static StreamControls read(const StreamingState& streaming, const AppSettings& settings);
};

/// The cluster's widget. Redraws on the stream status and the confirm setting; the live text
/// alone follows the stream clock.
class StreamControlsView : public QWidget {
public:
    StreamControlsView(AppState& state, DeckShellActions shell, QWidget* parent = nullptr);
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

    AppState& state_;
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
