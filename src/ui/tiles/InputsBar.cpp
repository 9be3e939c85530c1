/*
 * Keeps a row of tiles in step with the switcher's inputs. Model changes lead to refresh(), which
 * reads the model again, reuses the tile of each input id that is still there and lays the row out
 * anew, or to the add tile's modelChanged() for its menu. Apart from that, a timer that runs while
 * the bar is shown lets the tiles redraw through tick(). Tiles call back through the functions
 * built by actions() and tileModel(); renaming and settings open dialogs, whose handlers write to
 * the model or clear the bar's record of them.
 */
#include "ui/tiles/InputsBar.h"

#include <algorithm>
#include <cmath>

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/EnginePresence.h"
#include "app/MainScheduler.h"
#include "app/MediaModel.h"
#include "app/MediaState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/SwitcherMeters.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "app/WindowState.h"
#include "app/YouTubeImportJob.h"
#include "base/MainScheduler.h"
#include "capture/CaptureDeviceManager.h"
#include "control/OperatorActions.h"
#include "program/MediaInputOptions.h"
#include "program/SwitcherInputSetting.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsKeyChanges.h"
#include "ui/inputsetup/InputSettingsView.h"
#include "ui/inputsetup/InputSourceSection.h"
#include "ui/kit/AccessibilityHeading.h"
#include "ui/mixer/model/MixerBusReading.h"
#include "ui/tiles/AddInputMenu.h"
#include "ui/tiles/AddInputTile.h"
#include "ui/tiles/model/InputsBarRules.h"
#include "ui/tiles/model/InputTileSize.h"
#include "ui/tiles/YouTubeInputDownloadTile.h"

namespace velmorant {

namespace {

constexpr int barSpacing = 8, tileSpacing = 6;

}  // namespace

InputsBar::InputsBar(const InputsBarSources& sources, QWidget* parent) : QWidget(parent), sources_(sources) {
    setObjectName("InputsBar");
    setAccessibleName("Inputs");
    // Announced as a heading, behind the row at its top-left corner.
    auto* heading = new AccessibilityHeading("Inputs", this);
    heading->lower();

    auto* bar = new QHBoxLayout(this);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(barSpacing);
    // The tiles have a layout of their own, so refresh() can empty and refill it without touching
    // the stretch or the overlay bar.
    row_ = new QHBoxLayout;
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(tileSpacing);
    bar->addLayout(row_);
    bar->addStretch(1);
    // The overlay bar takes this place when it is built.
    overlayBar_ = new QWidget(this);
    overlayBar_->setObjectName("OverlayBar");
    overlayBar_->setFixedWidth(0);
    bar->addWidget(overlayBar_);

    add_ = new AddInputTile([this] { return addInputEntries(sources_); }, addInputPerformer(sources_), this);
    download_ = new YouTubeInputDownloadTile(
        {[this] {
             sources_.windows.youTubeInputPrefill.set(std::nullopt);
             sources_.windows.isYouTubeInputSheetPresented.set(true);
         },
         [this] { sources_.actions.clearYouTubeImport(); }},
        this);
    download_->hide();

    // A coarse timer may be off by about 5 %, which is uneven at display rate. The 16 ms below is
    // a starting value: showEvent() sets the interval from the screen before it starts the timer.
    refresh_.setTimerType(Qt::PreciseTimer);
    refresh_.setInterval(16);
    connect(&refresh_, &QTimer::timeout, this, [this] { tick(); });

    auto later = [this](const auto&) { refresh(); };
    connections_.add(sources_.switching.switcher.connect(later));
    connections_.add(sources_.recording.engine.connect(later));
    // The engines can arrive with a running switcher, whose pictures and meters the tiles show.
    connections_.add(sources_.engines.connectEnginesChanged([this] { refresh(); }));
    connections_.add(sources_.program.program.connect(later));
    connections_.add(sources_.media.youTubeImport.connect(later));
    connections_.add(sources_.replayModel.replayAngles.connect(later));
    connections_.add(sources_.mediaModel.soloInputs.connect(later));
    connections_.add(sources_.settings.recordedInputID.connect(later));
    connections_.add(sources_.settings.showInputMeters.connect(later));
    connections_.add(DefaultsKeyChanges::observe(*sources_.settings.defaults(), InputTileSizes::heightKey,
                                                 [this] { refresh(); }));
    // What the add tile's menu reads: an open menu follows each change.
    const auto menuReads = [this](const auto&) { add_->modelChanged(); };
    connections_.add(sources_.switching.switcher.connect(menuReads));
    connections_.add(sources_.settings.ndiDiscovery.connect(menuReads));
    connections_.add(sources_.media.youTubeImport.connect(menuReads));
    connections_.add(sources_.mediaModel.mediaDocument.connect(menuReads));
    if (sources_.deviceManager) connections_.add(sources_.deviceManager->connectDevicesChanged(menuReads));
    refresh();
}

// Defined here because destroying handOver_ needs the complete ScheduledWork. connections_ is
// declared last and so destroyed first, before the members its callbacks use.
InputsBar::~InputsBar() = default;

void InputsBar::setOverlayBar(QWidget* bar) {
    bar->setParent(this);
    // replaceWidget() hands back the old layout item, which the caller must delete. The old widget
    // is still a child of the bar, so it is deleted separately.
    delete layout()->replaceWidget(overlayBar_, bar);
    delete overlayBar_;
    overlayBar_ = bar;
    bar->show();
}

void InputsBar::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    refresh();
}

double InputsBar::tileHeight() const {
    return InputTileSizes::barHeight(InputTileSizes::readChosenHeight(*sources_.settings.defaults()), compact_);
}

QSize InputsBar::sizeHint() const { return {QWidget::sizeHint().width(), int(std::lround(height_))}; }

// Builds the callbacks around a copy of the input's id and not `input` itself, which belongs to a
// list that may have changed by the time one runs. Callbacks that don't suit the input stay unset:
// the primary and replay inputs get no onRemove, and the replay input no onRecordThis. refresh()
// renews the set for each input, so it follows the input's present state.
InputTileActions InputsBar::actions(const SwitcherInputState& input) {
    OperatorActions& commands = sources_.actions;
    WindowState& windows = sources_.windows;
    const Uuid id = input.id;
    InputTileActions a;
    a.onSolo = [&commands, id] { commands.toggleSolo(id); };
    a.onAudio = [&commands, id](const SwitcherAudioSetting& audio) { commands.setSwitcherAudio(id, audio); };
    a.onPreview = [&commands, id] { commands.switcherPreview(id); };
    a.onCut = [cut = sources_.cutTo, id] { cut(id); };
    a.onFade = [&commands, id] {
        // switcherAuto() takes no input, so this one has to be on preview first for the transition
        // to bring it in.
        commands.switcherPreview(id);
        commands.switcherAuto();
    };
    a.onRename = [this, id] {
        // Looked up afresh so the prompt starts from the present name; an input that has gone
        // opens nothing.
        if (auto current = sources_.switching.switcherInput(id)) startRename(*current);
    };
    a.onSettings = [this, id] { openSettings(id); };
    a.onSelectInputOne = [&windows] { windows.isDeviceSheetPresented.set(true); };
    const bool replay = InputTileRules::isReplayInput(input);
    if (id != SwitcherInputSetting::primaryID && !replay)
        a.onRemove = [&commands, id] { commands.removeSwitcherInput(id); };
    a.onRecordsForReplay = [&commands, id](bool on) { commands.setRecordsForReplay(id, on); };
    if (!replay)
        a.onRecordThis = [&commands, id](bool on) {
            commands.setRecordedInput(on ? std::optional<Uuid>(id) : std::nullopt);
        };
    return a;
}

bool InputsBar::showsAddTile(int64_t inputCount) { return inputCount <= AddInputTile::inputLimit - 1; }

std::vector<AddInputMenu::Entry> InputsBar::addInputEntries(const InputsBarSources& sources) {
    return AddInputMenu::derive(AddInputMenu::facts(sources.switcher, sources.settings, sources.ndiProvider.get(),
                                                    sources.switching, sources.mediaModel, sources.media));
}

std::function<void(const AddInputMenu::Choice&)> InputsBar::addInputPerformer(const InputsBarSources& sources) {
    // The choice is carried out later: it holds the model's parts, not `sources`.
    return [&actions = sources.actions, &settings = sources.settings, &ndi = sources.ndiProvider,
            &windows = sources.windows](const AddInputMenu::Choice& choice) {
        AddInputMenu::perform(actions, settings, ndi.get(), windows, choice);
    };
}

void InputsBar::fillAddInputMenu(QMenu& menu, const InputsBarSources& sources) {
    AddInputMenu::replace(menu, addInputEntries(sources), addInputPerformer(sources));
}

// A failed job that has no finished asset keeps its tile, which then shows the failure in place of
// progress.
bool InputsBar::showsDownloadTile(const std::optional<YouTubeImportJob>& job) {
    return job && job->asInput && !job->finishedAssetID;
}

// A tile gets these callbacks once, when it is made, unlike those of actions(). They refer to the
// model's parts and ask at each call, so a device manager set later is found, and lookForDevices
// does nothing while there is none.
InputTileModel InputsBar::tileModel() {
    SwitcherQueries& queries = sources_.switcher;
    OperatorActions& actions = sources_.actions;
    const std::unique_ptr<CaptureDeviceManager>& devices = sources_.deviceManager;
    InputTileModel model;
    model.mediaInputOptions = [&queries](const Uuid& id) { return queries.mediaInputOptions(id); };
    model.mediaInputLoops = [&queries](const Uuid& id) { return queries.mediaInputLoops(id); };
    model.setMediaInputLoops = [&actions](const Uuid& id, bool on) { actions.setMediaInputLoops(id, on); };
    model.setMediaInputAutoPlay = [&actions](const Uuid& id, bool on) { actions.setMediaInputAutoPlay(id, on); };
    model.lookForDevices = [&devices] {
        if (devices) devices->refresh();
    };
    model.meterReading = [&queries](const Uuid& id) { return queries.switcherInputReading(id, false, meterNow()); };
    model.defaults = sources_.settings.defaults().get();
    return model;
}

// Brings the bar in line with the model: first the height, then one tile per input, then the order
// of the row. With nothing changed, the same tiles get their values again and return to the same
// places.
void InputsBar::refresh() {
    const double height = tileHeight();
    if (height != height_) {
        height_ = height;
        setFixedHeight(int(std::lround(height)));
        updateGeometry();
    }

    // Tiles are kept per input id; only the inputs that came or went add or drop a tile.
    const std::vector<SwitcherInputState>& inputs = sources_.switching.switcher().inputs;
    std::map<Uuid, InputTile*> kept;
    for (const auto& input : inputs) {
        InputTile* tile = nullptr;
        if (auto found = tiles_.find(input.id); found != tiles_.end()) {
            tile = found->second;
            // Taking out each reused tile leaves tiles_ with just those whose input has gone. With
            // tiles A, B, C and inputs B, C, D, the tiles B and C move to `kept`, D is made, and A
            // is left to be dropped.
            tiles_.erase(found);
        } else {
            tile = new InputTile(tileModel(), this);
            tile->setObjectName("InputTile");
        }
        tile->setValues(InputsBarRules::values(sources_.tiles, input, height_));
        tile->setActions(actions(input));
        kept.emplace(input.id, tile);
    }
    // A tile may be gone from inside its own menu's action: it goes once that returns.
    for (auto& [id, tile] : tiles_) {
        tile->hide();
        tile->deleteLater();
    }
    tiles_ = std::move(kept);

    while (row_->count() > 0) delete row_->takeAt(0);
    // Emptying the row deleted its layout items, not the widgets, so the tiles are still there to
    // add. The order comes from the input list, as the map is sorted by id.
    for (const auto& input : inputs) row_->addWidget(tiles_.at(input.id));
    const auto& job = sources_.media.youTubeImport();
    const bool downloading = showsDownloadTile(job);
    if (downloading) {
        download_->setJob(*job);
        download_->setCompact(compact_);
        row_->addWidget(download_);
    }
    // Leaving the row does not hide a widget: it stays a child of the bar and would remain on
    // screen where it last stood.
    download_->setVisible(downloading);
    const bool adding = showsAddTile(sources_.switcher.switcherInputCount());
    if (adding) row_->addWidget(add_);
    add_->setVisible(adding);
    for (auto& [id, tile] : tiles_) tile->show();
}

bool InputsBar::tick() {
    bool drew = false;
    // tick() stands left of the || so that each tile gets its turn; the other way round, the first
    // tile that drew would keep the later ones from ticking.
    for (auto& [id, tile] : tiles_) drew = tile->tick() || drew;
    return drew;
}

std::vector<InputTile*> InputsBar::tiles() const {
    std::vector<InputTile*> ordered;
    for (const auto& input : sources_.switching.switcher().inputs)
        if (auto found = tiles_.find(input.id); found != tiles_.end()) ordered.push_back(found->second);
    return ordered;
}

InputTile* InputsBar::tile(const Uuid& id) const {
    auto found = tiles_.find(id);
    return found == tiles_.end() ? nullptr : found->second;
}

// isVisibleTo() tells whether the tile would show if the bar did, so the answer holds while the
// bar itself is hidden.
AddInputTile* InputsBar::addTile() const { return add_->isVisibleTo(this) ? add_ : nullptr; }
YouTubeInputDownloadTile* InputsBar::downloadTile() const { return download_->isVisibleTo(this) ? download_ : nullptr; }

void InputsBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const QScreen* current = screen();
    // A missing screen or a rate of 1 Hz or less counts as 60 Hz. The period is rounded to whole
    // milliseconds: 60 Hz gives 16.67, so 17, and 120 Hz gives 8.33, so 8. The clamp keeps a very
    // high rate from giving 0.
    const double rate = current && current->refreshRate() > 1 ? current->refreshRate() : 60.0;
    refresh_.setInterval(std::clamp(int(std::lround(1000.0 / rate)), 1, 1000));
    refresh_.start();
}

void InputsBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    refresh_.stop();
}

void InputsBar::startRename(const SwitcherInputState& input) {
    // The old prompt closes first because its finished handler sets renameField_ to null; run
    // later, it would wipe the new prompt's field.
    if (renamePrompt_) renamePrompt_->close();
    auto* prompt = new QDialog(window());
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    prompt->setWindowModality(Qt::WindowModal);
    prompt->setWindowTitle("Rename Input");
    auto* layout = new QVBoxLayout(prompt);
    auto* title = new QLabel("Rename Input", prompt);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    layout->addWidget(title);
    layout->addWidget(new QLabel("The name shows on the tile and in the log.", prompt));
    renameField_ = new QLineEdit(prompt);
    renameField_->setPlaceholderText("Name");
    renameField_->setText(QString::fromStdString(input.name));
    layout->addWidget(renameField_);
    auto* buttons = new QDialogButtonBox(prompt);
    QPushButton* rename = buttons->addButton("Rename", QDialogButtonBox::AcceptRole);
    rename->setDefault(true);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, prompt, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, prompt, &QDialog::reject);
    // The draft goes to the model as typed: trimming and refusing an empty name are the model's.
    connect(prompt, &QDialog::accepted, this, [this, id = input.id, field = renameField_] {
        // The field is captured by value, so this does not depend on whether the finished handler
        // has cleared renameField_ yet. Deletion on close is deferred, so the field still exists.
        sources_.actions.renameSwitcherInput(id, field->text().toStdString());
    });
    connect(prompt, &QDialog::finished, this, [this] { renameField_ = nullptr; });
    renamePrompt_ = prompt;
    prompt->open();
    renameField_->selectAll();
    renameField_->setFocus();
}

void InputsBar::openSettings(const Uuid& id) {
    // Closing the old sheet first lets its finished handler reset settingsFor_ before the new id
    // is stored below.
    if (settingsSheet_) settingsSheet_->close();
    // Input 1's device choice opens the picker once the sheet has gone.
    auto selectInputOne = [this] { handOver([this] { sources_.windows.isDeviceSheetPresented.set(true); }); };
    // The sheet may outlive the bar: its sections are made over the model's parts.
    MakeInputSourceSection makeSource = [&actions = sources_.actions, &switching = sources_.switching,
                                         &recording = sources_.recording, &queries = sources_.switcher,
                                         &windows = sources_.windows, &devices = sources_.deviceManager](
                                            const SwitcherInputSetting& setting, std::function<void()> dismiss,
                                            std::function<void(std::function<void()>)> handOver) {
        return new InputSourceSection(actions, switching, recording, queries, windows, *devices, setting,
                                      std::move(dismiss), std::move(handOver));
    };
    auto* sheet = new InputSettingsView(sources_.actions, sources_.switching, sources_.recording, sources_.switcher,
                                        sources_.settings, MixerBusReading::inputMeters(sources_.switcher),
                                        std::move(makeSource), id,
                                        InputSettingsView::Page::input, selectInputOne,
                                        [this](std::function<void()> work) { handOver(std::move(work)); }, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this] { settingsFor_.reset(); });
    settingsFor_ = id;
    settingsSheet_ = sheet;
    sheet->present();
}

void InputsBar::handOver(std::function<void()> work) {
    // The shared Qt scheduler stands in when the model has none set. The wait is passed in
    // seconds: 350 / 1000.0 is 0.35.
    MainScheduler& scheduler = sources_.scheduler ? *sources_.scheduler : QtMainScheduler::shared();
    handOver_ = scheduler.after(selectInputOneDelayMs / 1000.0, std::move(work));
}

}  // namespace velmorant
