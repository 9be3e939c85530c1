#pragma once
// The headphone output choice as the application model keeps it, for the menus that choose
// where the operator listens (the headphones strip, a Solo button's right click).
#include "audio/MonitorOutputChooser.h"

namespace velmorant {

class AppState;

class ModelMonitorOutputChooser final : public MonitorOutputChooser {
public:
    explicit ModelMonitorOutputChooser(AppState& state) : state_(state) {}
    std::optional<std::string> monitorOutputDeviceUID() const override;
    void setMonitorOutputDevice(const std::optional<std::string>& uid) override;

private:
    AppState& state_;
};

}  // namespace velmorant
