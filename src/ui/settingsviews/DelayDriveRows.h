#pragma once
// The rows that say how much of the recording drive a delay of the chosen length takes and,
// while the delay is on and it does not fit, warn and offer the Recording page. The estimate is
// the model's (it reads the storage monitor's cached free space, never the drive itself). What
// they show is DelayDriveRowsRules.
#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/settingsviews/model/DelayDriveRowsRules.h"

class QLabel;
class QPushButton;

namespace velmorant {

class AppSettings;
class CautionText;
struct DelayDiskEstimate;
struct RecordingState;

class DelayDriveRows : public QWidget {
public:
    using Inputs = DelayDriveRowsRules::Inputs;
    using ViewState = DelayDriveRowsRules::ViewState;

    /// The model's disk estimate for a delay of so many seconds.
    using Estimate = std::function<DelayDiskEstimate(double seconds)>;

    /// `watch` joins the delay model's changes; `delay` gives the seconds to estimate (the
    /// page's delay setting).
    DelayDriveRows(AppSettings& settings, RecordingState& recording, const DelayModelWatch& watch, Estimate estimate,
                   std::function<double()> delay, QWidget* parent = nullptr);

    /// Asks the model again and redraws what differs.
    void refresh();

    QLabel* summary() const { return summary_; }
    CautionText* caution() const { return caution_; }
    QPushButton* button() const { return button_; }
    QWidget* cautionRow() const { return cautionRow_; }
    /// How often the rows changed a widget (what a change that shows nothing must not add to).
    int applied() const { return applied_; }

private:
    void apply(const ViewState& view);

    AppSettings& settings_;
    RecordingState& recording_;
    Estimate estimate_;
    std::function<double()> delay_;
    QLabel* summary_;
    QWidget* cautionRow_;
    CautionText* caution_;
    QPushButton* button_;
    std::optional<ViewState> shown_;
    int applied_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
