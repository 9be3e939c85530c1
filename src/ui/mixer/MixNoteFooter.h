#pragma once
// The footer of an input's audio settings sheet: the note on the mix (an info symbol and a
// wrapping caption in the secondary colour, shown only while there is a note, that is while the
// mix does not apply) and the sheet's default "Done" button at the trailing end.
#include <optional>
#include <string>

#include <QWidget>

class QLabel;
class QPushButton;

namespace velmorant {

class MixNoteFooter : public QWidget {
public:
    explicit MixNoteFooter(QWidget* parent = nullptr);
    /// Shows `note`, or hides the note's row without one.
    void setNote(const std::optional<std::string>& note);
    QWidget* noteRow() const { return noteRow_; }
    QLabel* noteText() const { return text_; }
    QPushButton* doneButton() const { return done_; }

private:
    QWidget* noteRow_ = nullptr;
    QLabel* text_ = nullptr;
    QPushButton* done_ = nullptr;
};

}  // namespace velmorant
