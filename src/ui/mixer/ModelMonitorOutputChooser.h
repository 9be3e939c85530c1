#pragma once
// The headphone output choice as the application model keeps it, for the menus that choose
// where the operator listens (the headphones strip, a Solo button's right click): read from the
// settings, chosen through the operator actions.
#include "audio/MonitorOutputChooser.h"

namespace velmorant {

class AppSettings;
class OperatorActions;

class ModelMonitorOutputChooser final : public MonitorOutputChooser {
public:
    ModelMonitorOutputChooser(OperatorActions& actions, const AppSettings& settings)
        : actions_(actions), settings_(settings) {}
    std::optional<std::string> monitorOutputDeviceUID() const override;
    void setMonitorOutputDevice(const std::optional<std::string>& uid) override;

private:
    OperatorActions& actions_;
    const AppSettings& settings_;
};

}  // namespace velmorant
