#pragma once
// A plain widget that paints itself as a rounded rectangle filled with a colour asked for at
// each paint (so it follows the appearance it is drawn in).
#include <functional>

#include <QColor>
#include <QWidget>

namespace velmorant {

class RoundedPanel : public QWidget {
public:
    RoundedPanel(double radius, std::function<QColor(const QWidget&)> fill, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double radius_;
    std::function<QColor(const QWidget&)> fill_;
};

}  // namespace velmorant
