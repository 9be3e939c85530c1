/*
 * Filters the shortcut groups on copies, so the caller's list stays whole for the next search.
 */
#include "ui/alerts/model/KeyHelpRules.h"

namespace velmorant {

QString KeyHelpRules::trimmedBlanks(const QString& text) {
    qsizetype begin = 0, end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    // For text made only of blanks, begin has met end, so this yields an empty string.
    return text.mid(begin, end - begin);
}

std::vector<KeyHelpRules::KeyGroup> KeyHelpRules::filtered(const std::vector<KeyGroup>& groups, const QString& query) {
    const QString needle = trimmedBlanks(query);
    if (needle.isEmpty()) return groups;
    std::vector<KeyGroup> result;
    for (const KeyGroup& group : groups) {
        // The copy starts with the context and no keys; matching entries are added in their
        // original order.
        KeyGroup kept{group.context, {}};
        for (const auto& entry : group.keys) {
            // The needle is one phrase that must occur within a single field; words spread over
            // action and context don't match.
            const auto matches = [&](const std::string& text) {
                return QString::fromUtf8(text.data(), qsizetype(text.size())).contains(needle, Qt::CaseInsensitive);
            };
            if (matches(entry.key.action) || matches(entry.key.context) || matches(entry.key.key)) kept.keys.push_back(entry);
        }
        if (!kept.keys.empty()) result.push_back(std::move(kept));
    }
    return result;
}

QString KeyHelpRules::keyText(const std::string& key) { return QString::fromStdString(KeyHelpGroups::shownKeys(key)); }

}  // namespace velmorant
