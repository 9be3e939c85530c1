#pragma once
// The application's updates as the model holds them: the controller while updates run and a
// version held back for the show. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "app/ModelProperty.h"

namespace velmorant {

class UpdateController;

struct UpdateState {
    /// Present when updates run.
    ModelProperty<std::shared_ptr<UpdateController>> updateController;
    /// An update version held back until the show allows it.
    ModelProperty<std::optional<std::string>> deferredUpdateVersion;
};

}  // namespace velmorant
