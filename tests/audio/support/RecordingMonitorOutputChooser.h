#pragma once
// The headphone choice as a model keeps it, recording every choice that is saved.
#include <optional>
#include <string>
#include <vector>

#include "audio/MonitorOutputChooser.h"

namespace velmorant::test {

class RecordingMonitorOutputChooser final : public MonitorOutputChooser {
public:
    std::optional<std::string> uid;
    std::vector<std::optional<std::string>> saved;

    std::optional<std::string> monitorOutputDeviceUID() const override { return uid; }
    void setMonitorOutputDevice(const std::optional<std::string>& newUID) override {
        if (newUID == uid) return;
        uid = newUID;
        saved.push_back(newUID);
    }
};

}  // namespace velmorant::test
