#pragma once
// What the Stream pane's tests share: presets made in one line, and fake engine services over a
// given secret store, writing the preset file into a test folder.
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/support/FakeServices.h"
#include "settings/CredentialStore.h"

namespace velmorant::test {

inline StreamPreset streamPreset(std::string name, StreamDestinationKind kind, std::string url, std::string account) {
    StreamPreset p;
    p.name = std::move(name);
    p.destination = kind;
    p.serverURL = std::move(url);
    p.credentialID = std::move(account);
    return p;
}

/// Plugs fake services answering `store` into `state`, with no alerts left from start-up.
inline std::shared_ptr<FakeServices> plugStreamServices(AppState& state, std::shared_ptr<CredentialStore> store,
                                                        const std::filesystem::path& folder) {
    auto services = std::make_shared<FakeServices>();
    services->presets = std::make_unique<StreamPresetStore>(folder);
    services->credentialStoreInstead = std::move(store);
    state.services.forceSet(services);
    state.alertsModel.alerts.forceSet({});
    return services;
}

}  // namespace velmorant::test
