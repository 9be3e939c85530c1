#pragma once
// The view of the safety badge (ui/kit/model/SafetyBadge.h): the shield symbol and the title in
// the level's ink, as one accessibility element.
#include <QColor>
#include <QWidget>

#include "delay/ProgramDelayState.h"
#include "ui/kit/model/SafetyBadge.h"

namespace velmorant {

class SafetyBadgeView : public QWidget {
public:
    explicit SafetyBadgeView(QWidget* parent = nullptr);
    void setLevel(SafetyLevel level);
    const SafetyBadge::ViewState& viewState() const { return state_; }
    /// The colour the text is drawn in now.
    QColor ink() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SafetyBadge::ViewState state_;
};

}  // namespace velmorant
