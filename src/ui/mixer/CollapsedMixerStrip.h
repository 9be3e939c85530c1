#pragma once
// A strip folded to a 28-point column: its short label under the tally bar and its meter. A
// double click anywhere, its context menu's "Expand Strip" or the assistive "Expand" action
// unfolds it. It holds nothing but what the mixer gives it; the meter pulls its own readings.
#include <functional>
#include <optional>
#include <string>

#include <QColor>
#include <QWidget>

#include "ui/mixer/MixerAccessibility.h"
#include "ui/mixer/MixerMeterView.h"

class QMenu;

namespace velmorant {

class CollapsedMixerStrip : public QWidget, public AccessibleValueSource {
public:
    struct Content {
        std::string label;
        std::string name;
        std::optional<QColor> tally;
        bool heard = true;
        bool operator==(const Content&) const = default;
    };
    static constexpr int stripWidth = 28;

    CollapsedMixerStrip(Content content, MixerMeterView::Read read, std::function<void()> onExpand,
                        QWidget* parent = nullptr);
    void setContent(Content content);
    const Content& content() const { return content_; }
    MixerMeterView* meter() const { return meter_; }
    QMenu* contextMenu();
    void expand();

    // One element to assistive technology, "<name>, collapsed", with the action "Expand".
    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    QString accessibleValueText() const override { return {}; }
    QStringList accessibleActionNames() const override { return {QStringLiteral("Expand")}; }
    void accessibleAction(const QString&) override { expand(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Content content_;
    std::function<void()> onExpand_;
    MixerMeterView* meter_ = nullptr;
    QMenu* menu_ = nullptr;
};

}  // namespace velmorant
