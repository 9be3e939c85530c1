#pragma once
// The first group of the Program monitor's context menu: the ways out of a building delay (Play
// Holding Media, Start Now…), the "Program Source" submenu and the "Transition" submenu. Built
// afresh from the Program status, the media library's answers, the Program state and the settings
// each time the menu opens; every action goes through the operator actions, and a source chosen
// goes through the operator's switch of Program that the caller hands in.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppStateKeyboard.h"
#include "program/ProgramSource.h"
#include "program/TransitionStyle.h"

class QMenu;

namespace velmorant {

class AppSettings;
class MediaQueries;
class OperatorActions;
class ProgramStatusQueries;
struct ProgramState;

namespace ProgramMenuItems {

/// The operator's switch of Program (choosing the delay while it builds cues it instead).
using SourceSwitch = std::function<void(ProgramSource source)>;

/// Adds the items to `menu`. A source entry goes through `switchSource`. Start Now… asks first:
/// it hands the question to `confirmStartNow`, which starts nothing itself.
void addTo(QMenu& menu, OperatorActions& actions, const ProgramStatusQueries& status, MediaQueries& media,
           const ProgramState& program, AppSettings& settings, SourceSwitch switchSource,
           std::function<void(const std::string& message)> confirmStartNow);
/// The same over a model that is all of those parts (the application's), a source going through
/// the model's operator switch of Program: for the callers that hold the model (the snapshot
/// harness, the tests).
template <class Model>
void addTo(QMenu& menu, Model& model, std::function<void(const std::string& message)> confirmStartNow) {
    addTo(menu, model, model, model, model, model.settings(),
          [&model](ProgramSource source) { setProgramSourceManually(model, source); }, std::move(confirmStartNow));
}
/// The help of a source entry: on Program, why it cannot be chosen, or "Put … on Program.".
std::string help(const ProgramState& program, const ProgramStatusQueries& status, ProgramSource source);
/// The rows of the Transition submenu: the presets, then the current style when it is none.
std::vector<TransitionStyle> transitionRows(const TransitionStyle& current);

}  // namespace ProgramMenuItems

}  // namespace velmorant
