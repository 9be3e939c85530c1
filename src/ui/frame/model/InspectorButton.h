#pragma once
// What the toolbar's inspector button says: show or hide the inspector, or that a click leaves
// operator mode first.
#include <string>

namespace velmorant {

struct InspectorButton {
    bool drawerPresented = false;
    bool operatorMode = false;

    struct ViewState {
        std::string title;
        std::string help;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const InspectorButton& inputs);
};

}  // namespace velmorant
