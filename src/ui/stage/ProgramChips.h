#pragma once
// The small chips laid over the Program and Live pictures: `ClockChip`, a heads-up chip whose
// text follows the clock positions (the Program clock, the Program and Live timecodes), and
// `BypassChip`, the capsule that warns while Program bypasses the delay. A chip sets its text
// only when it changed, so a clock tick that changes nothing repaints nothing.
#include <memory>
#include <optional>
#include <string>

#include <QLabel>
#include <QWidget>

#include "ui/mixer/MixerAccessibility.h"
#include "ui/stage/ClockLeaf.h"
#include "ui/stage/MonitorFrame.h"

namespace velmorant {

class HUDSurface;

class ClockChip : public QWidget {
public:
    enum class Face { clock, timecode };

    /// The chip hides while `text` gives the empty text. Its accessible name is `spokenPrefix`
    /// followed by the text.
    ClockChip(Clocks& clocks, const char* name, std::string spokenPrefix, ClockLeafFunction text, Face face,
              bool compact, QWidget* parent = nullptr);
    ~ClockChip() override;

    /// Evaluates again now (a model value of the text other than the clocks changed).
    void refresh();
    std::string text() const;
    QLabel* label() const { return label_; }
    /// Paints of the chip's text.
    int paints() const;
    void setCompact(bool compact);

private:
    void apply(const std::string& text);

    std::string spokenPrefix_;
    Face face_;
    std::optional<bool> empty_;
    /// The widest text so far: the chip keeps its width, so a new text moves nothing.
    int width_ = 0;
    /// Transparent: the chip's capsule shows through it.
    PaintCounted<QLabel>* label_;
    HUDSurface* surface_ = nullptr;
    std::unique_ptr<ClockLeafBinding> binding_;
};

/// One static-text element: its name the title, its value `redValue` while red, else empty.
class BypassChip : public QWidget, public AccessibleValueSource {
public:
    struct Look {
        bool red = false;
        std::string help;
        std::string redValue;
        bool small = false;
        std::string content;
        bool operator==(const Look&) const = default;
    };

    static constexpr QColor redFill() { return QColor(192, 0, 19); }
    /// The width the chip needs for `look` (it never truncates).
    static int idealWidth(const Look& look);

    explicit BypassChip(QWidget* parent = nullptr);
    void setLook(Look look);
    const Look& look() const { return look_; }
    int paints() const { return paints_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleValueText() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
    int paints_ = 0;
};

}  // namespace velmorant
