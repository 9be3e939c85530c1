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

class AppState;

class ClipPointsGroup final : public QWidget {
public:
    ClipPointsGroup(AppState& state, StripStep step, QWidget* parent = nullptr);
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

    AppState& state_;
    StripStep step_;
    PointButton* in_;
    PointButton* out_;
    StableLabelButton* save_;
    QToolButton* clear_;
    ExportsBadgeView* badge_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
