#pragma once
// Key texts in help texts, written as this computer writes them: every help text that names a
// shortcut names it through here, from the same portable text the shortcut itself is made of.
#include <string>
#include <string_view>

namespace velmorant {

/// A key combination in portable form ("Ctrl+Shift+R", "Meta+Ctrl+1") as the platform writes it
/// in menus and help texts.
std::string shortcutText(std::string_view portable);

}  // namespace velmorant
