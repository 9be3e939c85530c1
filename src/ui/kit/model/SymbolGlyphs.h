#pragma once
// The table of named symbols: every symbol name the interface uses mapped to its glyph in the
// Material Design icon font, and one visible fallback glyph (a question mark in a box) for a name
// missing from it. Plain data, no font: `SymbolIcon` draws the glyphs.
#include <optional>
#include <string_view>
#include <vector>

namespace velmorant::SymbolIcon {

/// The glyph drawn for a name that has none: Material "help_center".
inline constexpr char32_t fallbackGlyph = 0xF1C0;

/// The glyph of `name`, or none when the table has no entry.
std::optional<char32_t> glyph(std::string_view name);
/// The glyph of `name`, or the fallback glyph.
char32_t glyphOrFallback(std::string_view name);
/// Every symbol name in the table.
std::vector<std::string_view> names();
/// Every symbol name the interface draws today; each must be in the table.
std::vector<std::string_view> namesInUse();

}  // namespace velmorant::SymbolIcon
