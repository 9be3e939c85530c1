#pragma once
// What the settings read of the installed capture-card driver.
#include <string>

namespace velmorant {

struct DeckLinkDriverInfo {
    bool installed = false;
    /// The installed driver's API version; empty when it cannot be read.
    std::string apiVersion;
};

}  // namespace velmorant
