#pragma once
// The mark of a shelf tab's button, drawn from its `TabStatus::Mark`.
#include <QColor>
#include <QString>
#include <QWidget>

#include "ui/shelf/model/TabStatus.h"

namespace velmorant {

/// The mark of a tab button: nothing, a 6 px dot with 3 px around it, or a count in a capsule
/// (#00646E in both appearances, white semibold digits, at least 14 px square).
class TabBadge : public QWidget {
public:
    explicit TabBadge(QWidget* parent = nullptr);
    void setMark(const TabStatus::Mark& mark);
    const TabStatus::Mark& mark() const { return mark_; }
    QSize sizeHint() const override;

    /// The count capsule's fill.
    static QColor capsuleColour();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString countText() const;
    TabStatus::Mark mark_ = TabStatus::None{};
};

}  // namespace velmorant
