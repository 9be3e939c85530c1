#pragma once
// The Vazaro page: how far behind live Enter Vazaro cues, how replay starts and ends, and the
// pre- and post-roll of clips. Every commit writes, also when the clamped value equals the stored
// one; the replay delay goes through the model so the running replay moves at once. The ranges
// and the return switch's title are ReplaySettingsRules.
#include <vector>

#include <QWidget>

#include "base/Connection.h"

class QCheckBox;

namespace velmorant {

class AppState;
class NumberRow;

class ReplaySettings : public QWidget {
public:
    explicit ReplaySettings(AppState& state, QWidget* parent = nullptr);
    ~ReplaySettings() override;

    NumberRow* delayRow() const { return delay_; }
    NumberRow* preRollRow() const { return preRoll_; }
    NumberRow* postRollRow() const { return postRoll_; }
    QCheckBox* pauseToggle() const { return pause_; }
    QCheckBox* returnToggle() const { return return_; }

private:
    void refresh();

    AppState& state_;
    NumberRow *delay_, *preRoll_, *postRoll_;
    QCheckBox *pause_, *return_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
