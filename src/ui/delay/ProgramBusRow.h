#pragma once
// The Program bus chips: Delay, Input, Vazaro and Media, each showing whether its source is on
// Program and on air, in Preview, armed, cued or still building, with a help text that says what
// a click does now. The rules are pure (`BusInputs` → `BusButtonModel`, the model library); the
// row redraws a chip only when its model changed. The Delay chip's remaining build time follows the clocks, so its
// help text and accessibility value are worked out when they are asked for, never on a tick.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "delay/DelayFigures.h"
#include "program/ProgramSource.h"
#include "ui/delay/DeckButton.h"
#include "ui/delay/model/BandModelWatch.h"
#include "ui/delay/model/BusButtonModel.h"

class QHBoxLayout;
class QVBoxLayout;

namespace velmorant {

/// One chip. Its help text and accessibility value are asked of the row when they are needed;
/// `build` gives the delay's build now, which their remaining time reads.
class BusButton : public DeckButton {
public:
    BusButton(std::function<std::optional<DelayBuild>()> build, ProgramSource source, QWidget* parent = nullptr);
    ProgramSource source() const { return source_; }
    const BusButtonModel& model() const { return model_; }
    void setModel(const BusButtonModel& model, bool animate);
    /// Now, with the clocks as they are.
    QString helpText() const;
    QString accessibilityValue() const;
    /// The symbol drawn, or empty (a test hook).
    const std::string& symbolName() const { return look().symbol; }

protected:
    bool event(QEvent* event) override;

private:
    void restyle(bool animate);

    std::function<std::optional<DelayBuild>()> build_;
    ProgramSource source_;
    BusButtonModel model_;
    bool hasModel_ = false;
};

class ProgramBusRow : public QWidget {
public:
    /// `feed`: the chips' values, the delay's build and the operator's switch of Program
    /// (`programBusFeed` over the model).
    ProgramBusRow(ProgramBusFeed feed, bool compact, bool twoRows, QWidget* parent = nullptr);
    ~ProgramBusRow() override;

    void setTwoRows(bool twoRows);
    bool twoRows() const { return twoRows_; }
    /// The chip of `source`, or none while it is left out.
    BusButton* chip(ProgramSource source) const;
    /// The chips shown, in order.
    std::vector<BusButton*> chips() const;
    /// The action of a chip.
    void select(ProgramSource source);
    /// The row's width on one row and on two.
    int oneRowWidth() const;
    int paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void arrange();

    ProgramBusFeed feed_;
    bool compact_;
    bool twoRows_;
    bool delayShown_ = true;
    std::array<BusButton*, 4> buttons_{};
    QVBoxLayout* rows_ = nullptr;
    QHBoxLayout* upper_ = nullptr;
    QHBoxLayout* lower_ = nullptr;
    int paints_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
