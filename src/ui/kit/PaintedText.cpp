#include "ui/kit/PaintedText.h"

#include <unordered_map>

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

namespace velmorant::PaintedText {

namespace {

bool on = false;

// Main thread only, like painting. An owner's notes go when it is destroyed.
std::unordered_map<const QWidget*, std::vector<Note>>& book() {
    static std::unordered_map<const QWidget*, std::vector<Note>> notes;
    return notes;
}

}  // namespace

void setNoting(bool value) {
    on = value;
    if (on) book().clear();
}

bool noting() { return on; }

void note(const QWidget& owner, Note note) {
    if (!on) return;
    auto [entry, added] = book().try_emplace(&owner);
    if (added) QObject::connect(&owner, &QObject::destroyed, [key = &owner] { book().erase(key); });
    entry->second.push_back(std::move(note));
}

std::vector<Note> notes(const QWidget& owner) {
    const auto found = book().find(&owner);
    return found == book().end() ? std::vector<Note>{} : found->second;
}

QString draw(QPainter& painter, const QRectF& room, int flags, const QString& whole, Qt::TextElideMode mode,
             bool carriesWholeText) {
    const QString drawn =
        mode == Qt::ElideNone ? whole : QFontMetricsF(painter.font()).elidedText(whole, mode, std::max(0.0, room.width()));
    painter.drawText(room, flags, drawn);
    if (!on) return drawn;
    if (const auto* owner = dynamic_cast<const QWidget*>(painter.device())) {
        note(*owner, {whole, drawn, painter.transform().mapRect(room).toAlignedRect(), painter.font(),
                      painter.pen().color(), carriesWholeText});
    }
    return drawn;
}

}  // namespace velmorant::PaintedText
