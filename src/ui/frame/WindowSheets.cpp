#include "ui/frame/WindowSheets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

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

EditHistorySheet::EditHistorySheet(const PanelMaker& makePanel, QWidget* parent) : QDialog(parent) {
    setObjectName("EditHistorySheet");
    setWindowTitle("Edit History");
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    panel_ = makePanel([this] { reject(); });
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
