/*
 * Builds a column of switching controls and keeps it in step with the model. A change in a watched
 * state or setting queues one refresh, which gathers inputs(), lets
 * TransitionControlsState::derive decide texts and enabled states, and writes the result to the
 * widgets. Clicks and T-bar drags go straight to the operator's actions, while menu choices are
 * written to the settings, whose change signals lead back to a refresh. The T-bar is a child that
 * outlives this class's members during destruction, so its callbacks need care.
 */
#include "ui/switching/TransitionControls.h"

#include <QActionGroup>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/DeckSectionState.h"
#include "app/DelayEditsModel.h"
#include "app/EnginePresence.h"
#include "app/MediaState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayState.h"
#include "app/StreamingState.h"
#include "app/StreamsModel.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/switching/DeckButtons.h"
#include "ui/switching/TBar.h"

namespace velmorant {

namespace {

QPushButton* takeButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    button->setFont(Fonts::text(13, QFont::DemiBold));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(30);
    return button;
}

}  // namespace

// sources_ copies a struct of references, so the objects behind it must outlive this widget.
// length_, menu_ and tbar_ stay null in the forms that leave them out, and later code tests them
// before use; cut_, auto_ and ftb_ are made in every form.
TransitionControls::TransitionControls(const TransitionControlsSources& sources, bool showsTBar, bool showsLength,
                                       QWidget* parent)
    : QWidget(parent), sources_(sources), showsTBar_(showsTBar), showsLength_(showsLength) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignVCenter);

    cut_ = takeButton(this);
    cut_->setText("Cut");
    connect(cut_, &QPushButton::clicked, this, [this] { sources_.actions.take(); });
    column->addWidget(cut_);

    auto_ = takeButton(this);
    connect(auto_, &QPushButton::clicked, this, [this] { sources_.actions.switcherAuto(); });
    column->addWidget(auto_);

    if (showsLength_) {
        length_ = new QToolButton(this);
        length_->setAutoRaise(true);
        length_->setPopupMode(QToolButton::InstantPopup);
        length_->setFont(Fonts::text(12));
        length_->setToolTip("The transition and its length, for Fade (F) and the T-bar");
        length_->setAccessibleName("Transition and length");
        menu_ = new QMenu(length_);
        // The items are built on opening, so the check marks show the settings of that moment.
        connect(menu_, &QMenu::aboutToShow, this, [this] { rebuildMenu(); });
        length_->setMenu(menu_);
        column->addWidget(length_, 0, Qt::AlignHCenter);
    }

    if (showsTBar_) {
        // These callbacks must not capture this or read sources_, which is already gone when the
        // QWidget base deletes its children; a copied pointer stays usable as long as the
        // operator's actions live.
        TBarDrag::Actions actions;
        // The T-bar may let go of a held transition as it is destroyed, after this widget's
        // members: its actions keep the operator's actions themselves.
        OperatorActions* operatorActions = &sources_.actions;
        actions.begin = [operatorActions] { return operatorActions->switcherBeginTBar(); };
        actions.setPosition = [operatorActions](double position) { operatorActions->switcherSetManualPosition(position); };
        actions.release = [operatorActions] { operatorActions->switcherReleaseTBar(); };
        tbar_ = new TBar(std::move(actions), this);
        tbar_->setAccessibleName("T-bar");
        tbar_->setAutoAction([operatorActions] { operatorActions->switcherAuto(); });
        // Holding is the bar's own state, which inputs() reads back, so the bar has to report it
        // itself. This refresh is immediate, not queued.
        tbar_->setHoldingChanged([this](bool) { refresh(); });
        column->addWidget(tbar_);
    }

    ftb_ = new FadeToBlackButton(sources_.settings, sources_.edits, sources_.actions, this);
    column->addWidget(ftb_);

    // The generic parameter lets one callback serve signals of different value types. The value is
    // ignored, since the refresh reads the current state anew.
    const auto queue = [this](const auto&) { scheduleRefresh(); };
    const TransitionControlsSources& s = sources_;
    connections_.push_back(s.switching.switcher.connect(queue));
    connections_.push_back(s.recording.engine.connect(queue));
    connections_.push_back(s.program.program.connect(queue));
    connections_.push_back(s.replay.replay.connect(queue));
    connections_.push_back(s.replay.review.connect(queue));
    connections_.push_back(s.media.media.connect(queue));
    connections_.push_back(s.media.mediaPreview.connect(queue));
    connections_.push_back(s.media.mediaPreviewCue.connect(queue));
    connections_.push_back(s.program.programDelay.connect(queue));
    connections_.push_back(s.streaming.stream.connect(queue));
    connections_.push_back(s.sections.sidebar.connect(queue));
    connections_.push_back(s.engines.connectEnginesChanged([this] { scheduleRefresh(); }));
    connections_.push_back(s.streams.pendingProgramSource.connect(queue));
    connections_.push_back(s.replayModel.archive.connect(queue));
    connections_.push_back(s.edits.isEmergencyActive.connect(queue));
    AppSettings& settings = s.settings;
    connections_.push_back(settings.programDelayEnabled.connect(queue));
    connections_.push_back(settings.switcherTransitionKind.connect(queue));
    connections_.push_back(settings.switcherFadeSeconds.connect(queue));
    // Direct and not queued, so the texts and enabled states are set before the constructor
    // returns.
    refresh();
}

// The bar is destroyed by the QWidget base, after this class's members. Hiding it on the way would
// reach the listener through TBar::apply, and refresh would then work on members that no longer
// exist.
TransitionControls::~TransitionControls() {
    // The T-bar lets go of a held transition as it goes; nothing here redraws after that.
    if (tbar_) tbar_->setHoldingChanged(nullptr);
}

void TransitionControls::setCompact(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    refresh();
}

// Reads live values at each call and caches nothing, so a caller gets the present state even while
// a refresh is still queued. Without a T-bar, holdingTBar is false.
TransitionControlsInputs TransitionControls::inputs() const {
    const AppSettings& settings = sources_.settings;
    TransitionControlsInputs in;
    in.delayEnabled = settings.programDelayEnabled();
    in.canTake = sources_.status.canTake();
    in.isTransitioning = sources_.switching.switcher().isTransitioning;
    in.switcherCanSwitch = sources_.switching.switcherCanSwitch();
    in.mediaCueTakesThroughSwitcher = sources_.switcherQueries.mediaCueTakesThroughSwitcher();
    in.kind = settings.switcherTransitionKind();
    in.fadeSeconds = settings.switcherFadeSeconds();
    in.compact = compact_;
    in.showsTBar = showsTBar_;
    in.showsLength = showsLength_;
    in.holdingTBar = tbar_ && tbar_->holding();
    return in;
}

void TransitionControls::scheduleRefresh() {
    // Several model values often change together; one pass reads them all.
    if (refreshQueued_) return;
    // Three changes in one turn of the event loop give one refresh: the first sets the flag and
    // the other two return early.
    refreshQueued_ = true;
    // Passing this as the context drops the call if the widget is destroyed first. The flag is
    // cleared before refresh, so a change raised during the refresh queues another pass instead of
    // being lost.
    QTimer::singleShot(0, this, [this] {
        refreshQueued_ = false;
        refresh();
    });
}

void TransitionControls::refresh() {
    const TransitionControlsState next = TransitionControlsState::derive(inputs());
    // The first derived state may equal the default shown_, and the widgets would then stay
    // unfilled; the still empty tooltip tells that nothing has been written yet.
    if (next == shown_ && !cut_->toolTip().isEmpty()) return;
    // Stored before the widgets are touched, because a setter below can lead back into refresh.
    // The lines after it read shown_ and not next, so they use the newest state.
    shown_ = next;
    cut_->setEnabled(shown_.cutEnabled);
    cut_->setToolTip(QString::fromStdString(shown_.cutHelp));
    auto_->setText(QString::fromStdString(shown_.autoTitle));
    auto_->setToolTip(QString::fromStdString(shown_.autoHelp));
    auto_->setAccessibleName(QString::fromStdString(shown_.autoAccessibleName));
    auto_->setEnabled(shown_.autoEnabled);
    if (length_) length_->setText(QString::fromStdString(shown_.lengthLabel));
    if (tbar_) {
        tbar_->setToolTip(QString::fromStdString(shown_.tbarHelp));
        // Disabling the bar during a drag makes TBar::changeEvent abandon it. If that ends the
        // holding, the listener calls refresh again inside this call, and the inner pass finishes
        // before the next line runs.
        tbar_->setEnabled(shown_.tbarEnabled);
        tbar_->setVisible(shown_.tbarShown);
    }
}

namespace {

/// One section of checkable items; choosing one calls `choose` with its value.
template <typename T, typename Choose>
void addSection(QMenu& menu, QObject* owner, const char* title, const std::vector<TransitionControlsState::MenuItem>& items,
                const std::vector<T>& values, Choose choose) {
    // A group is exclusive by default, so a section has one checked item at a time; a group of its
    // own keeps Transition and Length from unchecking each other.
    auto* group = new QActionGroup(&menu);
    menu.addSection(title);
    // Titles and values are paired by index, so both lists must keep the same order. The loop
    // stops at the shorter one, and a surplus entry gets no menu item.
    for (size_t i = 0; i < items.size() && i < values.size(); ++i) {
        QAction* item = menu.addAction(QString::fromStdString(items[i].title));
        item->setCheckable(true);
        item->setChecked(items[i].checked);
        group->addAction(item);
        // The value and the callback are copied into the connection, since a click comes long
        // after this function has returned. Using the owner as context ends the connection with
        // the widget.
        QObject::connect(item, &QAction::triggered, owner, [choose, value = values[i]] { choose(value); });
    }
}

}  // namespace

// Does nothing in the form without the length button. Otherwise the old items are cleared first,
// so repeated openings do not pile up entries.
void TransitionControls::rebuildMenu() {
    if (!menu_) return;
    menu_->clear();
    // Derived anew instead of taken from shown_, which can lag behind the settings while a refresh
    // is queued.
    const TransitionControlsState now = TransitionControlsState::derive(inputs());
    // Re-choosing the item that is set writes nothing.
    addSection(*menu_, this, "Transition", now.kindItems, TransitionRules::kinds(), [this](SwitcherTransitionKind kind) {
        AppSettings& s = sources_.settings;
        if (const auto chosen = TransitionRules::choice(s.switcherTransitionKind(), kind)) s.switcherTransitionKind.set(*chosen);
    });
    addSection(*menu_, this, "Length", now.lengthItems, TransitionRules::durations(), [this](double seconds) {
        AppSettings& s = sources_.settings;
        if (const auto chosen = TransitionRules::choice(s.switcherFadeSeconds(), seconds)) s.switcherFadeSeconds.set(*chosen);
    });
}

}  // namespace velmorant
