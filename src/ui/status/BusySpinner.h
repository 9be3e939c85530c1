#pragma once
// A small indeterminate progress mark: an arc that turns while the spinner is shown (it stands
// still while reduce motion is on).
#include <QTimer>
#include <QWidget>

namespace velmorant {

class BusySpinner : public QWidget {
public:
    explicit BusySpinner(int size = 12, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int size_;
    int angle_ = 0;
    QTimer timer_;
};

}  // namespace velmorant
