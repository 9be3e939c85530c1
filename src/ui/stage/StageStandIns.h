#pragma once
// Stand-ins for the stage's pieces that are built later, each under the name and constructor of
// its real view (the bars over the stage and the deck's program watcher), and the place of the
// Program state banner, which is built above the stage and registered with it.
#include <functional>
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

/// The Program state banner beside the Program monitor's title, as the monitor sees it: it hands
/// the banner the compact flag and when the hold and the bypass now shown began. The banner
/// itself lives above the stage; the application registers its maker (`setProgramBannerMaker`),
/// and without one the monitor shows an empty stand-in.
class ProgramBannerView : public QWidget {
public:
    ProgramBannerView(std::optional<Date> heldSince, std::optional<Date> bypassSince, QWidget* parent = nullptr)
        : QWidget(parent), heldSince_(heldSince), bypassSince_(bypassSince) {}
    void setHeldSince(std::optional<Date> since);
    void setBypassSince(std::optional<Date> since);
    std::optional<Date> heldSince() const { return heldSince_; }
    std::optional<Date> bypassSince() const { return bypassSince_; }
    virtual void setCompact(bool) {}

protected:
    /// One of the two dates changed.
    virtual void datesChanged() {}

private:
    std::optional<Date> heldSince_, bypassSince_;
};

using ProgramBannerMaker = std::function<ProgramBannerView*(AppState& state, bool compact, std::optional<Date> heldSince,
                                                            std::optional<Date> bypassSince)>;
/// Sets the maker of every Program monitor's banner made afterwards (none: the stand-in).
void setProgramBannerMaker(ProgramBannerMaker maker);
/// The registered banner, else the stand-in.
ProgramBannerView* makeProgramBanner(AppState& state, bool compact, std::optional<Date> heldSince,
                                     std::optional<Date> bypassSince);

namespace DeckProgramWatcherStandIn {
/// Starts the deck's program watcher once per process; later calls return at once. The watcher
/// comes with the operator controls: until then starting it records only that it was asked.
void start(AppState& state);
/// The watcher was asked to start.
bool started();
}  // namespace DeckProgramWatcherStandIn


}  // namespace velmorant
