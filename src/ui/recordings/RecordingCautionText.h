#pragma once
// A caution about the recording drive: the warning triangle beside a text that wraps, both in
// the caution ink.
#include <QWidget>

class QLabel;

namespace velmorant {

class RecordingCautionText : public QWidget {
public:
    explicit RecordingCautionText(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    QLabel* textLabel() const { return text_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QLabel* icon_;
    QLabel* text_;
};

}  // namespace velmorant
