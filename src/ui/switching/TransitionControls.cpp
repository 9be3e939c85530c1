#include "ui/switching/TransitionControls.h"

#include <QActionGroup>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppState.h"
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

TransitionControls::TransitionControls(AppState& state, bool showsTBar, bool showsLength, QWidget* parent)
    : QWidget(parent), state_(state), showsTBar_(showsTBar), showsLength_(showsLength) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignVCenter);

    cut_ = takeButton(this);
    cut_->setText("Cut");
    connect(cut_, &QPushButton::clicked, this, [this] { state_.take(); });
    column->addWidget(cut_);

    auto_ = takeButton(this);
    connect(auto_, &QPushButton::clicked, this, [this] { state_.switcherAuto(); });
    column->addWidget(auto_);

    if (showsLength_) {
        length_ = new QToolButton(this);
        length_->setAutoRaise(true);
        length_->setPopupMode(QToolButton::InstantPopup);
        length_->setFont(Fonts::text(12));
        length_->setToolTip("The transition and its length, for Fade (F) and the T-bar");
        length_->setAccessibleName("Transition and length");
        menu_ = new QMenu(length_);
        connect(menu_, &QMenu::aboutToShow, this, [this] { rebuildMenu(); });
        length_->setMenu(menu_);
        column->addWidget(length_, 0, Qt::AlignHCenter);
    }

    if (showsTBar_) {
        TBarDrag::Actions actions;
        actions.begin = [this] { return state_.switcherBeginTBar(); };
        actions.setPosition = [&state](double position) { state.switcherSetManualPosition(position); };
        actions.release = [&state] { state.switcherReleaseTBar(); };
        tbar_ = new TBar(std::move(actions), this);
        tbar_->setAccessibleName("T-bar");
        tbar_->setAutoAction([&state] { state.switcherAuto(); });
        tbar_->setHoldingChanged([this](bool) { refresh(); });
        column->addWidget(tbar_);
    }

    ftb_ = new FadeToBlackButton(state_.settings(), state_.delayEditsModel, state_, this);
    column->addWidget(ftb_);

    const auto queue = [this](const auto&) { scheduleRefresh(); };
    connections_.push_back(state_.switcher.connect(queue));
    connections_.push_back(state_.engine.connect(queue));
    connections_.push_back(state_.program.connect(queue));
    connections_.push_back(state_.replay.connect(queue));
    connections_.push_back(state_.review.connect(queue));
    connections_.push_back(state_.media.connect(queue));
    connections_.push_back(state_.mediaPreview.connect(queue));
    connections_.push_back(state_.mediaPreviewCue.connect(queue));
    connections_.push_back(state_.programDelay.connect(queue));
    connections_.push_back(state_.stream.connect(queue));
    connections_.push_back(state_.sidebar.connect(queue));
    connections_.push_back(state_.connectEnginesChanged([this] { scheduleRefresh(); }));
    connections_.push_back(state_.streamsModel.pendingProgramSource.connect(queue));
    connections_.push_back(state_.replayModel.archive.connect(queue));
    connections_.push_back(state_.delayEditsModel.isEmergencyActive.connect(queue));
    AppSettings& settings = state_.settings();
    connections_.push_back(settings.programDelayEnabled.connect(queue));
    connections_.push_back(settings.switcherTransitionKind.connect(queue));
    connections_.push_back(settings.switcherFadeSeconds.connect(queue));
    refresh();
}

TransitionControls::~TransitionControls() {
    // The T-bar lets go of a held transition as it goes; nothing here redraws after that.
    if (tbar_) tbar_->setHoldingChanged(nullptr);
}

void TransitionControls::setCompact(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    refresh();
}

TransitionControlsInputs TransitionControls::inputs() const {
    const AppSettings& settings = state_.settings();
    TransitionControlsInputs in;
    in.delayEnabled = settings.programDelayEnabled();
    in.canTake = state_.canTake();
    in.isTransitioning = state_.switcher().isTransitioning;
    in.switcherCanSwitch = state_.switcherCanSwitch();
    in.mediaCueTakesThroughSwitcher = state_.mediaCueTakesThroughSwitcher();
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
    refreshQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshQueued_ = false;
        refresh();
    });
}

void TransitionControls::refresh() {
    const TransitionControlsState next = TransitionControlsState::derive(inputs());
    if (next == shown_ && !cut_->toolTip().isEmpty()) return;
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
        tbar_->setEnabled(shown_.tbarEnabled);
        tbar_->setVisible(shown_.tbarShown);
    }
}

namespace {

/// One section of checkable items; choosing one calls `choose` with its value.
template <typename T, typename Choose>
void addSection(QMenu& menu, QObject* owner, const char* title, const std::vector<TransitionControlsState::MenuItem>& items,
                const std::vector<T>& values, Choose choose) {
    auto* group = new QActionGroup(&menu);
    menu.addSection(title);
    for (size_t i = 0; i < items.size() && i < values.size(); ++i) {
        QAction* item = menu.addAction(QString::fromStdString(items[i].title));
        item->setCheckable(true);
        item->setChecked(items[i].checked);
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, owner, [choose, value = values[i]] { choose(value); });
    }
}

}  // namespace

void TransitionControls::rebuildMenu() {
    if (!menu_) return;
    menu_->clear();
    const TransitionControlsState now = TransitionControlsState::derive(inputs());
    // Re-choosing the item that is set writes nothing.
    addSection(*menu_, this, "Transition", now.kindItems, TransitionRules::kinds(), [this](SwitcherTransitionKind kind) {
        AppSettings& s = state_.settings();
        if (const auto chosen = TransitionRules::choice(s.switcherTransitionKind(), kind)) s.switcherTransitionKind.set(*chosen);
    });
    addSection(*menu_, this, "Length", now.lengthItems, TransitionRules::durations(), [this](double seconds) {
        AppSettings& s = state_.settings();
        if (const auto chosen = TransitionRules::choice(s.switcherFadeSeconds(), seconds)) s.switcherFadeSeconds.set(*chosen);
    });
}

}  // namespace velmorant
