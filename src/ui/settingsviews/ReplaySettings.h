#pragma once
// The Vazaro page: how far behind live Enter Vazaro cues, how replay starts and ends, and the
// pre- and post-roll of clips. Every commit writes, also when the clamped value equals the stored
// one; the replay delay goes through `setDelay` (the model's) so the running replay moves at
// once. The ranges and the return switch's title are ReplaySettingsRules.
#include <functional>
#include <vector>

#include <QWidget>

#include "base/Connection.h"

class QCheckBox;

namespace velmorant {

class AppSettings;
class NumberRow;

class ReplaySettings : public QWidget {
public:
    ReplaySettings(AppSettings& settings, std::function<void(double seconds)> setDelay, QWidget* parent = nullptr);
    ~ReplaySettings() override;

    NumberRow* delayRow() const { return delay_; }
    NumberRow* preRollRow() const { return preRoll_; }
    NumberRow* postRollRow() const { return postRoll_; }
    QCheckBox* pauseToggle() const { return pause_; }
    QCheckBox* returnToggle() const { return return_; }

private:
    void refresh();

    AppSettings& settings_;
    std::function<void(double)> setDelay_;
    NumberRow *delay_, *preRoll_, *postRoll_;
    QCheckBox *pause_, *return_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
