#pragma once
// A sheet: a dialog modal to its window only, opened without a nested event loop so that tests
// (and the rest of the application) keep running while it is up. Its close listeners hear how it
// ended.
#include <functional>

#include <QDialog>

#include "base/Connection.h"

namespace velmorant {

class Sheet : public QDialog {
public:
    explicit Sheet(QWidget* window);
    /// Shows the sheet over its window; returns at once.
    void present();
    bool isPresented() const { return isVisible(); }
    /// Told once per presentation with QDialog::Accepted or Rejected.
    [[nodiscard]] Connection connectClose(std::function<void(int)> listener) {
        return closed_.connect(std::move(listener));
    }

private:
    Signal<int> closed_;
};

}  // namespace velmorant
