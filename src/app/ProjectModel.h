#pragma once
// The open show project.
#include <filesystem>
#include <optional>

#include "app/ModelProperty.h"

namespace velmorant {

class ProjectModel {
public:
    /// The open show project file.
    ModelProperty<std::optional<std::filesystem::path>> projectURL;
};

}  // namespace velmorant
