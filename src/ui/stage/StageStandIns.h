#pragma once
// Stand-ins for the stage's pieces that are built later, each under the name and constructor of
// its real view: the Program state banner (a quiet label), the bars over the stage and the
// deck's program watcher.
#include <optional>

#include <QLabel>
#include <QWidget>

#include "base/Json.h"
#include "program/SwitcherState.h"

class QPainter;

namespace velmorant {

class AppState;

/// A quiet named panel.
/// The dim rounded panel drawn in place of a view that is not built yet.
void paintStandInPanel(QWidget& widget, QPainter& painter);

class StagePanel : public QWidget {
public:
    StagePanel(const char* name, QWidget* parent);
    QSize sizeHint() const override { return {96, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

/// The Program state banner beside the Program monitor's title: a quiet label until it is built.
/// `heldSince` is when the current operator hold began, `bypassSince` when Program began
/// bypassing the delay.
class ProgramStateBanner final : public QLabel {
public:
    ProgramStateBanner(bool compact, std::optional<Date> heldSince, std::optional<Date> bypassSince,
                       QWidget* parent = nullptr);
    void setHeldSince(std::optional<Date> since) { heldSince_ = since; }
    void setBypassSince(std::optional<Date> since) { bypassSince_ = since; }
    std::optional<Date> heldSince() const { return heldSince_; }
    std::optional<Date> bypassSince() const { return bypassSince_; }

private:
    std::optional<Date> heldSince_, bypassSince_;
};

namespace DeckProgramWatcher {
/// Starts the deck's program watcher once per process; later calls return at once. The watcher
/// comes with the operator controls: until then starting it records only that it was asked.
void start(AppState& state);
/// The watcher was asked to start.
bool started();
}  // namespace DeckProgramWatcher


}  // namespace velmorant
