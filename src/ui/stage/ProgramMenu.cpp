#include "ui/stage/ProgramMenu.h"

#include <algorithm>

#include <QActionGroup>
#include <QMenu>

#include "app/MediaQueries.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "control/DeckCue.h"
#include "control/DeckProgramWatcher.h"
#include "control/OperatorActions.h"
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

std::string ProgramMenuItems::help(const ProgramState& program, const ProgramStatusQueries& status,
                                   ProgramSource source) {
    const std::string name = ProgramMonitorRules::sourceName(source);
    if (program.program().source == source) return name + " is on Program.";
    if (auto reason = status.programSourceUnavailableReason(source)) return *reason;
    return "Put " + name + " on Program.";
}

std::vector<TransitionStyle> ProgramMenuItems::transitionRows(const TransitionStyle& current) {
    const auto presets = transitionPresets();
    std::vector<TransitionStyle> rows(presets.begin(), presets.end());
    if (std::find(rows.begin(), rows.end(), current) == rows.end()) rows.push_back(current);
    return rows;
}

void ProgramMenuItems::addTo(QMenu& menu, OperatorActions& actions, const ProgramStatusQueries& status,
                             MediaQueries& media, const ProgramState& program, AppSettings& settings,
                             SourceSwitch switchSource,
                             std::function<void(const std::string& message)> confirmStartNow) {
    menu.setToolTipsVisible(true);
    const ProgramSource onProgram = program.program().source;
    const DelayFigures figures = status.delayFigures();
    if (const auto build = figures.delayBuild(); program.isDelayBuilding(settings) && build) {
        if (onProgram != ProgramSource::media) {
            const bool has = media.hasHoldingMedia();
            QAction* play = menu.addAction("Play Holding Media", [&actions] { actions.playHoldingMedia(); });
            play->setObjectName("playHoldingMedia");
            play->setEnabled(has);
            play->setToolTip(q(ProgramBuildingSlate::playHoldingMediaHelp(has)));
        }
        const auto reason = figures.startNowUnavailableReason(*build);
        QAction* startNow = menu.addAction("Start Now\u2026", [&status, &media, &program, &settings, confirmStartNow] {
            // The build is read again: it may have ended while the menu was open.
            const auto current = status.delayFigures().delayBuild();
            if (!current || !confirmStartNow) return;
            confirmStartNow(ProgramBuildingSlate::startNowMessage(
                ProgramBuildInputs::from(status, media, program, settings), *current));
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
    const DeckValues deck = status.deckValues();
    for (const ProgramSource source : sourcesInOrder) {
        const auto unavailable = status.programSourceUnavailableReason(source);
        if (source == ProgramSource::editedDelay) {
            if (const auto cueTitle = delayCueMenuTitle(deck)) {
                QAction* cue = sources->addAction(q(*cueTitle), [switchSource] {
                    if (DeckCue::shared().delayCued())
                        DeckCue::shared().delayCued.set(false);
                    else if (switchSource)
                        switchSource(ProgramSource::editedDelay);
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
        toggle->setToolTip(q(help(program, status, source)));
        QObject::connect(toggle, &QAction::toggled, toggle, [switchSource, source](bool on) {
            // Switching an entry off does nothing: Program always has a source.
            if (on && switchSource) switchSource(source);
        });
    }

    QMenu* transitions = menu.addMenu("Transition");
    transitions->setObjectName("transition");
    auto* group = new QActionGroup(transitions);
    group->setExclusive(true);
    const TransitionStyle chosen = settings.programTransition();
    for (const TransitionStyle& style : transitionRows(chosen)) {
        QAction* row = transitions->addAction(q(title(style)));
        row->setCheckable(true);
        row->setChecked(style == chosen);
        group->addAction(row);
        QObject::connect(row, &QAction::triggered, row, [&settings, style] { settings.programTransition.set(style); });
    }
}

}  // namespace velmorant
