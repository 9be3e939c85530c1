#pragma once
// The command strip's clip points group: In, Out, Save Clip with the clip's length and the clip
// exports under way, and Clear.
#include <optional>
#include <string>
#include <vector>

#include <QToolButton>
#include <QWidget>

#include "base/Connection.h"
#include "ui/editpoints/PointControls.h"
#include "ui/deck/model/StripStep.h"

namespace velmorant {

class FootageQueries;
class OperatorActions;
class ReplayActionsModel;
struct RecordingState;

class ClipPointsGroup final : public QWidget {
public:
    /// `actions` sets and clears the points and saves; `replay` holds the points and the
    /// exports; the length and whether there is anything to save are of `footage`, which
    /// changes with `recording` and the open archive.
    ClipPointsGroup(OperatorActions& actions, ReplayActionsModel& replay, RecordingState& recording,
                    const FootageQueries& footage, StripStep step, QWidget* parent = nullptr);
    void setStep(StripStep step);

    PointButton* inButton() const { return in_; }
    PointButton* outButton() const { return out_; }
    StableLabelButton* saveButton() const { return save_; }
    QToolButton* clearButton() const { return clear_; }
    ExportsBadgeView* exportsBadge() const { return badge_; }

private:
    void refresh();

    /// What the controls show, from the model values they read.
    struct Shown {
        std::optional<double> seconds;
        std::optional<int64_t> in, out;
        int64_t exports;
        bool hasRecording;
        StripStep step;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> shown_;

    OperatorActions& actions_;
    ReplayActionsModel& replay_;
    const FootageQueries& footage_;
    StripStep step_;
    PointButton* in_;
    PointButton* out_;
    StableLabelButton* save_;
    QToolButton* clear_;
    ExportsBadgeView* badge_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
