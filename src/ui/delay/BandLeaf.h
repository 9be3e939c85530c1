#pragma once
// The band's one-line values: the clocks, the dash and the delay figure. Each works out its own
// line from the model when one of the clock positions it reads changes (or when the band asks
// after a model change) and repaints only when the line differs. A leaf paints its own
// background in the band's fill, so a repaint stays inside it and the band never redraws for a
// clock tick. Its width is that of the widest text it can show, so a tick never moves the band.
#include <functional>
#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QWidget>

#include "app/Clocks.h"
#include "base/Connection.h"

namespace velmorant {

struct BandLine {
    std::string text;
    QColor colour;
    /// Every text the leaf must be as wide as, besides `text`.
    std::vector<std::string> widths;
    std::string spoken;
    bool operator==(const BandLine&) const = default;
};

/// The band's solid fill under `widget`'s appearance: the window colour with a light veil of
/// the primary colour.
QColor bandFill(const QWidget* widget);

class BandLeaf : public QWidget {
public:
    BandLeaf(Clocks& clocks, QFont font, ClocksSnapshot::FieldSet fields, std::function<BandLine()> compute,
             QWidget* parent = nullptr);

    /// Works the line out again (the band saw a model value change).
    void refresh();
    const BandLine& line() const { return line_; }
    QString shownText() const { return QString::fromStdString(line_.text); }
    /// The y of the text's baseline inside the leaf.
    int valueBaseline() const;
    int paints() const { return paints_; }
    /// A clickable leaf tells its click listeners and shows a soft plate while the pointer is
    /// over it.
    void setClickable(bool clickable);
    [[nodiscard]] Connection connectClick(std::function<void()> listener) {
        return clickListeners_.connect(std::move(listener));
    }
    bool hovering() const { return hovering_; }
    /// Lets the text shrink down to `scale` of its font size when the leaf is given less than
    /// its width, before it is cut (1, the default: never shrinks).
    void setMinimumScale(double scale) { minimumScale_ = scale; }
    /// The font the line is painted in at the leaf's present width.
    QFont paintFont() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int widest() const;

    std::function<BandLine()> compute_;
    BandLine line_;
    bool clickable_ = false;
    bool hovering_ = false;
    double minimumScale_ = 1;
    int paints_ = 0;
    Signal<> clickListeners_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
