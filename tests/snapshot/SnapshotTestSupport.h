#pragma once
// What the snapshot tests share: a test model with fake engine services, hooks that record the
// waits and run their continuations at once, the exit code and the lines on standard error,
// and a private folder for the files a run writes.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "snapshot/SnapshotComposite.h"
#include "support/TestSupport.h"

namespace velmorant::test {

struct RecordedRun {
    std::vector<double> waits;
    std::optional<int> exitCode;
    std::vector<std::string> errorLines;

    SnapshotComposite::Hooks hooks() {
        SnapshotComposite::Hooks hooks;
        hooks.wait = [this](double seconds, std::function<void()> then) {
            waits.push_back(seconds);
            then();
        };
        hooks.exit = [this](int code) { exitCode = code; };
        hooks.errorLine = [this](const std::string& line) { errorLines.push_back(line); };
        return hooks;
    }
};

/// A test model whose engine services are a `FakeServices`.
struct SnapshotModel {
    FakeAppState state;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    SnapshotModel() { state->services.set(services); }
};

inline uint32_t rgbAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

}  // namespace velmorant::test
