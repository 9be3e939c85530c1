/*
 * Builds the split button and its menu once, then lets refresh bring both in line with the models:
 * at the end of construction, when the next category or the switcher changes, and when the
 * icon-only form flips. A pick in the lower rows only writes to the replay model; the tick and the
 * accessibility value are read back from there. The models are held by reference, so they must
 * outlive the button.
 */
#include "ui/editpoints/MarkButton.h"

#include <QActionGroup>
#include <QMenu>

#include "app/ReplayActionsModel.h"
#include "app/SwitchingState.h"
#include "control/OperatorActions.h"
#include "ui/editpoints/EditPointsGroup.h"
#include "ui/editpoints/model/EditPointsRules.h"
#include "ui/editpoints/model/MarkDot.h"
#include "ui/kit/ControlAccessibility.h"

namespace velmorant {

MarkButton::MarkButton(OperatorActions& actions, ReplayActionsModel& replay, SwitchingState& switching, bool iconOnly,
                       QWidget* parent)
    : QToolButton(parent), actions_(actions), replay_(replay), switching_(switching), iconOnly_(iconOnly) {
    setObjectName("Mark");
    setAccessibleName("Add Marker");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPopupMode(QToolButton::MenuButtonPopup);
    // Passes no category, so the choice is left to the operator action rather than read from the
    // model here.
    connect(this, &QToolButton::clicked, this, [this] { actions_.addMarker(std::nullopt); });

    menu_ = new QMenu(this);
    for (const MarkerCategory category : MarkerCategories::allCases) {
        QAction* add = menu_->addAction(MarkDot::image(QString::fromStdString(EditPointsRules::categoryDotHex(category))),
                                        QString::fromStdString(EditPointsRules::categoryTitle(category)));
        connect(add, &QAction::triggered, this, [this, category] { actions_.addMarker(category); });
        addActions_.push_back(add);
    }
    menu_->addSeparator();
    menu_->addSection("Next Marker");
    auto* next = new QActionGroup(menu_);
    next->setExclusive(true);
    for (const MarkerCategory category : MarkerCategories::allCases) {
        QAction* pick = menu_->addAction(MarkDot::image(QString::fromStdString(EditPointsRules::categoryDotHex(category))),
                                         QString::fromStdString(EditPointsRules::categoryTitle(category)));
        pick->setCheckable(true);
        next->addAction(pick);
        // `triggered` fires for a user's pick but not for `setChecked`, so the ticks that refresh
        // sets can't write back to the model.
        connect(pick, &QAction::triggered, this, [this, category] {
            // The binding writes only a change.
            if (replay_.nextMarkerCategory() != category) replay_.nextMarkerCategory.set(category);
        });
        nextActions_.push_back(pick);
    }
    setMenu(menu_);
    ControlAccessibility::of(this);

    connections_.push_back(replay_.nextMarkerCategory.connect([this](const auto&) { refresh(); }));
    connections_.push_back(switching_.switcher.connect([this](const auto&) { refresh(); }));
    refresh();
}

void MarkButton::setIconOnly(bool iconOnly) {
    if (iconOnly == iconOnly_) return;
    iconOnly_ = iconOnly;
    refresh();
}

void MarkButton::refresh() {
    setSymbolLabel(this, "Mark", "bookmark", iconOnly_, std::nullopt);
    setToolTip(QString::fromStdString(EditPointsRules::markHelp(switching_.switcherCanSwitch())));
    const MarkerCategory next = replay_.nextMarkerCategory();
    ControlAccessibility::of(this).setValue(EditPointsRules::markValue(next));
    // The rows were added in `allCases` order, so one index serves both; skipping or reordering
    // rows in the constructor would tick the wrong category.
    for (size_t i = 0; i < nextActions_.size(); ++i)
        nextActions_[i]->setChecked(MarkerCategories::allCases[i] == next);
}

}  // namespace velmorant
