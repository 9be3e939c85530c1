#include "ui/frame/WindowSheets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ingest/srt/SRTInputSetting.h"

namespace velmorant {

namespace {

QPushButton* addButton(QLayout* layout, const QString& objectName, const QString& title) {
    auto* button = new QPushButton(title);
    button->setObjectName(objectName);
    // Return in a sheet's field must not press a row's button.
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

}  // namespace

PlaceholderSheet::PlaceholderSheet(const QString& name, const QString& title, QWidget* parent) : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    auto* heading = new QLabel(title);
    heading->setObjectName("title");
    column->addWidget(heading);
    body_ = new QWidget;
    body_->setLayout(new QVBoxLayout);
    body_->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body_);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    QPushButton* close = addButton(bar, "close", "Close");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    column->addLayout(bar);
}

GoLiveSheet::GoLiveSheet(AppState&, QWidget* parent) : PlaceholderSheet("GoLiveSheet", "Go Live", parent) {}

ReturnToLiveSheet::ReturnToLiveSheet(AppState&, QWidget* parent)
    : PlaceholderSheet("ReturnToLiveSheet", "Return to Live", parent) {}

ShowChecklist::ShowChecklist(AppState& state, Close close, QWidget* parent) : QDialog(parent) {
    setObjectName("ShowChecklist");
    setWindowTitle("Get Ready for the Show");
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel("Get Ready for the Show"));
    auto row = [&](const QString& name, const QString& label, const QString& title, std::function<void()> action) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(label), 1);
        QPushButton* button = addButton(line, name, title);
        connect(button, &QPushButton::clicked, this, std::move(action));
        column->addLayout(line);
    };
    row("input", "Input", "Select Input\u2026", [close] { close(ChecklistFollowUp::selectInput()); });
    row("picture", "Picture", "Start Recording", [&state] { state.startCapture(); });
    row("output", "Program output", "Output Window", [&state] { state.toggleOutputWindow(); });
    row("stream", "Stream", "Set Up Stream\u2026", [close] { close(ChecklistFollowUp::open(ShelfTab::stream)); });
    row("streamTest", "Stream connection", "Test Connection", [&state] { state.testStreamConnection(); });
    row("drive", "Recording drive", "Recordings\u2026", [close] { close(ChecklistFollowUp::open(ShelfTab::recordings)); });
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    QPushButton* done = addButton(bar, "close", "Close");
    done->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));
    connect(done, &QPushButton::clicked, this, [close] { close(std::nullopt); });
    column->addLayout(bar);
}

QPushButton* ShowChecklist::button(const QString& row) const {
    return findChild<QPushButton*>(row);
}

EditHistoryPopover::EditHistoryPopover(AppState& state, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent) {
    setObjectName("EditHistoryPopover");
    setAccessibleName("Edit history");
    setFixedWidth(360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(new QLabel("Edit History"));
    column->addWidget(new QLabel("No edits yet"));
    auto* actions = new QHBoxLayout;
    undo_ = addButton(actions, "undo", "Undo Edit");
    redo_ = addButton(actions, "redo", "Redo Edit");
    QPushButton* clear = addButton(actions, "clear", "Clear Points");
    column->addLayout(actions);
    connect(undo_, &QPushButton::clicked, this, [&state] { state.undoEdit(); });
    connect(redo_, &QPushButton::clicked, this, [&state] { state.redoEdit(); });
    connect(clear, &QPushButton::clicked, this, [&state] { state.clearEdit(); });

    reason_ = new QLineEdit(QString::fromStdString(state.delayEditsModel.editReason()));
    reason_->setObjectName("reason");
    reason_->setAccessibleName("Reason for the next removal");
    reason_->setPlaceholderText("Reason (optional), then Return");
    column->addWidget(reason_);
    connect(reason_, &QLineEdit::textEdited, this,
            [&state](const QString& text) { state.delayEditsModel.editReason.set(text.toStdString()); });
    reasonChanged_ = state.delayEditsModel.editReason.connect([this](const std::string& reason) {
        if (reason_->text().toStdString() != reason) reason_->setText(QString::fromStdString(reason));
    });
    connect(reason_, &QLineEdit::returnPressed, this, [dismiss = std::move(dismiss)] {
        if (dismiss) dismiss();
    });
}

EditHistorySheet::EditHistorySheet(AppState& state, QWidget* parent) : QDialog(parent) {
    setObjectName("EditHistorySheet");
    setWindowTitle("Edit History");
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    panel_ = new EditHistoryPopover(state, [this] { reject(); });
    column->addWidget(panel_, 0, Qt::AlignHCenter);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 12, 12, 12);
    bar->addStretch();
    done_ = addButton(bar, "done", "Done");
    connect(done_, &QPushButton::clicked, this, &QDialog::reject);
    column->addLayout(bar);
}

}  // namespace velmorant
