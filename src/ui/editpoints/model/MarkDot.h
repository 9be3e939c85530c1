#pragma once
// The dots of the marker categories in the marker button's menu.
#include <QIcon>
#include <QString>

namespace velmorant {

/// The dot of a marker category: one 8 × 8 icon per hex text, made on first use and kept for the
/// life of the process (only the seven category colours are asked for). Main thread only.
namespace MarkDot {
/// The dot in the colour `hex` names, or in the marker colour when it names none. The same text
/// gives the same icon; texts are kept exactly as passed ("#ff3b30" and "#FF3B30" are two).
QIcon image(const QString& hex);
/// How many dots are kept.
int cacheSize();
}  // namespace MarkDot

}  // namespace velmorant
