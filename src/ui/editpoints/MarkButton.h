#pragma once
// The command strip's marker button: a click marks with the next category; its menu marks with
// any category or picks the next one. The menu's category dots are MarkDot's.
#include <vector>

#include <QToolButton>

#include "base/Connection.h"

class QAction;
class QMenu;

namespace velmorant {

class OperatorActions;
class ReplayActionsModel;
struct SwitchingState;

class MarkButton final : public QToolButton {
public:
    /// `actions` marks; `replay` holds the next category; `switching` says whether there is
    /// anything to switch, which the help mentions.
    MarkButton(OperatorActions& actions, ReplayActionsModel& replay, SwitchingState& switching, bool iconOnly,
               QWidget* parent = nullptr);
    void setIconOnly(bool iconOnly);
    /// The menu's category items, then the "Next Marker" rows.
    const std::vector<QAction*>& categoryActions() const { return addActions_; }
    const std::vector<QAction*>& nextMarkerActions() const { return nextActions_; }

private:
    void refresh();

    OperatorActions& actions_;
    ReplayActionsModel& replay_;
    SwitchingState& switching_;
    bool iconOnly_;
    QMenu* menu_;
    std::vector<QAction*> addActions_, nextActions_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
