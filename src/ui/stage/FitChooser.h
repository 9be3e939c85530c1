#pragma once
// Ordered candidate layouts: of its candidates, the chooser shows the first whose ideal length
// along its axis fits the length it was given, else the last. A candidate's ideal width is its
// size hint's; its ideal height is its height for the chooser's width when it has one, else its
// size hint's. Every candidate is laid out at the chooser's full size; only the chosen one shows.
#include <vector>

#include <QWidget>

namespace velmorant {

class FitChooser : public QWidget {
public:
    enum class Axis { horizontal, vertical };

    explicit FitChooser(Axis axis, QWidget* parent = nullptr);
    /// Adds the next candidate (the chooser takes it).
    void add(QWidget* candidate);
    const std::vector<QWidget*>& candidates() const { return candidates_; }

    /// The position of the candidate shown at `size`.
    int choiceFor(QSize size) const;
    /// The position of the candidate shown now.
    int chosen() const { return choiceFor(size()); }
    QWidget* chosenWidget() const { return candidates_.empty() ? nullptr : candidates_[size_t(chosen())]; }
    /// The candidate's ideal length along the axis at `size`.
    int idealLength(const QWidget* candidate, QSize size) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void choose();

    Axis axis_;
    std::vector<QWidget*> candidates_;
};

}  // namespace velmorant
