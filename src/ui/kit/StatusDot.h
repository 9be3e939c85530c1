#pragma once
// Small state marks: a dot ("circle.fill" at 7 pt) in its colour while on, else the secondary
// colour at 40 % opacity, and a named symbol in a colour. Either pulses while asked to and reduce
// motion is off. Hidden from accessibility: the caller's text carries the meaning.
#include <string>

#include <QColor>
#include <QWidget>

#include "base/Connection.h"
#include "ui/kit/model/StatusDot.h"

namespace velmorant {

class PulseAnimation;

/// Draws a StatusDot or a StatusSymbol.
class StatusMarkView : public QWidget {
public:
    explicit StatusMarkView(QWidget* parent = nullptr);
    void setDot(const StatusDot& dot);
    void setSymbol(const StatusSymbol& symbol, int pixelSize = 14);
    bool isPulsing() const;
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbolName_;
    QColor color_;
    bool isDot_ = true;
    int size_ = 10;
    PulseAnimation* pulse_ = nullptr;
};

}  // namespace velmorant
