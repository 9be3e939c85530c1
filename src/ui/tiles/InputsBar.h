#pragma once
// The strip of input tiles below the stage: one tile per switcher input in the switcher's
// order, the tile of a YouTube link becoming an input while it downloads, the add tile while
// the switcher has room, and the overlay bar at the right end. The bar works out each tile's
// values and callbacks from the model, keeps each tile (and its picture surface) for as long as
// its input exists, drives all tiles' pictures from one refresh timer, and owns the rename
// prompt and the settings sheet the tiles open.
//
// Its height is "deck.inputs.height" (automatic when 0 or less); every writer of that key goes
// through the defaults store, whose change notification resizes the bar at once.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "base/WholeModelFor.h"
#include "ui/tiles/AddInputMenu.h"
#include "ui/tiles/InputTile.h"
#include "ui/tiles/model/InputsBarRules.h"

class QHBoxLayout;
class QLineEdit;
class QMenu;

namespace velmorant {

class AddInputTile;
class AppSettings;
class CaptureDeviceManager;
class EnginePresence;
class MainScheduler;
class MediaModel;
class NDICaptureProvider;
class OperatorActions;
class ProgramStatusQueries;
class ReplayActionsModel;
class ScheduledWork;
class SwitcherQueries;
class YouTubeInputDownloadTile;
struct MediaState;
struct ProgramState;
struct RecordingState;
struct SwitcherInputState;
struct SwitchingState;
struct WindowState;
struct YouTubeImportJob;

/// What the bar, its tiles, its add menu and the settings sheet it opens read and drive: the
/// actions, the switcher's queries and meters, whether Live is on air, the states whose changes
/// redraw the tiles, the sheets' flags, the engines' coming and going, the replay angles, the
/// solo inputs, the settings, input 1's own picture, and the model's fields that may be absent
/// or set later (the device manager, the NDI provider, the scheduler), read at each use, and the
/// model's cut to one input, which no interface carries.
struct InputsBarSources {
    OperatorActions& actions;
    SwitcherQueries& switcher;
    const ProgramStatusQueries& status;
    SwitchingState& switching;
    RecordingState& recording;
    ProgramState& program;
    MediaState& media;
    WindowState& windows;
    EnginePresence& engines;
    ReplayActionsModel& replayModel;
    MediaModel& mediaModel;
    AppSettings& settings;
    const std::unique_ptr<CaptureDeviceManager>& deviceManager;
    const std::shared_ptr<NDICaptureProvider>& ndiProvider;
    MainScheduler* const& scheduler;
    std::function<void(const Uuid& id)> cutTo;
    /// What each tile's values are read from.
    InputsBarRules::TileReads tiles;

    template <class Model>
    static InputsBarSources of(Model& model) {
        return {model,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model,
                model.replayModel,
                model.mediaModel,
                model.settings(),
                model.deviceManager,
                model.ndiProvider,
                model.scheduler,
                [&model](const Uuid& id) { model.switcherCut(id); },
                InputsBarRules::TileReads::of(model)};
    }
};

class InputsBar : public QWidget {
public:
    explicit InputsBar(const InputsBarSources& sources, QWidget* parent = nullptr);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, InputsBarSources>
    explicit InputsBar(Model& model, QWidget* parent = nullptr) : InputsBar(InputsBarSources::of(model), parent) {}
    ~InputsBar() override;

    /// The deck's compact layout (an automatic height of 58 instead of 72).
    void setCompact(bool compact);
    /// The bar's height now.
    double tileHeight() const;
    /// Reads the model and the stored height again and updates the tiles in place.
    void refresh();

    /// The callbacks of a tile of `input`: model actions, and this bar's prompt and sheet.
    InputTileActions actions(const SwitcherInputState& input);
    /// The add tile shows below the input limit (the replay input not counted).
    static bool showsAddTile(int64_t inputCount);
    /// Replaces `menu`'s contents with the add tile's menu for the model as it is now; its
    /// choices are carried out on the model (whose parts must outlive the menu, not `sources`).
    static void fillAddInputMenu(QMenu& menu, const InputsBarSources& sources);
    /// The add tile's menu for the model as it is now, and what carries out its choices.
    static std::vector<AddInputMenu::Entry> addInputEntries(const InputsBarSources& sources);
    static std::function<void(const AddInputMenu::Choice&)> addInputPerformer(const InputsBarSources& sources);
    template <class Model>
        requires WholeModelFor<Model, InputsBarSources>
    static std::vector<AddInputMenu::Entry> addInputEntries(Model& model) {
        return addInputEntries(InputsBarSources::of(model));
    }
    template <class Model>
        requires WholeModelFor<Model, InputsBarSources>
    static std::function<void(const AddInputMenu::Choice&)> addInputPerformer(Model& model) {
        return addInputPerformer(InputsBarSources::of(model));
    }
    template <class Model>
        requires WholeModelFor<Model, InputsBarSources>
    static void fillAddInputMenu(QMenu& menu, Model& model) {
        fillAddInputMenu(menu, InputsBarSources::of(model));
    }
    /// The download tile shows for a job that adds an input and has not finished.
    static bool showsDownloadTile(const std::optional<YouTubeImportJob>& job);

    /// One display refresh for every tile; true when any tile drew.
    bool tick();
    bool isRefreshing() const { return refresh_.isActive(); }

    std::vector<InputTile*> tiles() const;
    InputTile* tile(const Uuid& id) const;
    AddInputTile* addTile() const;
    YouTubeInputDownloadTile* downloadTile() const;
    /// The overlay bar's place at the right end.
    QWidget* overlayBar() const { return overlayBar_; }
    /// Puts `bar` (owned from now on) in the overlay bar's place, replacing what stood there.
    void setOverlayBar(QWidget* bar);

    /// The rename prompt while it is up, and its field.
    QDialog* renamePrompt() const { return renamePrompt_; }
    QLineEdit* renameField() const { return renameField_; }
    /// The settings sheet while it is up, and the input it is for.
    QDialog* settingsSheet() const { return settingsSheet_; }
    std::optional<Uuid> settingsFor() const { return settingsFor_; }
    /// How long the settings sheet's hand-overs (input 1's device, the SRT source) wait before the
    /// next sheet comes up, so the settings sheet is gone first.
    static constexpr int selectInputOneDelayMs = 350;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startRename(const SwitcherInputState& input);
    void openSettings(const Uuid& id);
    /// Runs `work` on the model's scheduler after the hand-over wait; a newer hand-over replaces it.
    void handOver(std::function<void()> work);
    InputTileModel tileModel();

    InputsBarSources sources_;
    bool compact_ = false;
    double height_ = 0;
    QHBoxLayout* row_;
    std::map<Uuid, InputTile*> tiles_;
    YouTubeInputDownloadTile* download_ = nullptr;
    AddInputTile* add_;
    QWidget* overlayBar_;
    QTimer refresh_;
    QPointer<QDialog> renamePrompt_, settingsSheet_;
    QLineEdit* renameField_ = nullptr;
    std::optional<Uuid> settingsFor_;
    std::unique_ptr<ScheduledWork> handOver_;
    ConnectionBag connections_;
};

}  // namespace velmorant
