#pragma once
// Stands in for the engine coordinator until it exists: answers for the engines without
// running any, and remembers what it was asked, in order.
#include <string>
#include <vector>

#include "app/AppServices.h"

namespace velmorant {

class FakeServices final : public AppServices {
public:
    void setProgramMuted(bool muted) override;
    RecordingEngine* recorder() override { return nullptr; }
    RecordingConfiguration recordingConfiguration(const AppSettings& settings) const override;

    /// What was asked, one line per call: "setProgramMuted(true)".
    const std::vector<std::string>& calls() const { return calls_; }

private:
    std::vector<std::string> calls_;
};

}  // namespace velmorant
