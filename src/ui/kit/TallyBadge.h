#pragma once
// The on-air badge of Program: a plain label while nothing is sent or the delay is building, a
// coloured capsule otherwise (on-air red for on air and emergency, the caution colour for the
// holds). A hold with its start date shows a running timer, redrawn once a second on a schedule
// that starts at that date.
//
// `derive` is the whole of what the badge shows, as a pure function of its fields, the time and
// the accessibility settings; `TallyBadgeView` only draws it.
#include <functional>
#include <optional>
#include <string>

#include <QColor>
#include <QTimer>
#include <QWidget>

#include "base/Json.h"
#include "control/TallyKind.h"
#include "ui/kit/AccessibilitySettings.h"

namespace velmorant {

class PulseAnimation;

struct TallyBadge {
    using Kind = TallyKind;

    std::string title;
    Kind kind = Kind::noOutput;
    bool compact = false;
    std::optional<std::string> help;
    std::optional<std::string> spokenTitle;
    std::optional<Date> holdSince;
    bool operator==(const TallyBadge&) const = default;

    static const char* symbol(Kind kind);
    static const char* defaultHelp(Kind kind) { return tallyDefaultHelp(kind); }

    struct ViewState {
        bool capsule = false;
        /// The shown text: the title, with the hold timer when one runs.
        std::string text;
        std::string symbol;
        /// Capsule fill, and the text colour (capsule) or foreground (plain label).
        QColor fill;
        QColor foreground;
        /// A white ring 1 px wide, 2 px inside the capsule's edge.
        bool ring = false;
        /// The capsule's fixed height; 0 for the plain label.
        int height = 0;
        bool pulses = false;
        /// The hold timer runs: redraw once a second.
        bool timerRuns = false;
        std::string toolTip;
        std::string accessibleName;
        std::string accessibleValue;
        bool operator==(const ViewState&) const = default;
    };
    /// Whole seconds held at `now` (truncated; below 1 s or negative counts as 0).
    static int64_t heldSeconds(Date since, Date now);
    static ViewState derive(const TallyBadge& badge, Date now, const AccessibilitySettings::Values& accessibility,
                            ColorScheme scheme);
};

class TallyBadgeView : public QWidget {
public:
    explicit TallyBadgeView(QWidget* parent = nullptr);
    /// The clock of the hold timer (the system clock unless a test gives one).
    void setClock(std::function<Date()> now) { now_ = std::move(now); }
    void setBadge(TallyBadge badge);
    const TallyBadge& badge() const { return badge_; }
    const TallyBadge::ViewState& viewState() const { return state_; }
    bool isPulsing() const;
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
};

}  // namespace velmorant
