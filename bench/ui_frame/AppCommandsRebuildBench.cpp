// The menu bar's rebuild after one model value changed: every menu derived from the model and
// applied to its actions, beside a bare loop that sets the same properties on the same QActions
// (what any rebuild must at least cost). Both flip operator mode each iteration.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>

#include "AppTestSupport.h"
#include "ui/menus/AppCommands.h"

namespace velmorant {
namespace {

struct Bench {
    int argc = 1;
    char name[6] = "bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<AppState> model;
    QMenuBar* bar = nullptr;
    std::unique_ptr<AppCommands> commands;

    Bench() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
        model = test::makeState();
        bar = new QMenuBar;
        commands = std::make_unique<AppCommands>(*model, AppCommands::Environment{});
        commands->install(bar);
    }
    ~Bench() {
        commands.reset();
        delete bar;
        model.reset();
    }
};

void BM_AppCommands_Rebuild(benchmark::State& state) {
    Bench bench;
    bool on = false;
    for (auto _ : state) {
        on = !on;
        bench.model->settings().operatorMode.set(on);
        bench.commands->rebuild();
    }
    state.counters["actions"] = double(bench.commands->adapter().actions().size());
}

void BM_AppCommands_BareActionLoop(benchmark::State& state) {
    Bench bench;
    struct Shown {
        QAction* action;
        QString text, tip;
        bool enabled, checked;
    };
    std::vector<Shown> shown;
    for (QAction* action : bench.commands->adapter().actions())
        shown.push_back({action, action->text(), action->toolTip(), action->isEnabled(), action->isChecked()});
    QAction* mode = bench.commands->adapter().action("program.operatorMode");
    bool on = false;
    for (auto _ : state) {
        on = !on;
        bench.model->settings().operatorMode.set(on);
        for (const Shown& s : shown) {
            s.action->setText(s.text);
            s.action->setToolTip(s.tip);
            s.action->setEnabled(s.enabled);
            if (s.action == mode) s.action->setChecked(on);
            else if (s.action->isCheckable()) s.action->setChecked(s.checked);
        }
    }
    state.counters["actions"] = double(shown.size());
}

BENCHMARK(BM_AppCommands_Rebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AppCommands_BareActionLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
