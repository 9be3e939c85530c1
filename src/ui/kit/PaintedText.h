#pragma once
// The texts custom-painted controls draw, noted while they draw them when a snapshot run asks
// for it, so that the run's text check reads painted texts as well as standard widgets'. Noting
// is off unless turned on; then drawing costs one flag test.
#include <vector>

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

class QPainter;
class QWidget;

namespace velmorant::PaintedText {

struct Note {
    /// The text the control means to show, and what it drew (shorter when it elided).
    QString whole;
    QString drawn;
    /// Where it drew, in the owner's coordinates.
    QRect room;
    QFont font;
    QColor colour;
    /// The whole text is also the tool tip and the accessible name of what shows it.
    bool carriesWholeText = false;
};

/// Turns noting on or off; turning it on forgets every earlier note.
void setNoting(bool on);
bool noting();
/// Notes one drawn text of `owner` (nothing while noting is off).
void note(const QWidget& owner, Note note);
/// What `owner` drew since noting was turned on.
std::vector<Note> notes(const QWidget& owner);

/// Draws `whole` in `room` with the painter's font and pen and `flags`, elided with `mode` to
/// the room's width (`Qt::ElideNone`: as it is), and notes it for the widget the painter paints
/// (none when it paints an image). Answers the drawn text.
QString draw(QPainter& painter, const QRectF& room, int flags, const QString& whole,
             Qt::TextElideMode mode = Qt::ElideRight, bool carriesWholeText = false);

}  // namespace velmorant::PaintedText
