#pragma once
// The operator's state of Program, streams and outputs.
#include <optional>
#include <string>

#include "app/ModelProperty.h"
#include "program/ProgramSource.h"

namespace velmorant {

class StreamsModel {
public:
    ModelProperty<bool> isGoLiveSheetPresented{false};
    ModelProperty<bool> isEndStreamConfirmPresented{false};
    /// A Program source waiting for the operator's confirmation.
    ModelProperty<std::optional<ProgramSource>> pendingProgramSource;
    /// The outcome of the last stream test.
    ModelProperty<std::optional<std::string>> streamTestResult;
    ModelProperty<bool> isTestingStream{false};
};

}  // namespace velmorant
