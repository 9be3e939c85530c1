#pragma once
// The recording time before the Stop button: the running time once the first picture is
// recorded, else why it has not started. The pill redraws only when the engine status changes;
// the time label alone advances once a second from its own timer, not from the model's clocks.
#include <functional>

#include <QWidget>

#include "base/Connection.h"
#include "ui/frame/model/RecordingElapsedPill.h"

class QLabel;
class QTimer;

namespace velmorant {

class ElidingLabel;
class StatusMarkView;
struct RecordingState;

/// The pill's widget, over the model's engine status.
class RecordingElapsedPillView : public QWidget {
public:
    explicit RecordingElapsedPillView(RecordingState& state, QWidget* parent = nullptr);
    ~RecordingElapsedPillView() override;

    /// The clock the label reads at each tick (tests set their own).
    void setClock(std::function<Date()> now);
    const RecordingElapsedPill::ViewState& shown() const { return shown_; }
    /// The text shown: the waiting text or the running time.
    QString shownText() const;
    /// Paints of the pill itself (not of its time label).
    int paints() const { return paints_; }
    ElidingLabel* timeLabel() const { return time_; }
    StatusMarkView* symbol() const { return symbol_; }
    /// Advances the running time now, as the 1 s timer does.
    void tick();
    bool timerRunning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void apply(const RecordingElapsedPill::ViewState& next, bool force);
    void updateTimer();

    RecordingState& state_;
    std::function<Date()> now_;
    RecordingElapsedPill::ViewState shown_;
    bool everApplied_ = false;
    StatusMarkView* symbol_ = nullptr;
    QLabel* waiting_ = nullptr;
    ElidingLabel* time_ = nullptr;
    QTimer* timer_ = nullptr;
    int paints_ = 0;
    Connection engine_;
};

}  // namespace velmorant
