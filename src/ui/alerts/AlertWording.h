#pragma once
// What only the model knows of an alert row, asked each time a row is drawn: the detail with
// the live facts of the moment, and the remedy bound to the model it acts on. The banner and
// the list take it instead of the whole model.
#include <functional>
#include <optional>
#include <string>

#include "app/AlertText.h"
#include "app/OperatorAlert.h"

namespace velmorant {

class AppState;

struct AlertWording {
    std::function<std::string(const OperatorAlert&)> detail;
    std::function<std::optional<AlertText::Action>(const OperatorAlert&)> action;
};

/// `AlertText::detail` and `AlertText::action` over `state`, read when called.
AlertWording alertWording(AppState& state);

}  // namespace velmorant
