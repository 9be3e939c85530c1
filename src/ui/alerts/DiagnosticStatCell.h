#pragma once
// One figure of the diagnostics pane, drawn by the cell itself: the title, the value (with the
// role's symbol and ink when the figure needs attention) and the detail, over a rounded fill that
// shows while the figure is highlighted. Its size does not depend on its texts, so a new value
// repaints this cell alone and never lays out the grid again. A text cut to its line (the value
// after shrinking to 0.8 of its size) puts the whole figure, as spoken, in the tool tip. Main
// thread only.
#include <QWidget>

#include "ui/alerts/model/DiagnosticStats.h"

class QVariantAnimation;

namespace velmorant {

class DiagnosticStatCell final : public QWidget {
public:
    explicit DiagnosticStatCell(QWidget* parent = nullptr);

    /// Shows `stat`; returns how many of its three texts changed (nothing is redrawn for 0).
    int setStat(const DiagnosticStat& stat);
    const DiagnosticStat& stat() const { return stat_; }

    /// Lights or clears the highlight fill: eased out over 0.15 s on, 0.6 s off when `animated`,
    /// else at once.
    void setHighlighted(bool highlighted, bool animated);
    bool isHighlighted() const { return highlighted_; }
    /// How much of the fill shows now, 0 to 1.
    double highlightLevel() const { return level_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// The margin the highlight fill reaches beyond the texts.
    static constexpr int fillMargin = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();

    DiagnosticStat stat_;
    bool highlighted_ = false;
    double level_ = 0;
    QVariantAnimation* fade_;
};

}  // namespace velmorant
