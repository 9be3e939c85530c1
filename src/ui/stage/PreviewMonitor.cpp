/*
 * Drives the stage's Preview monitor from the model. inputsFrom() gathers the model's values into
 * one flat struct, PreviewMonitorRules::derive() turns that into a ViewState, and apply() writes
 * it to the frame, its header controls, the video surface and the overlay. The model signals
 * connected in the constructor lead to modelChanged(), which derives again and applies only a view
 * that differs. The header and overlay controls are built once, before the first apply(), and from
 * then on are found by object name and shown or hidden. One ScrubHold serves the media time in the
 * header and the scrub bar in the overlay, and it is cleared when the cued item changes. A change
 * of deck focus is also spoken, once the monitor has appeared.
 */
#include "ui/switching/StagePieces.h"
#include "ui/stage/PreviewMonitor.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/Clocks.h"
#include "app/DeckSectionState.h"
#include "app/DelayEditsModel.h"
#include "app/EngineModelCalls.h"
#include "app/MediaModel.h"
#include "app/MediaState.h"
#include "app/OutputsState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayState.h"
#include "app/StreamingState.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "app/WindowState.h"
#include "control/DeckSpeech.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/TallyBadge.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/ModelMonitorOutputChooser.h"
#include "ui/stage/LivePiP.h"
#include "ui/stage/MediaCueBars.h"
#include "ui/stage/PreviewControls.h"
#include "ui/stage/ScrubHold.h"
#include "ui/stage/VideoSurfaceHost.h"

namespace velmorant {

PreviewMonitor::Inputs PreviewMonitor::inputsFrom(const PreviewMonitorSources& sources, const Extras& extras) {
    Inputs in;
    // The model's values, unless a test set its own through the extras.
    const MediaPlayerStatus& preview = sources.media.mediaPreview();
    in.mediaPreviewCue = extras.mediaPreviewCue ? extras.mediaPreviewCue : sources.media.mediaPreviewCue();
    in.programDelayEnabled = sources.settings.programDelayEnabled();
    const SwitcherState& switcher = sources.switching.switcher();
    in.deckFocus = sources.sections.deckFocus();
    if (const auto& archive = sources.replay.archive()) in.archiveName = archive->name;
    // The extras do not all work the same way. A cue given there replaces the model's, and the
    // flags joined with "or" further down can only switch something on, but this one can only hold
    // the parked state back: both it and the model must say parked.
    in.deckIsParked = extras.deckIsParked && sources.status.deckIsParked();
    // Relies on the cue, the delay setting and the parked state filled in above. A cued media item
    // rules the switcher out. With the delay on, the deck must be parked; with the delay off,
    // parked or not makes no difference. In both cases the switcher must also be clocked, able to
    // switch and have a Preview input.
    in.switcherPreviewOnMonitor = !in.mediaPreviewCue && (in.deckIsParked || !in.programDelayEnabled) &&
                                  switcher.isClocked && (extras.switcherCanSwitch || sources.switching.switcherCanSwitch()) &&
                                  switcher.previewID.has_value();
    in.programSource = sources.program.program().source;
    in.programIsOnAir = sources.engine.programIsOnAir();
    in.switcherPreviewID = switcher.previewID;
    // An ID that matches no input leaves switcherPreviewInput empty while switcherPreviewID stays
    // set, so the two have to be tested separately.
    if (switcher.previewID)
        for (const auto& input : switcher.inputs)
            if (input.id == *switcher.previewID) in.switcherPreviewInput = input;
    in.switcherMediaCue = extras.switcherMediaCue ? extras.switcherMediaCue : sources.switching.switcherMediaCue();
    const EngineStatus& engine = sources.recording.engine();
    in.hasDevice = engine.deviceID.has_value();
    in.deviceName = engine.deviceName;
    in.inputName = engine.inputName;
    in.captureState = engine.captureState;
    in.monitorState = engine.monitorState;
    in.signal = engine.signal.kind();
    in.monitorSignal = engine.monitorSignal.kind();
    // The asset comes from the player's status, not from the cue; the two are separate model
    // values with signals of their own.
    in.mediaPreviewAssetID = extras.mediaPreviewAssetID ? extras.mediaPreviewAssetID : preview.assetID;
    in.mediaPreviewUnplayable = extras.mediaPreviewUnplayable || preview.unplayable;
    in.hasReplayAngleChoices =
        extras.hasReplayAngleChoices ||
        !sources.switching.replayAngleChoices(sources.settings, sources.replay.replayAngles()).empty();
    // Read once, so that the tally kind, the badge title and the help all describe the same
    // moment.
    const ProgramStatusTexts::Inputs status = sources.status.programStatusInputs();
    in.tallyKind = ProgramStatusTexts::tallyKind(status);
    in.emergencyBadgeTitle = ProgramStatusTexts::emergencyBadgeTitle(status);
    in.stageBadgeHelp = ProgramStatusTexts::stageBadgeHelp(status);
    return in;
}

// ---- The widget

PreviewMonitor::PreviewMonitor(const PreviewMonitorSources& sources, bool compact, bool placeholderPictures,
                               QWidget* parent)
    : QWidget(parent),
      sources_(sources),
      compact_(compact),
      placeholderPictures_(placeholderPictures),
      scrub_(std::make_unique<ScrubHold>()) {
    setObjectName("PreviewMonitor");
    say_ = [](const std::string& text) { DeckSpeech::shared().say(text, false); };
    // The view has to exist before the widgets: the surface takes its channel, the frame its
    // header, and buildOverlay() its Live picture size and transport caution.
    view_ = PreviewMonitorRules::derive(inputs(), compact_, actions());
    surface_ = new VideoSurfaceHost(sources_.pictures, view_.channel, placeholderPictures_);
    // C++ does not fix the order in which the two build calls run, so neither may depend on the
    // other. Both may use scrub_ and view_, which are ready by now, but not frame_.
    frame_ = new MonitorFrame(sources_.clocks, view_.header, compact_, surface_, buildOverlay(), buildTrailing(), this);
    // applied_ is still false, so this counts as the first pass and keeps the surface just made.
    // It runs before the connections, so the first signal finds a complete monitor.
    apply(view_);
    auto refresh = [this](const auto&) { modelChanged(); };
    connections_.push_back(sources_.recording.engine.connect(refresh));
    connections_.push_back(sources_.switching.switcher.connect(refresh));
    connections_.push_back(sources_.program.program.connect(refresh));
    connections_.push_back(sources_.replay.archive.connect(refresh));
    connections_.push_back(sources_.settings.programDelayEnabled.connect(refresh));
    connections_.push_back(sources_.streaming.stream.connect(refresh));
    connections_.push_back(sources_.outputs.hardwareOutput.connect(refresh));
    connections_.push_back(sources_.outputs.ndiOutput.connect(refresh));
    // The tally badge's kind, title and help.
    connections_.push_back(sources_.program.programDelay.connect(refresh));
    connections_.push_back(sources_.delayEdits.isEmergencyActive.connect(refresh));
    connections_.push_back(sources_.settings.emergencyFallback.connect(refresh));
    // The media cued in Preview and the switcher's media input, and whether the deck is parked.
    connections_.push_back(sources_.media.mediaPreviewCue.connect(refresh));
    connections_.push_back(sources_.media.mediaPreview.connect(refresh));
    connections_.push_back(sources_.switching.switcherMediaCue.connect(refresh));
    connections_.push_back(sources_.sections.sidebar.connect(refresh));
    connections_.push_back(sources_.players.replay.connect(refresh));
    connections_.push_back(sources_.players.review.connect(refresh));
    connections_.push_back(sources_.replay.isReviewing.connect(refresh));
    // The replay angles on offer: an input counts once picked for replay and recording.
    connections_.push_back(sources_.replay.replayAngles.connect(refresh));
    connections_.push_back(sources_.settings.switcherInputs.connect(refresh));
    connections_.push_back(sources_.settings.switcherPrimaryRecordsForReplay.connect(refresh));
    // The focus has a handler of its own because it is announced as well as drawn.
    connections_.push_back(sources_.sections.deckFocus.connect([this](const DeckFocus&) {
        modelChanged();
        focusChanged();
    }));
}

PreviewMonitor::~PreviewMonitor() {
    // Dropped first, so that no model signal reaches the monitor while its parts are going. The
    // frame is deleted by hand because Qt deletes child widgets in the QWidget destructor, which
    // runs only after members such as scrub_ are destroyed.
    connections_.clear();
    // The controls over the picture listen to the scrub hold: they go first.
    delete frame_;
    frame_ = nullptr;
}

std::optional<double> PreviewMonitor::scrub() const { return scrub_->value(); }

// An empty value clears the hold, after which the slider goes back to following the clock.
void PreviewMonitor::setScrub(std::optional<double> scrub) {
    if (scrub) scrub_->set(*scrub);
    else scrub_->clear();
}

PreviewMonitor::Inputs PreviewMonitor::inputs() const { return inputsFrom(sources_, extras_); }

void PreviewMonitor::setExtras(Extras extras) {
    if (extras == extras_) return;
    // A different cued item drops the scrub position left from the previous one.
    const auto cueOf = [](const Extras& e) { return e.mediaPreviewCue; };
    // Compares the whole cue, whereas modelChanged() compares only the asset, so the position is
    // also dropped when the same asset comes with other details. It must run before extras_ is
    // replaced, as it needs the old cue.
    if (cueOf(extras) != cueOf(extras_)) scrub_->clear();
    extras_ = std::move(extras);
    modelChanged();
}

void PreviewMonitor::setCompact(bool compact) {
    if (compact == compact_) return;
    // Stored before modelChanged(), which derives the view from it.
    compact_ = compact;
    frame_->setCompact(compact);
    modelChanged();
}

PreviewMonitor::Actions PreviewMonitor::actions() {
    // The three functions are matched to the fields of Actions by position: device sheet, open
    // project, start capture. Reordering those fields means reordering this list.
    return {[this] { sources_.window.isDeviceSheetPresented.set(true); },
            [this] { sources_.actions.requestOpenProject(std::nullopt); }, [this] { sources_.actions.startCapture(); }};
}

void PreviewMonitor::modelChanged() {
    // Counts every run, including those that leave the view as it was.
    ++derivations_;
    const Inputs in = inputs();
    // A different cued item drops the scrub position left from the previous one.
    const std::optional<Uuid> cue = in.mediaPreviewCue ? std::optional<Uuid>(in.mediaPreviewCue->assetID) : std::nullopt;
    // Going from an item to none and back to the same item counts as two changes. The hold is
    // cleared before the view is applied, so the controls are not shown with the old position.
    if (cue != lastCue_) scrub_->clear();
    lastCue_ = cue;
    ViewState next = PreviewMonitorRules::derive(in, compact_, actions());
    if (applied_ && next == view_) {
        if (next.slate) frame_->setSlate(next.slate);  // the same look; the buttons take the new functions
    } else {
        apply(next);
    }
    // Emitted even when the view came out the same, since inputs can change without showing.
    // Listeners run after the new view is in place.
    inputsChanged_.emit();
}

void PreviewMonitor::apply(const ViewState& next) {
    const bool first = !applied_;
    // The old view is copied because view_ is overwritten next, and the comparison for the video
    // surface needs both. In the constructor's call, next is view_ itself, so the assignment
    // changes nothing.
    const ViewState previous = view_;
    view_ = next;
    applied_ = true;
    QWidget* accessory = frame_->titleAccessory();
    // A picker already in the header is passed on again, so it is not rebuilt on each pass. Null
    // is passed when the mode has none, and a new one is made once the view wants it and the frame
    // holds none.
    if (view_.showsModePicker && !accessory) {
        accessory = new ModePicker(sources_.actions, sources_.sections);
    } else if (!view_.showsModePicker) {
        accessory = nullptr;
    }
    frame_->setHeader(view_.header, accessory);
    frame_->setTally(view_.tally);
    frame_->setHighlighted(false);
    frame_->setSlate(view_.slate);
    // The surface is replaced only when the identity or mode changed and the switcher is on at
    // least one side of the change. Going from one switcher input to another, or from media to the
    // switcher, makes a new one; a change between two other modes keeps the surface and only sets
    // its channel.
    if (!first && (previous.videoIdentity != view_.videoIdentity || previous.mode != view_.mode) &&
        (previous.mode == Mode::switcher || view_.mode == Mode::switcher)) {
        // A new surface for every new switcher Preview input.
        surface_ = new VideoSurfaceHost(sources_.pictures, view_.channel, placeholderPictures_);
        frame_->setVideo(surface_);
    } else {
        surface_->setChannel(view_.channel);
    }
    // Read from the frame only after its header, tally and slate have been set.
    setAccessibleName(frame_->accessibleName());
    setAccessibleDescription(QString::fromStdString(view_.accessibilityValue));

    QWidget* trailing = frame_->headerTrailing();
    // The names looked up here are those set in buildTrailing() and in the PreviewMediaTime
    // constructor. findChild() returns null for a name it does not find and the results are used
    // directly, so each name must stay the same in both places.
    trailing->findChild<QWidget*>("ReplayAnglePicker")->setVisible(view_.showsAnglePicker);
    auto* badge = trailing->findChild<TallyBadgeView*>("TallyBadge");
    badge->setVisible(view_.badge.has_value());
    // A hidden badge keeps its last content and gets a fresh one before it is needed again.
    if (view_.badge) badge->setBadge(*view_.badge);
    trailing->findChild<QWidget*>("PreviewMediaTime")->setVisible(view_.showsMediaTime);
    trailing->findChild<QWidget*>("clearPreview")->setVisible(view_.showsMediaTime);
    trailing->findChild<QWidget*>("notOnAir")->setVisible(view_.showsNotOnAir);
    trailing->findChild<QWidget*>("closeArchive")->setVisible(view_.showsCloseArchive);
    trailing->findChild<QWidget*>("notOnAir")->setAccessibleName(QString::fromStdString(view_.header.title + " is not on air"));
    trailing->findChild<QWidget*>("notOnAir")->setToolTip(QString::fromStdString(view_.header.titleHelp.value_or("")));
    // Has to follow the visibility changes above, because they alter the least width of the
    // header.
    fitNotOnAir();

    QWidget* overlay = frame_->overlay();
    overlay->findChild<QWidget*>("PreviewScrubBar")->setVisible(view_.showsScrubBar);
    auto* pip = overlay->findChild<LivePiP*>("LivePiP");
    // One Live picture widget moves between two layouts: the top corner in media mode and the chip
    // row otherwise. indexOf() below zero means it is not yet in the right one, and it is taken
    // out of the other first because a widget belongs in one layout only. Index 0 puts it ahead of
    // the corner's stretch, so it sits left; adding it after the chip row's stretch puts it right.
    QHBoxLayout* place = view_.mode == Mode::media ? pipCorner_ : chipRow_;
    if (place->indexOf(pip) < 0) {
        (place == pipCorner_ ? chipRow_ : pipCorner_)->removeWidget(pip);
        if (place == pipCorner_) place->insertWidget(0, pip, 0, Qt::AlignTop | Qt::AlignLeft);
        else place->addWidget(pip, 0, Qt::AlignBottom | Qt::AlignRight);
    }
    pip->setCompact(view_.livePiPCompact);
    pip->setVisible(view_.showsLivePiP);
    overlay->findChild<QWidget*>("HeadTimecodeChip")->setVisible(view_.showsChipCluster);
    auto* transport = overlay->findChild<TransportChip*>("TransportChip");
    transport->setCaution(view_.transportCaution);
    transport->setVisible(view_.showsTransportChip);
    auto* cueBar = overlay->findChild<SwitcherMediaCueBar*>("SwitcherMediaCueBar");
    // The view says only whether the bar shows, so the cue itself is gathered again from the
    // inputs. A hidden bar is left with its earlier cue.
    if (const auto cue = inputs().switcherMediaCue; view_.showsSwitcherCueBar && cue) cueBar->setCue(*cue);
    cueBar->setVisible(view_.showsSwitcherCueBar);
}

// Makes every header control whatever the mode, from left to right in the order they are added.
// Visibility is left to apply(), which expects to find each of them.
QWidget* PreviewMonitor::buildTrailing() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* angle = new ReplayAnglePicker(sources_.players, sources_.switching, sources_.replay, sources_.settings,
                                        sources_.selectReplayAngle, row);
    angle->setObjectName("ReplayAnglePicker");
    layout->addWidget(angle);
    auto* badge = new TallyBadgeView(row);
    badge->setObjectName("TallyBadge");
    layout->addWidget(badge);
    layout->addWidget(new PreviewMediaTime(sources_.media, sources_.clocks, *scrub_, compact_, row));
    // The reference captures are fine because the lambda is used only within this function. The
    // action is moved into the connection, which has the monitor as its context and so ends with
    // it.
    auto iconButton = [&](const char* name, const char* title, const char* help, std::function<void()> action) {
        auto* button = new QToolButton(row);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setText(title);
        button->setAccessibleName(title);
        button->setToolTip(help);
        button->setIcon(SymbolIcon::pixmap("xmark.circle.fill", 14, Theme::secondary(colorSchemeOf(this))));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        QObject::connect(button, &QToolButton::clicked, this, std::move(action));
        layout->addWidget(button);
    };
    iconButton("clearPreview", "Clear Preview",
               "Clear Preview (Esc). Preview shows what it showed before. Program is not changed.",
               [this] { sources_.actions.clearMediaPreview(); });
    auto* notOnAir = new QToolButton(row);
    notOnAir->setObjectName("notOnAir");
    notOnAir->setText("Not on air");
    notOnAir->setIcon(SymbolIcon::pixmap("eye.slash", 12, Theme::secondary(colorSchemeOf(this))));
    notOnAir->setFont(Fonts::caption());
    notOnAir->setAutoRaise(true);
    // False shows the title beside the icon and true the icon alone; fitNotOnAir() switches
    // between the two later.
    AdaptiveLabelStyle{false}.apply(notOnAir);
    layout->addWidget(notOnAir);
    iconButton("closeArchive", "Close Archive", "Close Archive. Returns the deck to the live recording.",
               [this] { sources_.actions.closeArchive(); });
    // Keeps the row at the size its visible controls ask for, so the header has to find its slack
    // elsewhere.
    row->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return row;
}

// Runs while the constructor is still building the frame, so it reads view_ and extras_ and leaves
// frame_ alone. From top to bottom come the Live picture's corner, a stretch that pushes the rest
// down, the two bars and the chip row.
QWidget* PreviewMonitor::buildOverlay() {
    auto* overlay = new QWidget;
    overlay->setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(overlay);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    pipCorner_ = new QHBoxLayout;
    // The Live picture starts in the corner whatever the mode; the first apply() moves it if it
    // belongs in the chip row.
    pipCorner_->addWidget(new LivePiP(sources_.recording, sources_.switching, sources_.settings, sources_.pictures,
                                      view_.livePiPCompact, placeholderPictures_, overlay),
                          0, Qt::AlignTop | Qt::AlignLeft);
    pipCorner_->addStretch();
    column->addLayout(pipCorner_);
    column->addStretch();
    // The chooser is handed over to the bar, which owns it from here on.
    column->addWidget(new PreviewScrubBar(sources_.actions, sources_.media, sources_.mediaModel, sources_.clocks, *scrub_,
                            std::make_unique<ModelMonitorOutputChooser>(sources_.actions, sources_.settings), compact_,
                            overlay));
    column->addWidget(
        new SwitcherMediaCueBar(sources_.actions, sources_.switcher, sources_.switching, sources_.mediaModel,
                                sources_.clocks, sources_.settings,
                                extras_.switcherMediaCue.value_or(SwitcherMediaCue{}), compact_, overlay));
    // The chip row: the timecode and transport chips, then the Live picture-in-picture at the
    // trailing end (placed by apply()), all on the bottom edge.
    auto* row = new QHBoxLayout;
    chipRow_ = row;
    row->setSpacing(8);
    // Captures the status object by reference and asks it anew on each call, so the chips get
    // current values. That object must outlive both chips.
    const DeckValuesReader deck = [&status = sources_.status] { return status.deckValues(); };
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    chips->addWidget(new HeadTimecodeChip(sources_.clocks, sources_.recording, sources_.players, sources_.replay,
                                          sources_.sections, deck, compact_, overlay));
    chips->addWidget(new TransportChip(sources_.players, sources_.replay, sources_.sections, deck,
                                       view_.transportCaution, compact_, overlay));
    row->addLayout(chips);
    // Must come after addLayout(), because Qt sets the alignment only of a layout it finds in the
    // row.
    row->setAlignment(chips, Qt::AlignBottom);
    row->addStretch();
    column->addLayout(row);
    return overlay;
}

void PreviewMonitor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The monitor has no layout of its own, so the frame is sized by hand. The note is fitted
    // afterwards, against the new width.
    frame_->setGeometry(rect());
    fitNotOnAir();
}

void PreviewMonitor::fitNotOnAir() {
    auto* note = frame_->headerTrailing()->findChild<QToolButton*>("notOnAir");
    QWidget* header = frame_->headerTrailing()->parentWidget();
    // isHidden() tells whether the note itself was hidden, while isVisible() would also be false
    // before the window is shown, when the fit is already wanted. Without a header layout there is
    // nothing to measure.
    if (!note || !header || !header->layout() || note->isHidden()) return;
    // The note's title beside its icon while the header has room for every control whole; its
    // icon alone when not (its tool tip and accessible name still say it), so that nothing in
    // the header is squeezed.
    const bool iconOnly = note->toolButtonStyle() == Qt::ToolButtonIconOnly;
    // The titled width can be measured only while the title is showing, so it is kept for the time
    // when only the icon is.
    if (!iconOnly) notOnAirTitledWidth_ = note->sizeHint().width();
    // The least width of the header with the title shown: the subtitle slot gives way, the
    // other controls do not.
    const int titled = header->layout()->minimumSize().width() - note->sizeHint().width() + notOnAirTitledWidth_;
    // With the icon alone, a header minimum of 300, an icon width of 20 and a kept titled width of
    // 90 give 300 - 20 + 90 = 370, so the title returns at a width of 370 but not at 369. With the
    // title showing, the last two terms cancel out. Both states thus use the same threshold and
    // the note does not flip back and forth.
    const bool fits = titled <= width();
    // The style is already right when the title shows and fits, or the icon shows and the title
    // would not fit; in both cases the two flags differ.
    if (fits != iconOnly) return;
    AdaptiveLabelStyle{!fits}.apply(note);
}

void PreviewMonitor::contextMenuEvent(QContextMenuEvent* event) { execContextEntries(this, contextEntries_, event->globalPos()); }

void PreviewMonitor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt sends this event again whenever the monitor is shown again; only the first one notes the
    // focus.
    if (appeared_) return;
    appeared_ = true;
    spokenFocus_ = sources_.sections.deckFocus();  // noted without speaking
}

void PreviewMonitor::focusChanged() {
    // Decided after the current update, so a change undone within it is not announced.
    QTimer::singleShot(0, this, [this] {
        if (!appeared_) return;  // noted, unspoken, when the monitor appears
        const DeckFocus now = sources_.sections.deckFocus();
        if (spokenFocus_ == now) return;
        // Recorded before speaking, so further calls queued by the same update find nothing new to
        // say.
        spokenFocus_ = now;
        if (say_) say_(PreviewMonitorRules::spokenMode(now));
    });
}

}  // namespace velmorant
