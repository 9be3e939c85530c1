#pragma once
// What the keyboard shortcut reference lists for a search, and how it writes a key text.
#include <string>
#include <vector>

#include <QString>

#include "control/KeyHelpGroups.h"

namespace velmorant {

struct KeyHelpRules {
    using KeyGroup = KeyHelpGroups::KeyGroup;

    /// Spaces and tabs off both ends; line breaks stay.
    static QString trimmedBlanks(const QString& text);
    /// The entries whose action, context or key text contains `query` (trimmed of spaces and
    /// tabs; any letter case); groups left empty go. An empty query keeps everything.
    static std::vector<KeyGroup> filtered(const std::vector<KeyGroup>& groups, const QString& query);
    /// The key text as shown: its alternative keys two spaces apart.
    static QString keyText(const std::string& key);
};

}  // namespace velmorant
