#pragma once
// A button drawn as a capsule: filled with its tint while prominent, outlined while plain. Its
// optional symbol sits before the title.
#include <string>

#include <QAbstractButton>
#include <QColor>

namespace velmorant {

class CapsuleButton : public QAbstractButton {
public:
    explicit CapsuleButton(const QString& title = {}, QWidget* parent = nullptr);
    void setSymbol(std::string name);
    void setTint(QColor tint);
    void setProminent(bool prominent);
    bool isProminent() const { return prominent_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string symbol_;
    QColor tint_;
    bool prominent_ = false;
};

}  // namespace velmorant
