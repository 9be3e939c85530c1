#include "timeline/EditTool.h"

namespace velmorant {

namespace {

struct ToolTexts {
    std::string_view raw, title, symbol, key;
};

const ToolTexts& texts(EditTool tool) {
    static constexpr std::array<ToolTexts, 3> table{{
        {"pointer", "Pointer", "arrow.up.left", "A"},
        {"range", "Range", "selection.pin.in.out", "Shift+A"},
        {"blade", "Blade", "rectangle.split.2x1", "B"},
    }};
    return table[size_t(tool)];
}

}  // namespace

std::string_view rawValue(EditTool tool) { return texts(tool).raw; }
std::string_view title(EditTool tool) { return texts(tool).title; }
std::string_view symbolName(EditTool tool) { return texts(tool).symbol; }
std::string_view keyText(EditTool tool) { return texts(tool).key; }

std::optional<EditTool> editToolFromRawValue(std::string_view raw) {
    for (const EditTool tool : allEditTools)
        if (rawValue(tool) == raw) return tool;
    return std::nullopt;
}

}  // namespace velmorant
