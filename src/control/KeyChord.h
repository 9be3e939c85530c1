#pragma once
// Keys as the operator reads them: the modifier words of this computer's keyboard, in the
// order the toolkit's native key texts use ("Meta+Ctrl+Alt+Shift+1"), so that the key
// reference, the refusal texts and the menus all name a chord the same way.
#include <string>
#include <string_view>

namespace velmorant {

/// The four modifiers of a key press. `control` is Ctrl (the command key of the deck's
/// shortcuts), `alt` the option key, `meta` the key the angle shortcuts use.
struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool meta = false;

    bool operator==(const KeyModifiers&) const = default;
    bool none() const { return !shift && !control && !alt && !meta; }
    /// Ctrl is down and no other modifier.
    bool onlyControl() const { return control && !shift && !alt && !meta; }
};

/// "Ctrl+Shift+R" for `key` "R" with Ctrl and Shift: the modifiers in native order, each
/// followed by "+", then the key.
std::string keyChord(KeyModifiers modifiers, std::string_view key);

}  // namespace velmorant
