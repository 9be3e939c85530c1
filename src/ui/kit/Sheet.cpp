/*
 * Forwards QDialog's finished result to the closed_ signal, so accept, reject and done all notify
 * listeners.
 */
#include "ui/kit/Sheet.h"

namespace velmorant {

Sheet::Sheet(QWidget* window) : QDialog(window, Qt::Sheet) {
    setWindowModality(Qt::WindowModal);
    connect(this, &QDialog::finished, this, [this](int result) {
        closed_.emit(result);
    });
}

void Sheet::present() { open(); }

}  // namespace velmorant
