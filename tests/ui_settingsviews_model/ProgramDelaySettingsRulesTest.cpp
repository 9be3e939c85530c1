// The Program Delay page's choice lists, texts and derived state, without widgets.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QString>
#include <QStringList>

#include "base/Uuid.h"
#include "delay/EmergencyFallback.h"
#include "ui/settingsviews/model/ProgramDelaySettingsRules.h"

namespace velmorant {
namespace {

using DelayPage = ProgramDelaySettingsRules;

// Drops the values and heading flags, so a whole choice list, headings included, compares in order
// as one QStringList.
QStringList labels(const std::vector<DelayPage::Choice>& choices) {
    QStringList out;
    for (const auto& choice : choices) out << choice.label;
    return out;
}

TEST(ProgramDelaySettingsTest, DelayChoicesAddACustomGroupOnlyForAValueOutsideThePresets) {
    // "Seconds" and "Minutes" are headings that sit in the same list as the choices, so of these
    // fourteen labels twelve can be picked. The Custom group is expected after all of them.
    const QStringList presets{"Seconds", "10 s", "15 s", "30 s", "45 s", "1:00", "1:30",
                              "Minutes", "5:00", "10:00", "15:00", "20:00", "25:00", "30:00"};
    // 1800 seconds is the last preset, 30:00, so the list must come back without a Custom group.
    EXPECT_EQ(labels(DelayPage::delayChoices(1800)), presets);
    EXPECT_EQ(labels(DelayPage::delayChoices(20)), presets + QStringList({"Custom", "20 s"}));
    // 30.5 lies close to the 30 s preset but is not equal to it, so it gets its own entry.
    // Rounding before the comparison would hide the value that is really set.
    EXPECT_EQ(labels(DelayPage::delayChoices(30.5)), presets + QStringList({"Custom", "30.5 s"})) << "exact comparison";
    // A value of 20 brings up the Custom group, so this list holds all three headings and the
    // check covers both headings and pickable entries.
    for (const auto& choice : DelayPage::delayChoices(20))
        EXPECT_EQ(choice.isHeading(), choice.label == "Seconds" || choice.label == "Minutes" || choice.label == "Custom");

    // 15 is already a choice here and adds nothing. 7 is not, and it goes to the end, after 1:00,
    // instead of being sorted in between 5 s and 10 s.
    EXPECT_EQ(labels(DelayPage::minimumChoices(15)), QStringList({"5 s", "10 s", "15 s", "20 s", "30 s", "1:00"}));
    EXPECT_EQ(labels(DelayPage::minimumChoices(7)).last(), "7 s");

    struct Case {
        double warning, minimum;
        const char* first;
        int count;
    };
    // The automatic figure fits one and a half times the minimum with halves going up: 15 gives
    // 22.5 and shows 23 s, 5 gives 7.5 and shows 8 s, 40 gives 60 and shows 1:00. A warning of 45
    // is a listed choice and keeps the count at 7, while 50 is not and makes it 8.
    for (const Case& c : {Case{0, 15, "Automatic (23 s)", 7}, Case{0, 40, "Automatic (1:00)", 7},
                          Case{45, 5, "Automatic (8 s)", 7}, Case{50, 15, "Automatic (23 s)", 8}}) {
        const auto choices = DelayPage::warningChoices(c.warning, c.minimum);
        EXPECT_EQ(choices.front().label, c.first);
        // The automatic entry stands for a stored warning of 0, and it stays first even when
        // another warning is set, as in the 45 and 50 cases.
        EXPECT_EQ(choices.front().value.toDouble(), 0);
        EXPECT_EQ(int(choices.size()), c.count) << c.warning;
    }
}

TEST(ProgramDelaySettingsTest, DeriveTexts) {
    struct Footer {
        bool waits, speed, pauses;
        std::string text;
    };
    const std::string wait =
        "Nothing said while a video plays is skipped: Program comes back to Delay where it left it, and the delay is "
        "longer by the video's length.";
    const std::string run = "The delay keeps running behind the Media: coming back to Delay skips what was said meanwhile.";
    const std::string speed =
        " With Change the delay by speed, Program then plays a little faster until the delay is back to the one set, "
        "and a new delay of up to a minute more is reached by playing a little slower, never by freezing.";
    const std::string pauses = " Pauses ahead of Program are shortened too, a quarter second always kept.";
    // The footer is built from parts: waits picks the opening sentence, then speed and pauses each
    // append their own. The third case drops the middle part, which shows that the pauses text
    // does not depend on the speed text.
    for (const Footer& f : {Footer{true, true, true, wait + speed + pauses}, Footer{false, false, false, run},
                            Footer{true, false, true, wait + pauses}}) {
        EXPECT_EQ(DelayPage::mediaFooter(f.waits, f.speed, f.pauses).toStdString(), f.text);
    }

    DelayPage::Inputs in;
    // A warning equal to the minimum already cautions, and 20 over 15 does not. Zero is below 60
    // but means automatic, so it has to be told apart before the two numbers are compared.
    in.warning = 15;
    in.minimumSafety = 15;
    EXPECT_TRUE(DelayPage::derive(in).warningCaution);
    in.warning = 20;
    EXPECT_FALSE(DelayPage::derive(in).warningCaution);
    in.warning = 0;
    in.minimumSafety = 60;
    EXPECT_FALSE(DelayPage::derive(in).warningCaution) << "automatic never warns";

    struct Caution {
        bool locked, enabled, onAir, onDelay, rewinds;
        const char* text;
    };
    // The stream lock wins over the on-air text, as the first case meets the conditions of both.
    // Without the lock, turning off cautions when Program is on the delay, and turning on cautions
    // when it would rewind viewers.
    for (const Caution& c :
         {Caution{true, true, true, true, false, "The delay stays on while streaming. End the stream first (Ctrl+Shift+E)."},
          Caution{false, true, true, true, false, "On air: turning the delay off sends the live input to viewers at once."},
          Caution{false, true, true, false, false, ""},
          Caution{false, false, true, false, true, "On air: turning the delay on takes viewers back 30 s."},
          Caution{false, false, false, false, false, ""}}) {
        // No case sets a delay, so the 30 s in the text about turning the delay on comes from the
        // defaults of Inputs. Changing those defaults changes the expected text.
        DelayPage::Inputs s;
        s.lockedByStream = c.locked;
        s.enabled = c.enabled;
        s.onAir = c.onAir;
        s.programOnDelay = c.onDelay;
        s.onRewindsViewers = c.rewinds;
        EXPECT_EQ(DelayPage::derive(s).switchCaution, c.text);
        EXPECT_EQ(DelayPage::derive(s).switchEnabled, !c.locked);
    }
}

TEST(ProgramDelaySettingsTest, ADelayAtOrUnderMinimumDelaySaysTheMinimumGoverns) {
    struct Case {
        double delay, minimum;
        QString caution;
    };
    // The distance named is the minimum plus half a second, so 15 gives 15.5 s. A delay of 10 and
    // one of 15 give the same text, because equality counts as governed; 30 over 15 and 10 over 5
    // give none.
    const Case cases[] = {
        {10, 15,
         "Minimum Delay is 15 s: Program never plays closer to live than that, so it runs 15.5 s behind. Lower "
         "Minimum Delay for a shorter delay."},
        {15, 15,
         "Minimum Delay is 15 s: Program never plays closer to live than that, so it runs 15.5 s behind. Lower "
         "Minimum Delay for a shorter delay."},
        {30, 15, ""},
        {10, 5, ""},
    };
    for (const Case& c : cases) {
        DelayPage::Inputs in;
        in.delaySeconds = c.delay;
        in.minimumSafety = c.minimum;
        EXPECT_EQ(DelayPage::derive(in).minimumGovernsCaution, c.caution) << c.delay << " under " << c.minimum;
    }
}

TEST(ProgramDelaySettingsTest, EmergencyChoicesAndTags) {
    // Default inputs hold no assets, which leaves just the two built-in fallbacks.
    DelayPage::Inputs in;
    EXPECT_EQ(labels(DelayPage::emergencyChoices(in)), QStringList({"The last clean frame, frozen", "Black"}));
    const Uuid id = Uuid::random();
    // The name contains markup characters on purpose: the label must carry them unchanged, neither
    // escaped nor stripped.
    in.assets = {{id, "<b>A&B</b>"}};
    const auto withAsset = DelayPage::emergencyChoices(in);
    ASSERT_EQ(withAsset.size(), 3u);
    EXPECT_EQ(withAsset[2].label, "Media: <b>A&B</b>");
    // A choice's value is the fallback's id text, the same text that emergencyFallback() parses
    // back further down.
    EXPECT_EQ(withAsset[2].value.toString().toStdString(), EmergencyFallback::media(id).id());

    const Uuid gone = Uuid::random();
    // This id is not among the assets. The list still ends with an entry for it, so the current
    // setting keeps a matching choice although its media is gone.
    in.emergency = EmergencyFallback::media(gone);
    in.emergencyMissing = true;
    const auto missing = DelayPage::emergencyChoices(in);
    EXPECT_EQ(missing.back().label, "Removed media");
    EXPECT_EQ(missing.back().value.toString().toStdString(), in.emergency.id());

    EXPECT_EQ(DelayPage::emergencyFallback("freeze"), EmergencyFallback::freezeLastFrame());
    EXPECT_EQ(DelayPage::emergencyFallback("black"), EmergencyFallback::black());
    EXPECT_EQ(DelayPage::emergencyFallback(QString::fromStdString(EmergencyFallback::media(id).id())), EmergencyFallback::media(id));
    // The "media-" prefix needs a usable id behind it, and "FREEZE" shows that the match is
    // case-sensitive. Text that names no fallback gives an empty result, not a default one.
    for (const char* junk : {"media-", "media-xyz", "media-{00000000-0000-0000-0000-000000000000}", "", "FREEZE"})
        EXPECT_FALSE(DelayPage::emergencyFallback(QString::fromUtf8(junk))) << junk;
}

}  // namespace
}  // namespace velmorant
