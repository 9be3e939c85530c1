#pragma once
// The wording of a question box. Main thread only.
class QMessageBox;
class QString;

namespace velmorant {

/// Puts `question` in `box` as the text it asks, which wraps to the box's width, and the
/// application's name in its title bar: a window manager cuts a title longer than a narrow box
/// in the middle ("Stop record… hile on air?").
void setQuestion(QMessageBox& box, const QString& question);

}  // namespace velmorant
