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


SRTInputSheet::SRTInputSheet(AppState&, SRTInputSheetRequest request, QWidget* parent)
    : PlaceholderSheet("SRTInputSheet", request.setting ? "Edit SRT Input" : "Add SRT Input", parent),
      request_(std::move(request)) {
    auto* summaryLabel = new QLabel(request_.setting ? QString::fromStdString(request_.setting->name + " \u2014 " +
                                                                              summary(*request_.setting))
                                                     : QString("New SRT input"));
    summaryLabel->setObjectName("setting");
    body()->layout()->addWidget(summaryLabel);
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
