#pragma once
// The timeline's tools: pointer, range and blade, in the order the tool picker lists them.
#include <array>
#include <optional>
#include <string_view>

namespace velmorant {

enum class EditTool { pointer, range, blade };

constexpr std::array<EditTool, 3> allEditTools{EditTool::pointer, EditTool::range, EditTool::blade};

/// "pointer", "range", "blade": the tool's identity.
std::string_view rawValue(EditTool tool);
/// The tool of a raw value; none for any other text (case matters).
std::optional<EditTool> editToolFromRawValue(std::string_view raw);
/// "Pointer", "Range", "Blade".
std::string_view title(EditTool tool);
/// The symbol the tool picker shows.
std::string_view symbolName(EditTool tool);
/// The key that picks the tool in Edit mode: "A", "Shift+A", "B".
std::string_view keyText(EditTool tool);

}  // namespace velmorant
