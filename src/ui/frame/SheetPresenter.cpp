#include "ui/frame/SheetPresenter.h"

#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "app/AppState.h"
#include "app/MainScheduler.h"
#include "base/MainScheduler.h"
#include "ui/delay/model/BandModelWatch.h"
#include "ui/frame/WindowSheets.h"
#include "ui/inputsetup/DeviceSelectionView.h"

namespace velmorant {

namespace {

constexpr std::array allSheets{SheetPresenter::Sheet::inputPicker, SheetPresenter::Sheet::youTubeInput,
                               SheetPresenter::Sheet::goLive,      SheetPresenter::Sheet::checklist,
                               SheetPresenter::Sheet::editHistory, SheetPresenter::Sheet::returnToLive,
                               SheetPresenter::Sheet::srtInput};

}  // namespace

SheetPresenter::SheetPresenter(AppState& state, RootView& root, QWidget* window)
    : QObject(window), state_(state), root_(root), window_(window) {
    auto follow = [this](const auto&) { evaluate(); };
    connections_.push_back(state_.isDeviceSheetPresented.connect(follow));
    connections_.push_back(state_.isYouTubeInputSheetPresented.connect(follow));
    connections_.push_back(state_.streamsModel.isGoLiveSheetPresented.connect(follow));
    connections_.push_back(state_.delayEditsModel.isReturnToLiveSheetPresented.connect(follow));
    connections_.push_back(state_.srtInputSheet.connect(follow));
    window_->installEventFilter(this);
}

// The dialogs are the window's children and go with it; the connections to them end with this.
SheetPresenter::~SheetPresenter() = default;

std::optional<SheetPresenter::Sheet> SheetPresenter::shown() const { return sheet_; }

bool SheetPresenter::isRaised(Sheet sheet) const {
    switch (sheet) {
        case Sheet::inputPicker: return state_.isDeviceSheetPresented();
        case Sheet::youTubeInput: return state_.isYouTubeInputSheetPresented();
        case Sheet::goLive: return state_.streamsModel.isGoLiveSheetPresented();
        case Sheet::checklist: return root_.isChecklistPresented();
        case Sheet::editHistory: return root_.isEditHistoryPresented();
        case Sheet::returnToLive: return state_.delayEditsModel.isReturnToLiveSheetPresented();
        case Sheet::srtInput: return state_.srtInputSheet().has_value();
    }
    return false;
}

void SheetPresenter::evaluate() {
    // A sheet whose flag was cleared closes at once; what opens next waits for the next turn.
    if (sheet_ && !isRaised(*sheet_) && !evaluating_) evaluateNow();
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        evaluateNow();
    });
}

void SheetPresenter::evaluateNow() {
    // A dialog that closes while the flags are read comes back here: the pass runs again.
    if (evaluating_) {
        again_ = true;
        return;
    }
    evaluating_ = true;
    do {
        again_ = false;
        step();
    } while (again_);
    evaluating_ = false;
}

void SheetPresenter::step() {
    if (sheet_) {
        if (!isRaised(*sheet_)) {
            if (QPointer<QDialog> dialog = dialog_) dialog->reject();
            return;
        }
        // The SRT sheet belongs to one request: another request gets a sheet of its own.
        if (*sheet_ == Sheet::srtInput && state_.srtInputSheet()->id != srtRequest_) {
            withdraw();
            open(Sheet::srtInput);
        }
        return;
    }
    if (!window_->isVisible()) return;
    for (Sheet sheet : allSheets) {
        if (isRaised(sheet)) {
            open(sheet);
            return;
        }
    }
}

QDialog* SheetPresenter::build(Sheet sheet) {
    switch (sheet) {
        case Sheet::inputPicker: {
            // The picker shows the SRT input sheet over itself for its own requests.
            DeviceSelectionEnvironment environment;
            environment.makeSRTSheet = [this](const SRTInputSheetRequest& request, QWidget* parent) -> QDialog* {
                return new SRTInputSheet(state_, state_, state_.settings(), state_.alertsModel, request, parent);
            };
            environment.openSettings = [this] {
                if (openSettingsWindow) openSettingsWindow();
            };
            environment.handOver = [this](std::function<void()> work) {
                MainScheduler& scheduler = state_.scheduler ? *state_.scheduler : QtMainScheduler::shared();
                handOver_ = scheduler.after(0.35, std::move(work));
            };
            return new DeviceSelectionView(state_, std::move(environment), window_);
        }
        case Sheet::youTubeInput:
            return new AddFromYouTubeSheet(state_, state_, state_.mediaModel, state_, state_, std::nullopt, true,
                                           state_.youTubeInputPrefill().value_or(""), window_);
        case Sheet::goLive: return new GoLiveSheet(state_, window_);
        case Sheet::checklist:
            return new ShowChecklist(
                state_, [this](std::optional<ChecklistFollowUp> followUp) { root_.closeChecklist(followUp); }, window_,
                openSettingsWindow, screens);
        case Sheet::editHistory: return new EditHistorySheet(state_, window_);
        case Sheet::returnToLive:
            return new ReturnToLiveSheet(state_, state_, state_, state_.delayEditsModel, state_.clocks, state_.settings(),
                                         bandModelWatch(state_), window_);
        case Sheet::srtInput:
            return new SRTInputSheet(state_, state_, state_.settings(), state_.alertsModel, *state_.srtInputSheet(),
                                     window_);
    }
    return nullptr;
}

void SheetPresenter::open(Sheet sheet) {
    QDialog* dialog = build(sheet);
    dialog->setWindowModality(Qt::WindowModal);
    connect(dialog, &QDialog::finished, this, [this, dialog](int) { finished(dialog); });
    sheet_ = sheet;
    dialog_ = dialog;
    srtRequest_.reset();
    if (sheet == Sheet::srtInput) srtRequest_ = state_.srtInputSheet()->id;
    dialog->open();
}

void SheetPresenter::withdraw() {
    if (QDialog* dialog = dialog_) {
        disconnect(dialog, nullptr, this, nullptr);
        dialog->hide();
        dialog->deleteLater();
    }
    dialog_ = nullptr;
    sheet_.reset();
    srtRequest_.reset();
}

void SheetPresenter::finished(QDialog* dialog) {
    if (dialog != dialog_ || !sheet_) return;
    const Sheet sheet = *sheet_;
    withdraw();
    // Closed because the window went: the flag stays for when it is back.
    if (!window_->isVisible()) return;
    writeBack(sheet);
    // The dismissal runs once the dialog has gone.
    QTimer::singleShot(0, this, [this, sheet] { dismissed(sheet); });
    evaluate();
}

void SheetPresenter::writeBack(Sheet sheet) {
    switch (sheet) {
        case Sheet::inputPicker: state_.isDeviceSheetPresented.set(false); break;
        case Sheet::youTubeInput:
            // One showing consumes the prefill; cleared at once so that a new one set after the
            // sheet closed survives.
            state_.youTubeInputPrefill.set(std::nullopt);
            state_.isYouTubeInputSheetPresented.set(false);
            break;
        case Sheet::goLive: state_.streamsModel.isGoLiveSheetPresented.set(false); break;
        case Sheet::checklist: root_.setChecklistPresented(false); break;
        case Sheet::editHistory: root_.setEditHistoryPresented(false); break;
        case Sheet::returnToLive: state_.delayEditsModel.isReturnToLiveSheetPresented.set(false); break;
        case Sheet::srtInput: state_.srtInputSheet.set(std::nullopt); break;
    }
}

void SheetPresenter::dismissed(Sheet sheet) {
    if (sheet == Sheet::checklist) root_.checklistDidClose();
}

bool SheetPresenter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && !event->spontaneous()) {
        // Off screen the sheets go without an answer; back on screen the raised flags open again.
        if (event->type() == QEvent::Hide) withdraw();
        if (event->type() == QEvent::Show) evaluate();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velmorant
