/*
 * Builds Qt key events by hand, turns each into a press with DeckKeyFilter::pressFrom and compares
 * position, character, character count and modifiers. The position follows the scan code where the
 * event has one and the Qt key where it is 0. The character follows the text, but a control
 * character or an empty text gives way to what the key itself stands for, if that is a character
 * at all.
 */
#include "control/qt/DeckKeyFilter.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include "control/DeckKeyboard.h"
#include "TestApplication.h"

namespace velmorant::test {
namespace {

TEST(DeckKeyFilterPress, PressesFromQtKeyEvents) {
    // Must come before the table, whose events are constructed on the spot.
    application();
    struct Case {
        const char* name;
        QKeyEvent event;
        // Tells the physical key, not what it types: scan code 12 gives digit3 although that
        // layout's key is a quote.
        KeyPosition position;
        char32_t character;
        // Counts whole characters, not UTF-16 units: the one beyond 16 bits takes two units in the
        // QString and still counts 1. Keys that type nothing count 0.
        int count;
        // Qt's keypad flag has no counterpart here. It shows in the position instead, as keypad 3
        // is other and not digit3.
        KeyModifiers modifiers;
    };
    const Case cases[] = {
        {"Ctrl+R types a control character", QKeyEvent(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier, 27, 0, 0, "\x12"),
         KeyPosition::other, U'r', 1, {.control = true}},
        {"Ctrl+Shift+R", QKeyEvent(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, 27, 0, 0, ""),
         KeyPosition::other, U'R', 1, {.shift = true, .control = true}},
        {"AZERTY 3 types a quote", QKeyEvent(QEvent::KeyPress, Qt::Key_QuoteDbl, Qt::NoModifier, 12, 0, 0, "\""),
         KeyPosition::digit3, U'"', 1, {}},
        {"Shift+1 on a US layout", QKeyEvent(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 10, 0, 0, "!"),
         KeyPosition::digit1, U'!', 1, {.shift = true}},
        {"Meta+0 by key", QKeyEvent(QEvent::KeyPress, Qt::Key_0, Qt::MetaModifier, 0, 0, 0, "0"), KeyPosition::digit0,
         U'0', 1, {.meta = true}},
        {"keypad 3 is not a digit key", QKeyEvent(QEvent::KeyPress, Qt::Key_3, Qt::KeypadModifier, 0, 0, 0, "3"),
         KeyPosition::other, U'3', 1, {}},
        {"a dead key", QKeyEvent(QEvent::KeyPress, Qt::Key_Dead_Acute, Qt::NoModifier, 48, 0, 0, ""),
         KeyPosition::other, 0, 0, {}},
        {"F5", QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier, 71, 0, 0, ""), KeyPosition::other, 0, 0, {}},
        {"Esc by scan code", QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, 9, 0, 0, "\x1b"),
         KeyPosition::escape, 0, 0, {}},
        {"Delete", QKeyEvent(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, 0, 0, 0, "\x7f"),
         KeyPosition::forwardDelete, 0, 0, {}},
        {"a character beyond 16 bits", QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, 0, 0, 0, QString::fromUcs4(U"\U0001F600")),
         KeyPosition::other, U'\U0001F600', 1, {}},
    };
    for (const Case& c : cases) {
        const KeyPress press = DeckKeyFilter::pressFrom(c.event);
        EXPECT_EQ(press.position, c.position) << c.name;
        EXPECT_EQ(press.character, c.character) << c.name;
        EXPECT_EQ(press.characterCount, c.count) << c.name;
        EXPECT_EQ(press.modifiers, c.modifiers) << c.name;
    }
    // The last argument marks a repeat from a held key; the events in the table leave it at false.
    const QKeyEvent held(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, 114, 0, 0, "", true);
    EXPECT_TRUE(DeckKeyFilter::pressFrom(held).autoRepeat);
    EXPECT_EQ(DeckKeyFilter::pressFrom(held).position, KeyPosition::right);
}

}  // namespace
}  // namespace velmorant::test
