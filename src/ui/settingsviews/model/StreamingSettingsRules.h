#pragma once
// The Streaming page's Destination rows: the main stream's preset and what is known of its
// secret, never the secret itself.
#include <QString>

#include "app/StreamStatus.h"

namespace velmorant {

struct StreamingSettingsRules {
    static constexpr const char* savedSecretText = "Saved in the secret store";

    /// What the Destination section shows of the main stream.
    struct ViewState {
        QString preset;
        /// "Stream key" or "Passphrase", and what is known of it.
        QString secretTitle, secretValue;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const StreamStatus& stream);
};

}  // namespace velmorant
