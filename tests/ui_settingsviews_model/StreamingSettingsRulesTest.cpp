// The Streaming page's Destination rows: the secret row follows the destination and never shows
// the secret, without widgets.
#include <gtest/gtest.h>

#include <QString>

#include "StreamStatuses.h"
#include "ui/settingsviews/model/StreamingSettingsRules.h"

namespace velmorant {
namespace {

using test::streamTo;

// The kind of destination picks the row's title, and hasKey picks its text. The text speaks of
// whether a secret is stored and does not contain the secret.
TEST(StreamingSettingsTest, TheSecretRowNamesWhatTheDestinationNeedsAndWhetherItIsStored) {
    struct Case {
        StreamDestinationKind destination;
        bool hasKey;
        const char* title;
        const char* value;
    };
    // A missing SRT passphrase is a valid setup and reads "None (unencrypted)", whereas a missing
    // stream key reads "Not saved". Once stored, both share one text.
    const Case cases[] = {
        {StreamDestinationKind::srt, false, "Passphrase", "None (unencrypted)"},
        {StreamDestinationKind::srt, true, "Passphrase", "Saved in the secret store"},
        {StreamDestinationKind::customRTMP, false, "Stream key", "Not saved"},
        {StreamDestinationKind::youtube, false, "Stream key", "Not saved"},
        {StreamDestinationKind::youtube, true, "Stream key", "Saved in the secret store"},
    };
    for (const Case& c : cases) {
        const auto view = StreamingSettingsRules::derive(streamTo(c.destination, c.hasKey));
        EXPECT_EQ(view.secretTitle, QString::fromUtf8(c.title));
        EXPECT_EQ(view.secretValue, QString::fromUtf8(c.value));
    }
    // In Qt a null QString equals an empty one, so this accepts either form of an empty preset.
    EXPECT_EQ(StreamingSettingsRules::derive(streamTo(StreamDestinationKind::srt, false, "")).preset, QString());
}

}  // namespace
}  // namespace velmorant
