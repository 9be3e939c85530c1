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
