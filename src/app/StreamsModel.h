#pragma once
// The operator's state of Program, streams and outputs.
#include <cstdint>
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
    /// Whether that test succeeded: the texts of a success differ by destination (an SRT
    /// listener's begins "Port …"), so the outcome is kept beside the text, not read from it.
    ModelProperty<bool> streamTestSucceeded{false};
    ModelProperty<bool> isTestingStream{false};

    /// Starts a connection test: testing, no result yet. The number names the test.
    uint64_t beginStreamTest() {
        isTestingStream.set(true);
        streamTestResult.set(std::nullopt);
        streamTestSucceeded.set(false);
        return ++newestStreamTest_;
    }
    /// Ends test `test` with `result`. Only the newest test speaks: an older one that ends
    /// later (each test runs its own connection) must not clear the flag of the running one or
    /// show its own result as the newer one's. False when `test` was not the newest.
    bool finishStreamTest(uint64_t test, std::string result, bool succeeded = false) {
        if (test != newestStreamTest_) return false;
        isTestingStream.set(false);
        streamTestSucceeded.set(succeeded);
        streamTestResult.set(std::move(result));
        return true;
    }

private:
    uint64_t newestStreamTest_ = 0;
};

}  // namespace velmorant
