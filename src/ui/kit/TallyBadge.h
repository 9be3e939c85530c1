#pragma once
// The on-air badge of Program: a plain label while nothing is sent or the delay is building, a
// coloured capsule otherwise (on-air red for on air and emergency, the caution colour for the
// holds). A hold with its start date shows a running timer, redrawn once a second on a schedule
// that starts at that date.
//
// `TallyBadge::derive` (the model library) is the whole of what the badge shows;
// `TallyBadgeView` only draws it.
#include <functional>
#include <optional>
#include <utility>

#include <QString>
#include <QTimer>
#include <QWidget>

#include "base/Connection.h"
#include "base/Json.h"
#include "ui/kit/CachedLayer.h"
#include "ui/kit/model/TallyBadge.h"

namespace velmorant {

class PulseAnimation;

class TallyBadgeView : public QWidget {
public:
    explicit TallyBadgeView(QWidget* parent = nullptr);
    /// The clock of the hold timer (the system clock unless a test gives one).
    void setClock(std::function<Date()> now) { now_ = std::move(now); }
    void setBadge(TallyBadge badge);
    const TallyBadge& badge() const { return badge_; }
    const TallyBadge::ViewState& viewState() const { return state_; }
    bool isPulsing() const;
    /// How many times the badge was drawn rather than blitted.
    int layerDraws() const { return layer_.draws(); }
    /// Derives and draws again from the clock (the hold timer's tick).
    void refresh();
    /// The hold timer's next tick, in milliseconds; none while no timer runs.
    std::optional<int> nextTickMilliseconds() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void scheduleTick();

    TallyBadge badge_;
    TallyBadge::ViewState state_;
    std::function<Date()> now_;
    QTimer tick_;
    PulseAnimation* pulse_ = nullptr;
    Connection accessibility_;
    /// The badge as drawn for its state and font.
    CachedLayer<std::pair<TallyBadge::ViewState, QString>> layer_;
};

}  // namespace velmorant
