#pragma once
// Small state marks: a dot ("circle.fill" at 7 pt) in its colour while on, else the secondary
// colour at 40 % opacity, and a named symbol in a colour. Either pulses while asked to and reduce
// motion is off. Hidden from accessibility: the caller's text carries the meaning.
#include <string>

#include <QColor>
#include <QWidget>

#include "base/Connection.h"

namespace velmorant {

class PulseAnimation;

struct StatusDot {
    QColor color;
    bool on = false;
    bool pulse = false;
    bool operator==(const StatusDot&) const = default;

    /// The colour drawn for `dot` on a backdrop of `secondary`.
    static QColor drawnColor(const StatusDot& dot, const QColor& secondary);
};

struct StatusSymbol {
    std::string systemName;
    QColor color;
    bool pulse = false;
    bool operator==(const StatusSymbol&) const = default;
};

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
