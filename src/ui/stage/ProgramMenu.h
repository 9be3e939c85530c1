#pragma once
// The first group of the Program monitor's context menu: the ways out of a building delay (Play
// Holding Media, Start Now…), the "Program Source" submenu and the "Transition" submenu. Built
// afresh from the model each time the menu opens; every action goes through the model.
#include <functional>
#include <string>
#include <vector>

#include "program/ProgramSource.h"
#include "program/TransitionStyle.h"

class QMenu;

namespace velmorant {

class AppState;

namespace ProgramMenuItems {

/// Adds the items to `menu`. Start Now… asks first: it hands the question to `confirmStartNow`,
/// which starts nothing itself.
void addTo(QMenu& menu, AppState& state, std::function<void(const std::string& message)> confirmStartNow);
/// The help of a source entry: on Program, why it cannot be chosen, or "Put … on Program.".
std::string help(const AppState& state, ProgramSource source);
/// The rows of the Transition submenu: the presets, then the current style when it is none.
std::vector<TransitionStyle> transitionRows(const TransitionStyle& current);

}  // namespace ProgramMenuItems

}  // namespace velmorant
