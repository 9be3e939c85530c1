#pragma once
// The command strip's clip points group (In, Out, Save Clip with the clip's length and the clip
// exports under way, Clear) and its marker button (a click marks with the next category; its
// menu marks with any category or picks the next one); the menu's category dots are MarkDot's.
#include <optional>
#include <string>
#include <vector>

#include <QMenu>
#include <QToolButton>
#include <QWidget>

#include "base/Connection.h"
#include "replay/ReplayMarker.h"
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

class MarkButton final : public QToolButton {
public:
    MarkButton(AppState& state, bool iconOnly, QWidget* parent = nullptr);
    void setIconOnly(bool iconOnly);
    /// The menu's category items, then the "Next Marker" rows.
    const std::vector<QAction*>& categoryActions() const { return addActions_; }
    const std::vector<QAction*>& nextMarkerActions() const { return nextActions_; }

private:
    void refresh();

    AppState& state_;
    bool iconOnly_;
    QMenu* menu_;
    std::vector<QAction*> addActions_, nextActions_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
