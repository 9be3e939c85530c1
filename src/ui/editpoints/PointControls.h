#pragma once
// The controls the edit and clip groups are built of: the accessibility texts and named actions
// a control carries, the ink applied only while a control is enabled, the push button with a
// `StableLabel`, the point button and the small badges that hang over a control's corner.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAccessible>
#include <QColor>
#include <QPushButton>
#include <QWidget>

#include "ui/editpoints/model/EditPointsRules.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/StableLabel.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

/// Draws `widget`'s `role` text in `ink` while it is enabled; none, or a disabled widget, keeps
/// the inherited colours, so a disabled control keeps the system's disabled look.
void applyInkWhenEnabled(QWidget* widget, QPalette::ColorRole role, const std::optional<QColor>& ink);

/// A bordered push button whose content is a `StableLabelView`: it keeps the width of the
/// label's widest variant.
class StableLabelButton : public QPushButton {
public:
    explicit StableLabelButton(QWidget* parent = nullptr);
    /// No-op when equal to what is shown.
    void setLabel(StableLabel label);
    const StableLabel& label() const { return label_; }
    StableLabelView* labelView() const { return labelView_; }
    void setInk(const std::optional<QColor>& ink);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void centreLabel();
    StableLabelView* labelView_;
    StableLabel label_;
};

/// A point (In or Out) of the edit or clip group: its title in the role's ink while set.
class PointButton : public QPushButton {
public:
    PointButton(std::string title, std::string key, Theme::Role role, std::function<void()> action,
                QWidget* parent = nullptr);
    void setIsSet(bool isSet);
    bool isSet() const { return isSet_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyInk();
    std::string title_;
    Theme::Role role_;
    bool isSet_ = false;
};

/// A small badge drawn over a control's corner, offset by `(dx, dy)` from the corner
/// (right and up are positive), that repaints only when what it shows changes.
class CornerBadge : public QWidget {
public:
    CornerBadge(QWidget* anchor, int dx, int dy, QWidget* parent);
    /// Moves the badge to its anchor's corner (the anchor must share the badge's parent).
    void place();
    int paintCount() const { return paintCount_; }

protected:
    /// Hides the badge, or places it and draws what it now shows.
    void present(bool shown);
    void paintEvent(QPaintEvent* event) final;
    virtual void paintBadge(QPainter& painter) = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* anchor_;
    int dx_, dy_;
    int paintCount_ = 0;
};

/// The time left before the marked section airs, over Remove's corner. Takes no clicks.
class AirDeadlineBadgeView final : public CornerBadge {
public:
    AirDeadlineBadgeView(QWidget* anchor, QWidget* parent);
    void setDeadline(std::optional<EditPointsRules::AirDeadline> deadline);
    const std::optional<EditPointsRules::AirDeadline>& deadline() const { return deadline_; }
    QSize sizeHint() const override;

protected:
    void paintBadge(QPainter& painter) override;

private:
    std::optional<EditPointsRules::AirDeadline> deadline_;
};

/// The warning over In's corner while In lies in what Program has aired.
class InBehindProgramBadgeView final : public CornerBadge {
public:
    InBehindProgramBadgeView(QWidget* anchor, QWidget* parent);
    void setShown(bool shown);
    QSize sizeHint() const override;

protected:
    void paintBadge(QPainter& painter) override;
};

/// The number of clip exports under way, over Save Clip's corner. Hidden from accessibility
/// (the count is in the button's value); takes no clicks.
class ExportsBadgeView final : public CornerBadge {
public:
    ExportsBadgeView(QWidget* anchor, QWidget* parent);
    void setText(std::optional<std::string> text);
    const std::optional<std::string>& text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintBadge(QPainter& painter) override;

private:
    std::optional<std::string> text_;
};

/// The Save Clip colour: sRGB (0, 100, 110).
QColor saveClipColor();

}  // namespace velmorant
