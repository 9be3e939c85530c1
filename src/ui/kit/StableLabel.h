#pragma once
// The view of a label (title and symbol) that keeps the width of its widest variant, so a
// control does not change size when its text changes among known variants. Only the current
// variant is shown and read by accessibility.
#include <QWidget>

#include "ui/kit/model/StableLabel.h"

namespace velmorant {

class StableLabelView : public QWidget {
public:
    explicit StableLabelView(QWidget* parent = nullptr);
    void setLabel(StableLabel label);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize sizeOf(const StableLabel::Variant& variant) const;

    StableLabel label_;
};

}  // namespace velmorant
