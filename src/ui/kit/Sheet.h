#pragma once
// A sheet: a dialog modal to its window only, opened without a nested event loop so that tests
// (and the rest of the application) keep running while it is up. `onClose` hears how it ended.
#include <functional>

#include <QDialog>

namespace velmorant {

class Sheet : public QDialog {
public:
    explicit Sheet(QWidget* window);
    /// Shows the sheet over its window; returns at once.
    void present();
    bool isPresented() const { return isVisible(); }
    /// Called once per presentation with QDialog::Accepted or Rejected.
    std::function<void(int)> onClose;
};

}  // namespace velmorant
