#pragma once
// The models' UTF-8 texts as Qt strings, for the views.
#include <string_view>

#include <QString>

namespace velmorant {

inline QString q(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace velmorant
