#include "ui/stage/ProgramMenu.h"

#include <algorithm>

#include <QActionGroup>
#include <QMenu>

#include "app/AppState.h"
#include "app/AppStateKeyboard.h"
#include "control/DeckCue.h"
#include "format/UIFormat.h"
#include "program/TransitionPresets.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/DisplayTitles.h"
#include "ui/stage/model/ProgramMonitorRules.h"
#include "ui/stage/model/ProgramStageRules.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

constexpr ProgramSource sourcesInOrder[] = {ProgramSource::editedDelay, ProgramSource::live, ProgramSource::replay,
                                            ProgramSource::media};

}  // namespace

std::string ProgramMenuItems::help(const AppState& state, ProgramSource source) {
    const std::string name = ProgramMonitorRules::sourceName(source);
    if (state.program().source == source) return name + " is on Program.";
    if (auto reason = state.programSourceUnavailableReason(source)) return *reason;
    return "Put " + name + " on Program.";
}

std::vector<TransitionStyle> ProgramMenuItems::transitionRows(const TransitionStyle& current) {
    const auto presets = transitionPresets();
    std::vector<TransitionStyle> rows(presets.begin(), presets.end());
    if (std::find(rows.begin(), rows.end(), current) == rows.end()) rows.push_back(current);
    return rows;
}

void ProgramMenuItems::addTo(QMenu& menu, AppState& state,
                             std::function<void(const std::string& message)> confirmStartNow) {
    menu.setToolTipsVisible(true);
    const ProgramSource onProgram = state.program().source;
    const DelayFigures figures = state.delayFigures();
    if (const auto build = figures.delayBuild(); state.isDelayBuilding() && build) {
        if (onProgram != ProgramSource::media) {
            const bool has = state.hasHoldingMedia();
            QAction* play = menu.addAction("Play Holding Media", [&state] { state.playHoldingMedia(); });
            play->setObjectName("playHoldingMedia");
            play->setEnabled(has);
            play->setToolTip(q(ProgramBuildingSlate::playHoldingMediaHelp(has)));
        }
        const auto reason = figures.startNowUnavailableReason(*build);
        QAction* startNow = menu.addAction("Start Now\u2026", [&state, confirmStartNow] {
            // The build is read again: it may have ended while the menu was open.
            const auto current = state.delayFigures().delayBuild();
            if (!current || !confirmStartNow) return;
            confirmStartNow(ProgramBuildingSlate::startNowMessage(ProgramBuildInputs::from(state), *current));
        });
        startNow->setObjectName("startNow");
        startNow->setEnabled(!reason);
        startNow->setToolTip(q(reason ? "Start Now. " + *reason
                                      : "Start Now. Starts Program now, " +
                                            UIFormat::delay(figures.startNowDelaySeconds(*build)) +
                                            " behind the live input."));
        menu.addSeparator();
    }

    QMenu* sources = menu.addMenu("Program Source");
    sources->setObjectName("programSource");
    sources->setToolTipsVisible(true);
    const DeckValues deck = state.deckValues();
    for (const ProgramSource source : sourcesInOrder) {
        const auto unavailable = state.programSourceUnavailableReason(source);
        if (source == ProgramSource::editedDelay) {
            if (const auto cueTitle = delayCueMenuTitle(deck)) {
                QAction* cue = sources->addAction(q(*cueTitle), [&state] {
                    if (DeckCue::shared().delayCued())
                        DeckCue::shared().delayCued.set(false);
                    else
                        setProgramSourceManually(state, ProgramSource::editedDelay);
                });
                cue->setEnabled(!unavailable);
                cue->setToolTip(q(delayCueMenuHelp(deck)));
                continue;
            }
        }
        const bool current = source == onProgram;
        QAction* toggle = sources->addAction(ProgramMonitorRules::sourceName(source));
        toggle->setCheckable(true);
        toggle->setChecked(current);
        toggle->setEnabled(!current && !unavailable);
        toggle->setToolTip(q(help(state, source)));
        QObject::connect(toggle, &QAction::toggled, toggle, [&state, source](bool on) {
            // Switching an entry off does nothing: Program always has a source.
            if (on) setProgramSourceManually(state, source);
        });
    }

    QMenu* transitions = menu.addMenu("Transition");
    transitions->setObjectName("transition");
    auto* group = new QActionGroup(transitions);
    group->setExclusive(true);
    const TransitionStyle chosen = state.settings().programTransition();
    for (const TransitionStyle& style : transitionRows(chosen)) {
        QAction* row = transitions->addAction(q(title(style)));
        row->setCheckable(true);
        row->setChecked(style == chosen);
        group->addAction(row);
        QObject::connect(row, &QAction::triggered, row, [&state, style] { state.settings().programTransition.set(style); });
    }
}

}  // namespace velmorant
