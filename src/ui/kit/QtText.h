#pragma once
// The models' UTF-8 texts as Qt strings, for the views.
#include <string_view>

#include <QString>

namespace velmorant {

inline QString q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

/// `&` doubled, so that a name shows as it is in an action or button text (no mnemonic).
inline QString menuText(std::string_view name) { return q(name).replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace velmorant
