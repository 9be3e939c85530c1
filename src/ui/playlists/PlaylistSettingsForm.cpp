/*
 * Shows the playback settings of one playlist and passes the operator's changes on, with the
 * stored playlist as the only truth. A control's handler turns a click or a pick into a call on
 * the operator actions, and the controls are filled again from what is stored. The same refill
 * runs when the media document, the program, its delay or the delay setting changes. The playlist
 * is kept by id and looked up each time, so when it no longer exists the form hides its content.
 */
#include "ui/playlists/PlaylistSettingsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MediaModel.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "control/DeckState.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

// A label with two arrow buttons that asks for a new length but never takes it on by itself: a
// click emits the wanted value, and the label moves only when the owner calls `setLength`.
TransitionLengthStepper::TransitionLengthStepper(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    label_ = new QLabel(this);
    label_->setFont(Fonts::text(12));
    label_->setTextFormat(Qt::PlainText);
    up_ = new QToolButton(this);
    up_->setArrowType(Qt::UpArrow);
    up_->setAccessibleName("Increment");
    down_ = new QToolButton(this);
    down_->setArrowType(Qt::DownArrow);
    down_->setAccessibleName("Decrement");
    row->addWidget(label_);
    row->addWidget(down_);
    row->addWidget(up_);
    setToolTip("Transition duration, 0.25 to 3 seconds.");
    setAccessibleName("Transition duration");
    connect(up_, &QToolButton::clicked, this, [this] {
        // Counted from the last length set, and not clamped here, so at either end of the range
        // the listener receives a value beyond it.
        stepListeners_.emit(length_ + PlaylistTransition::lengthStep);
    });
    connect(down_, &QToolButton::clicked, this, [this] {
        stepListeners_.emit(length_ - PlaylistTransition::lengthStep);
    });
}

// Emits nothing, so the owner can call it while answering a step without starting another.
void TransitionLengthStepper::setLength(double seconds) {
    length_ = seconds;
    label_->setText(QString::fromStdString(PlaylistTransition::lengthLabel(seconds)));
    setAccessibleDescription(QString::fromStdString(PlaylistTransition::lengthSpoken(seconds)));
}

// `program` and `settings` are needed only to connect to their signals and aren't kept; the values
// themselves are read through `status_`.
PlaylistSettingsForm::PlaylistSettingsForm(OperatorActions& actions, MediaModel& media, ProgramState& program,
                                           ProgramStatusQueries& status, AppSettings& settings, const Uuid& playlistID,
                                           QWidget* parent)
    : QWidget(parent), actions_(actions), media_(media), status_(status), playlistID_(playlistID) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Everything sits in this inner widget so that `refresh` can hide it all at once while the
    // form itself stays in its parent's layout.
    content_ = new QWidget(this);
    outer->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    title_ = new QLabel(content_);
    title_->setFont(Fonts::headline());
    // Text that looks like markup is shown as typed instead of being rendered.
    title_->setTextFormat(Qt::PlainText);
    markAsHeading(title_);
    loop_ = new QCheckBox("Loop playlist", content_);
    loop_->setToolTip("Loop playlist. Starts again from item 1 after the last item.");
    autoAdvance_ = new QCheckBox("Auto-advance", content_);
    autoAdvance_->setToolTip(
        "Auto-advance. Plays the next item when one ends; off, each item holds until you press Next.");

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto* transitionLabel = new QLabel("Transition", content_);
    auto* endLabel = new QLabel("At the end", content_);
    transition_ = new QComboBox(content_);
    transition_->setAccessibleName("Transition");
    transition_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    stepper_ = new TransitionLengthStepper(content_);
    auto* transitionRow = new QHBoxLayout;
    transitionRow->setSpacing(6);
    transitionRow->addWidget(transition_);
    transitionRow->addWidget(stepper_);
    transitionRow->addStretch(1);
    end_ = new QComboBox(content_);
    end_->setAccessibleName("At the end");
    end_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    grid->addWidget(transitionLabel, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addLayout(transitionRow, 0, 1);
    grid->addWidget(endLabel, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(end_, 1, 1, Qt::AlignLeft);

    caption_ = new QLabel(content_);
    caption_->setFont(Fonts::caption());
    caption_->setTextFormat(Qt::PlainText);
    caption_->setWordWrap(true);
    useSecondaryText(caption_);

    column->addWidget(title_);
    column->addWidget(loop_);
    column->addWidget(autoAdvance_);
    column->addLayout(grid);
    column->addWidget(caption_);

    // `clicked` comes from the operator, not from `setChecked`, so filling the box in `refresh`
    // can't start an edit.
    connect(loop_, &QCheckBox::clicked, this, [this](bool on) { edit([on](MediaPlaylist& p) { p.loopAll = on; }); });
    connect(autoAdvance_, &QCheckBox::clicked, this,
            [this](bool on) { edit([on](MediaPlaylist& p) { p.autoAdvance = on; }); });
    connect(transition_, &QComboBox::activated, this, [this](int index) {
        const auto current = playlist();
        // The combo box was filled from `shown_.transitionEntries` in the same order, so its index
        // picks the entry directly. The current transition is read from the document, not from
        // `shown_`, and a playlist deleted meanwhile ends the handler here.
        if (!current || index < 0 || index >= static_cast<int>(shown_.transitionEntries.size())) return;
        const auto style = PlaylistTransition::picked(shown_.transitionEntries[index], current->transition);
        edit([style](MediaPlaylist& p) { p.transition = style; });
    });
    connections_.push_back(stepper_->connectStep([this](double length) {
        const auto current = playlist();
        if (!current) return;
        // The new style is built from the stored transition and the requested length, so the kind
        // of transition goes into the result along with the step.
        const auto style = PlaylistTransition::stepped(current->transition, length);
        edit([style](MediaPlaylist& p) { p.transition = style; });
    }));
    connect(end_, &QComboBox::activated, this, [this](int index) {
        actions_.setPlaylistEndAction(playlistID_,
                                      index == 1 ? PlaylistEndAction::backToDelay : PlaylistEndAction::holdLastFrame);
    });

    // The generic parameter lets one lambda serve signals of different value types. The value is
    // ignored because `refresh` reads everything again.
    auto later = [this](const auto&) { refresh(); };
    connections_.push_back(media_.mediaDocument.connect(later));
    connections_.push_back(program.program.connect(later));
    connections_.push_back(program.programDelay.connect(later));
    connections_.push_back(settings.programDelayEnabled.connect(later));
    // Fills the controls for the first time; until here the combo boxes are empty.
    refresh();
}

PlaylistSettingsForm::~PlaylistSettingsForm() = default;

// Returns a copy, so a caller can go on using it while an edit changes the document. None when no
// playlist has the id.
std::optional<MediaPlaylist> PlaylistSettingsForm::playlist() const {
    for (const auto& playlist : media_.mediaDocument().playlists)
        if (playlist.id == playlistID_) return playlist;
    return std::nullopt;
}

void PlaylistSettingsForm::edit(const std::function<void(MediaPlaylist&)>& change) {
    // When the edit changes the document, its signal may already have run `refresh` by the time
    // this returns. A second run does no harm, since it rebuilds the same state.
    actions_.editPlaylist(playlistID_, change);
    // An edit the model does not apply leaves the stored values, which the controls show again.
    refresh();
}

// Derives the whole state first, then writes it to the controls. It can run at any time, also when
// nothing has changed.
void PlaylistSettingsForm::refresh() {
    const auto next = PlaylistSettingsState::derive(playlist(), normalProgramSource(status_.deckValues()));
    shown_ = next;
    content_->setVisible(next.present);
    // Without a playlist the controls keep their old contents, but they are hidden with the
    // content widget.
    if (!next.present) return;
    title_->setText(QString::fromStdString(next.title));
    // Clearing and refilling would otherwise send out toggled and currentIndexChanged for passing
    // states. The blockers hold until the function returns.
    const QSignalBlocker blockLoop(loop_), blockAuto(autoAdvance_), blockTransition(transition_), blockEnd(end_);
    loop_->setChecked(next.loopAll);
    autoAdvance_->setChecked(next.autoAdvance);
    transition_->clear();
    for (auto choice : next.transitionEntries) transition_->addItem(QString::fromStdString(std::string(PlaylistTransition::label(choice))));
    // Runs after the entries are in, because an index can be set only on an existing entry. Adding
    // to an empty combo box selects the first one, which stays selected if none matches.
    for (size_t i = 0; i < next.transitionEntries.size(); ++i)
        if (next.transitionEntries[i] == next.transition) transition_->setCurrentIndex(static_cast<int>(i));
    stepper_->setVisible(next.showsStepper);
    // Set even while the stepper is hidden, so that its first step after being shown counts from
    // the stored length.
    stepper_->setLength(next.length);
    end_->clear();
    for (const auto& entry : next.endEntries) end_->addItem(QString::fromStdString(entry));
    end_->setCurrentIndex(next.endAction == PlaylistEndAction::backToDelay ? 1 : 0);
    end_->setEnabled(next.endActionEnabled);
    caption_->setText(QString::fromStdString(next.caption));
}

}  // namespace velmorant
