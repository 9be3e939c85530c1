#pragma once
// The footer note of an input's audio settings: an info symbol and a wrapping caption in the
// secondary colour, shown only while there is a note (the mix does not apply).
#include <optional>
#include <string>

#include <QWidget>

class QLabel;

namespace velmorant {

class MixNoteRow : public QWidget {
public:
    explicit MixNoteRow(QWidget* parent = nullptr);
    /// Shows `note`, or hides the row without one.
    void setNote(const std::optional<std::string>& note);
    QLabel* text() const { return text_; }

private:
    QLabel* text_ = nullptr;
};

}  // namespace velmorant
