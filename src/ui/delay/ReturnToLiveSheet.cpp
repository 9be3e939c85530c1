/*
 * Builds a window-modal sheet with two faces in one stacked widget, the choices and the running
 * return, and lets the model decide which one shows. The action buttons go straight to the
 * operator actions and change nothing in the sheet themselves; the sheet redraws when the watch
 * calls back. A full refresh picks the face, sets which buttons are enabled and then rewrites the
 * figures, while a clock tick or a newly picked speed rewrites the figures alone. Accepting or
 * rejecting the dialog ends in done(), which tells the model that the sheet is gone.
 */
#include "ui/delay/ReturnToLiveSheet.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/Clocks.h"
#include "app/DelayEditsModel.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "control/OperatorActions.h"
#include "delay/DelayFigures.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/ProminentStyle.h"
#include "ui/kit/SegmentedControl.h"

namespace velmorant {

namespace {

// The label has no parent until a layout takes it. Word wrap lets the text grow downwards, since
// the sheet's width is fixed.
QLabel* explanation(const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* heading(const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setFont(Fonts::text(13, QFont::DemiBold));
    return label;
}

}  // namespace

ReturnToLiveSheet::ReturnToLiveSheet(OperatorActions& actions, const ProgramStatusQueries& status,
                                     const ProgramState& program, DelayEditsModel& edits, Clocks& clocks,
                                     const AppSettings& settings, const DelayModelWatch& watch, QWidget* parent)
    : QDialog(parent), actions_(actions), status_(status), program_(program), edits_(edits), settings_(settings) {
    setObjectName("ReturnToLiveSheet");
    setWindowTitle("Return to Live");
    setWindowModality(Qt::WindowModal);
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto* title = new QLabel("Return to Live");
    title->setObjectName("title");
    title->setFont(Fonts::text(15, QFont::DemiBold));
    column->addWidget(title);
    behind_ = new QLabel;
    behind_->setObjectName("behindLine");
    behind_->setFont(Fonts::text(12));
    column->addWidget(behind_);

    faces_ = new QStackedWidget;
    column->addWidget(faces_);

    // The choices.
    auto* choices = new QWidget;
    auto* stack = new QVBoxLayout(choices);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);
    // Adds a framed group to the choices and returns its inner layout, so the groups stand from
    // top to bottom in the order of the calls.
    const auto panel = [stack] {
        auto* box = new QGroupBox;
        auto* inside = new QVBoxLayout(box);
        inside->setContentsMargins(4, 4, 4, 4);
        inside->setSpacing(8);
        stack->addWidget(box);
        return inside;
    };

    QVBoxLayout* catchUpPanel = panel();
    auto* top = new QHBoxLayout;
    top->addWidget(heading("Catch Up"));
    top->addStretch(1);
    speed_ = new QComboBox;
    speed_->setAccessibleName("Speed");
    // Each item carries the speed itself as its data beside the title. speed() reads that data
    // back, so the wording of a title has no effect on the value given to the action.
    for (double s : returnSpeeds) speed_->addItem(QString::fromStdString(ReturnToLiveTexts::speedTitle(s)), s);
    speed_->setCurrentIndex(0);
    speed_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    speed_->setToolTip("How much faster Program plays while it catches up. Its sound keeps its pitch.");
    top->addWidget(speed_);
    catchUpPanel->addLayout(top);
    catchUpPanel->addWidget(explanation(
        "Program plays a little faster and pauses shorten until it reaches Live, then it switches to the input at a "
        "pause. Nothing is skipped that anyone would notice. As it nears Live your time to cut shrinks: Minimum "
        "Delay no longer holds Program."));
    auto* catchUpRow = new QHBoxLayout;
    estimate_ = new QLabel;
    estimate_->setObjectName("catchUpEstimate");
    estimate_->setFont(Fonts::text(12));
    estimate_->setForegroundRole(QPalette::PlaceholderText);
    catchUpRow->addWidget(estimate_);
    catchUpRow->addStretch(1);
    catchUp_ = new QPushButton("Catch Up");
    // A push button in a QDialog is auto-default unless told otherwise, and Enter would then press
    // it. Each button of the sheet switches this off, so that Enter does not start or stop a
    // return that way.
    catchUp_->setAutoDefault(false);
    setBorderedProminent(catchUp_, true, {}, {}, 12);
    catchUpRow->addWidget(catchUp_);
    catchUpPanel->addLayout(catchUpRow);

    QVBoxLayout* breakPanel = panel();
    breakPanel->addWidget(heading("After the Break"));
    breakPanel->addWidget(explanation(
        "Put a video or slide on Program as usual. When it ends, or you press Back, Program goes to Live instead of "
        "the delay. Viewers miss only what happened during the break."));
    auto* breakRow = new QHBoxLayout;
    breakRow->addStretch(1);
    afterBreak_ = new QPushButton("Live After the Break");
    afterBreak_->setAutoDefault(false);
    breakRow->addWidget(afterBreak_);
    breakPanel->addLayout(breakRow);

    QVBoxLayout* nowPanel = panel();
    nowPanel->addWidget(heading("Now"));
    // Starts empty; refreshFigures() writes the line from the current delay.
    skip_ = explanation("");
    skip_->setObjectName("skipLine");
    nowPanel->addWidget(skip_);
    auto* nowRow = new QHBoxLayout;
    transition_ = new SegmentedControl({"Cut", "Fade"});
    transition_->setAccessibleName("Transition");
    // Preselects Fade. nowTransition() goes by the index, so the order of the two titles above is
    // part of its meaning.
    transition_->setCurrentIndex(1);
    nowRow->addWidget(transition_);
    nowRow->addStretch(1);
    goLiveNow_ = new QPushButton("Go Live Now");
    goLiveNow_->setAutoDefault(false);
    nowRow->addWidget(goLiveNow_);
    nowPanel->addLayout(nowRow);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    stayDelayed_ = new QPushButton("Stay Delayed");
    stayDelayed_->setAutoDefault(false);
    bottom->addWidget(stayDelayed_);
    stack->addLayout(bottom);
    // Added first, which makes the choices page 0 and the running return page 1. refresh() and
    // showsRunning() use these numbers, so the two addWidget calls must keep their order.
    faces_->addWidget(choices);

    // The running return.
    auto* runningFace = new QWidget;
    auto* runningColumn = new QVBoxLayout(runningFace);
    runningColumn->setContentsMargins(0, 0, 0, 0);
    runningColumn->setSpacing(14);
    runningText_ = new QLabel;
    runningText_->setObjectName("runningText");
    runningText_->setWordWrap(true);
    runningColumn->addWidget(runningText_);
    auto* runningRow = new QHBoxLayout;
    runningRow->addStretch(1);
    close_ = new QPushButton("Close");
    close_->setAutoDefault(false);
    stop_ = new QPushButton("Stay Delayed");
    stop_->setAutoDefault(false);
    stop_->setToolTip("Stay Delayed. The return stops; Program stays as far behind Live as it is now.");
    runningRow->addWidget(close_);
    runningRow->addWidget(stop_);
    runningColumn->addLayout(runningRow);
    runningColumn->addStretch(1);
    faces_->addWidget(runningFace);

    // Connected after the whole sheet is built. Adding the first speed already changes the combo
    // box's index, and a connection made before that would run refreshFigures() while estimate_
    // and skip_ do not yet point to labels.
    connect(speed_, &QComboBox::currentIndexChanged, this, [this] { refreshFigures(); });
    // The speed is read at the click, as is the transition for Go Live Now, so the action gets
    // what the pickers show at that moment.
    connect(catchUp_, &QPushButton::clicked, this, [this] { actions_.startReturnToLive(speed()); });
    connect(afterBreak_, &QPushButton::clicked, this, [this] { actions_.armReturnToLiveAfterMedia(); });
    connect(goLiveNow_, &QPushButton::clicked, this, [this] { actions_.returnToLiveNow(nowTransition()); });
    // Stay Delayed with no return running, and Close with one, only close the sheet (as Esc does).
    connect(stayDelayed_, &QPushButton::clicked, this, &QDialog::reject);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // Unlike Close, this leaves the sheet open. The choices come back through refresh() once the
    // model reports no progress any more.
    connect(stop_, &QPushButton::clicked, this, [this] { actions_.stayDelayed(); });

    // Fills the labels and the enabled states before the first change arrives. It writes to both
    // faces, so it has to follow their construction.
    refresh();
    connections_ = watch([this] { refresh(); });
    using Field = ClocksSnapshot::Field;
    // A clock tick rewrites the three figure lines alone; the face and the enabled buttons follow
    // the watch.
    for (Field field : {Field::delayFrames, Field::programFrame, Field::programLiveFrame, Field::liveFrame})
        connections_.push_back(clocks.connect(field, [this] { refreshFigures(); }));
}

// Clears the connections before the members go, because their callbacks capture this and write to
// the labels.
ReturnToLiveSheet::~ReturnToLiveSheet() { connections_.clear(); }

double ReturnToLiveSheet::speed() const { return speed_->currentData().toDouble(); }

// Index 0 is Cut; any other index gives the fade.
TransitionStyle ReturnToLiveSheet::nowTransition() const {
    return transition_->currentIndex() == 0 ? TransitionStyle::cut() : TransitionStyle::fade(0.5);
}

bool ReturnToLiveSheet::showsRunning() const { return faces_->currentIndex() == 1; }

// QDialog's accept() and reject() both end here, so Close, the Stay Delayed of the choices and Esc
// share one place that clears the flag. The base call comes first, so the sheet is already hidden
// when observers of the flag hear of it.
void ReturnToLiveSheet::done(int result) {
    QDialog::done(result);
    // However the sheet went, the model no longer presents it.
    edits_.isReturnToLiveSheetPresented.set(false);
}

// The progress value is the switch between the faces: with one, the running text shows; without
// one, the choices do. It is read anew on each call, so the sheet also follows a return that was
// started or ended somewhere else.
void ReturnToLiveSheet::refresh() {
    const auto& progress = edits_.returnToLiveProgress();
    faces_->setCurrentIndex(progress ? 1 : 0);
    if (progress) runningText_->setText(QString::fromStdString(ReturnToLiveTexts::running(*progress)));
    const bool canCatchUp = status_.canCatchUpToLive();
    catchUp_->setEnabled(canCatchUp);
    catchUp_->setToolTip(canCatchUp ? "Catch Up. Starts now; Stay Delayed stops it."
                                    : "Catch Up works while the delay plays on Program.");
    // The three ways out have separate conditions. Go Live Now needs just the delay to be switched
    // on, so it can stay available while Catch Up is refused.
    afterBreak_->setEnabled(status_.canArmReturnAfterMedia());
    goLiveNow_->setEnabled(settings_.programDelayEnabled());
    refreshFigures();
}

// The three lines share one reading of the delay, so they agree with each other within an update.
// The estimate depends on the picked speed too, which is why a change of speed comes here.
void ReturnToLiveSheet::refreshFigures() {
    const double behind = status_.delayFigures().viewerDelaySeconds();
    behind_->setText(QString::fromStdString(ReturnToLiveTexts::behindLine(
        settings_.programDelayEnabled(), program_.programDelay().state == ProgramDelayState::off(), behind)));
    estimate_->setText(QString::fromStdString(ReturnToLiveTexts::catchUpEstimate(behind, speed())));
    skip_->setText(QString::fromStdString(ReturnToLiveTexts::skipLine(behind)));
}

}  // namespace velmorant
