#pragma once
// A button drawn as a capsule: filled with its tint while prominent (the bordered prominent
// style), outlined while plain. Its optional symbol sits before the title. At the small control
// size its text and padding shrink.
#include <string>

#include <QAbstractButton>
#include <QColor>

#include "ui/kit/ControlSize.h"

namespace velmorant {

class CapsuleButton : public QAbstractButton {
public:
    explicit CapsuleButton(const QString& title = {}, QWidget* parent = nullptr);
    void setSymbol(std::string name);
    void setTint(QColor tint);
    void setProminent(bool prominent);
    bool isProminent() const { return prominent_; }
    const std::string& symbol() const { return symbol_; }
    /// The font set with `setFont` is the regular size's; the small size draws a smaller one.
    void setControlSize(ControlSize size);
    ControlSize controlSize() const { return size_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    QColor tint_;
    bool prominent_ = false;
    ControlSize size_ = ControlSize::regular;
};

}  // namespace velmorant
