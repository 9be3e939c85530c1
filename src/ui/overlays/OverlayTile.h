#pragma once
// One overlay slot under Program: a tile that shows what the slot holds and whether it is on,
// puts it on or takes it off with a click, and offers the slot's menu on a right-click (a Media
// still or video, a new or edited title, fading, clearing). Every effect goes through the model.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QColor>

#include "base/Connection.h"
#include "base/WholeModelFor.h"

class QMenu;

namespace velmorant {

class AppSettings;
class EngineModelCalls;
class MediaModel;
class OperatorActions;
class SwitcherQueries;
struct OutputsState;
struct ProgramState;
struct StreamingState;

/// What a tile reads and acts through: the overlay commands, the slots' settings and names, the
/// overlays on and Program, whether Program is on air (and the stream and outputs that change
/// it), the media library (the assets a slot may show) and the settings' overlays.
struct OverlayTileSources {
    OperatorActions& actions;
    const SwitcherQueries& switcher;
    const EngineModelCalls& engine;
    ProgramState& program;
    StreamingState& streaming;
    OutputsState& outputs;
    MediaModel& mediaModel;
    AppSettings& settings;

    template <class Model>
    static OverlayTileSources of(Model& model) {
        return {model, model, model, model, model, model, model.mediaModel, model.settings()};
    }
};

/// What a tile shows, derived from the model.
struct OverlayTileLook {
    int number = 1;
    /// The slot's name; none while it is empty.
    std::optional<std::string> name;
    bool hasContent = false;
    bool isTitle = false;
    bool isOn = false;
    bool onAir = false;
    std::string symbol;
    std::string help;
    std::string accessibleName;
    std::string accessibleValue;
    /// "ON AIR", "ON" or none.
    std::optional<std::string> badge;
    bool operator==(const OverlayTileLook&) const = default;

    static OverlayTileLook derive(const OverlayTileSources& sources, int number);
    /// The same over a model that is all of the sources' parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, OverlayTileSources>
    static OverlayTileLook derive(Model& model, int number) {
        return derive(OverlayTileSources::of(model), number);
    }
    /// The tile's help text for `name`.
    static std::string helpText(int number, const std::optional<std::string>& name, bool isOn);
};

class OverlayTile final : public QAbstractButton {
public:
    /// `onEditTitle` opens the title editor for this slot.
    OverlayTile(const OverlayTileSources& sources, int number, std::function<void()> onEditTitle,
                QWidget* parent = nullptr);
    template <class Model>
        requires WholeModelFor<Model, OverlayTileSources>
    OverlayTile(Model& model, int number, std::function<void()> onEditTitle, QWidget* parent = nullptr)
        : OverlayTile(OverlayTileSources::of(model), number, std::move(onEditTitle), parent) {}

    void setCompact(bool compact);
    bool compact() const { return compact_; }
    int number() const { return number_; }
    const OverlayTileLook& look() const { return look_; }
    /// The name as drawn: elided to one line (compact) or two.
    QStringList shownNameLines() const;
    /// The slot's menu, built afresh from the model.
    std::unique_ptr<QMenu> makeMenu();
    /// The menu while it is open (from a right-click).
    QMenu* openMenu() const { return openMenu_; }
    /// Reads the model again.
    void refresh();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QColor fillColor() const;
    QColor borderColor() const;
    QColor inkColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void toggle();

    const OverlayTileSources sources_;
    int number_;
    std::function<void()> onEditTitle_;
    bool compact_ = false;
    OverlayTileLook look_;
    QMenu* openMenu_ = nullptr;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
