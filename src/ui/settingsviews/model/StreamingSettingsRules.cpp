/*
 * Turns a stream's status into the Destination rows' texts, reading only whether a key is held, so
 * the secret itself stays out.
 */
#include "ui/settingsviews/model/StreamingSettingsRules.h"

namespace velmorant {

StreamingSettingsRules::ViewState StreamingSettingsRules::derive(const StreamStatus& stream) {
    ViewState view;
    view.preset = QString::fromStdString(stream.presetName);
    if (stream.destination == StreamDestinationKind::srt) {
        view.secretTitle = QStringLiteral("Passphrase");
        // SRT may run without a passphrase, so its absence is worded as a state.
        view.secretValue = stream.hasKey ? QString::fromUtf8(savedSecretText) : QStringLiteral("None (unencrypted)");
    } else {
        view.secretTitle = QStringLiteral("Stream key");
        view.secretValue = stream.hasKey ? QString::fromUtf8(savedSecretText) : QStringLiteral("Not saved");
    }
    return view;
}

}  // namespace velmorant
