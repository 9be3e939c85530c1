#include "ui/kit/QuestionBox.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QString>

namespace velmorant {

void setQuestion(QMessageBox& box, const QString& question) {
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setText(question);
}

}  // namespace velmorant
