/*
 * Builds the bar's texts from one label and hands them, with the actions, to the shared
 * `ResizeBar`.
 */
#include "ui/deck/DeckResizeHandle.h"

namespace velmorant {

namespace {
// "the input tiles" gives "Drag to resize the input tiles." and "the input tiles divider".
ResizeBar::Texts textsFor(const std::string& label) {
    return {"Drag to resize " + label + ".",
            "Drag to resize " + label + ". Double-click for the automatic size.",
            label + " divider",
            "Automatic",
            "Set by you",
            "Automatic size"};
}
}  // namespace

DeckResizeHandle::DeckResizeHandle(Orientation orientation, std::string label, bool isCustom, Actions actions,
                                   QWidget* parent)
    : ResizeBar(orientation, textsFor(label), isCustom, std::move(actions), parent) {}

}  // namespace velmorant
