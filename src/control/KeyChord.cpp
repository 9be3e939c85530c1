/*
 * Builds the text in one fixed modifier order; with no modifier held it is the key alone.
 */
#include "control/KeyChord.h"

namespace velmorant {

std::string keyChord(KeyModifiers modifiers, std::string_view key) {
    std::string text;
    if (modifiers.meta) text += "Meta+";
    if (modifiers.control) text += "Ctrl+";
    if (modifiers.alt) text += "Alt+";
    if (modifiers.shift) text += "Shift+";
    text += key;
    return text;
}

}  // namespace velmorant
