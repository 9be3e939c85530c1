#pragma once
// A label (title and symbol) that keeps the width of its widest variant, so a control does not
// change size when its text changes among known variants. Only the current variant is shown and
// read by accessibility.
#include <string>
#include <vector>

#include <QWidget>

namespace velmorant {

struct StableLabel {
    struct Variant {
        std::string title;
        std::string systemImage;
        bool operator==(const Variant&) const = default;
    };
    Variant current;
    std::vector<Variant> variants;
};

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
