/*
 * Compares key texts the program writes itself with what QKeySequence prints natively, so that the
 * key map, the refusal and the menus spell a chord alike. A row may name several keys, so its text
 * is split first and each piece must survive being parsed and printed again.
 */
#include <QKeySequence>

#include <gtest/gtest.h>

#include "TestApplication.h"
#include "control/DeckKeyMap.h"
#include "control/DeckKeyboard.h"

namespace velmorant::test {
namespace {

// The single keys of a row's key text: alternatives, ranges, runs and lists split apart.
std::vector<QString> chordsOf(const std::string& key) {
    QString text = QString::fromStdString(key);
    // Must come before the split at spaces, which would otherwise turn the slash of "J / L" into a
    // chord of its own. A comma counts as a separator only with a space after it.
    for (const char* separator : {" / ", " \u2013 ", " \u2026 ", ", "}) text.replace(QString::fromUtf8(separator), "\n");
    std::vector<QString> chords;
    for (const QString& part : text.split('\n'))
        for (const QString& chord : part.split(' ', Qt::SkipEmptyParts)) chords.push_back(chord);
    return chords;
}

TEST(DeckKeyMapTextTest, EveryKeyIsWrittenAsTheNativeKeyTexts) {
    application();
    size_t chords = 0;
    for (const DeckKey& row : DeckKeyMap::table()) {
        for (const QString& chord : chordsOf(row.key)) {
            const QKeySequence sequence = QKeySequence::fromString(chord, QKeySequence::NativeText);
            EXPECT_EQ(sequence.count(), 1) << row.id() << ": " << chord.toStdString();
            // Parsing alone is lenient. Printing again also catches a wrong order: "Shift+Ctrl+R"
            // parses, but comes back as "Ctrl+Shift+R".
            EXPECT_EQ(sequence.toString(QKeySequence::NativeText), chord) << row.id();
            ++chords;
        }
    }
    // Holds only if some row was split into several chords, and fails on an empty table, where the
    // loop would check nothing.
    EXPECT_GT(chords, DeckKeyMap::table().size());
}

TEST(DeckKeyMapTextTest, TheRefusalNamesItsKeysAsTheMenusDo) {
    application();
    const QString ctrlR = QKeySequence(Qt::CTRL | Qt::Key_R).toString(QKeySequence::NativeText);
    const QString ctrlShiftR = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R).toString(QKeySequence::NativeText);
    EXPECT_EQ(QString::fromStdString(KeyRefusals::commandRDetail()),
              ctrlR + " is not a shortcut, so it can never be mistaken for " + ctrlShiftR + " (Start or Stop Recording).");
    // With all four modifiers set, the order in which keyChord writes them must match Qt's.
    EXPECT_EQ(QString::fromStdString(keyChord({.shift = true, .control = true, .alt = true, .meta = true}, "1")),
              QKeySequence(Qt::META | Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_1).toString(QKeySequence::NativeText));
}

}  // namespace
}  // namespace velmorant::test
