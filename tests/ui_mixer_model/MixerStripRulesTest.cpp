// The mixer strips' rules as tables: the bus and headphones strips' names, mutes, levels, menus
// and volume texts, the input strip's level, tally, layout, help and whether it takes input, and
// the Program reading.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "StripInputSamples.h"
#include "audio/AudioDevices.h"
#include "audio/AudioMixerSettings.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/model/MixerStripRules.h"
#include "ui/mixer/model/StripTallyColour.h"

using namespace velmorant;

namespace {

using BusRules = MixerBusStripRules;
using MonitorRules = MixerMonitorStripRules;

// A bus with no device id has no output. With an id, the destination is the device's name, or "Not
// connected" if there is none. The master shows "Program" with neither set. A mute replaces the
// level text, swaps the symbol and turns the help into the way back.
TEST(MixerBusStripRulesTest, NamesMuteHelpAndDestinationPerBus) {
    struct Case {
        AudioBus bus;
        bool muted;
        // The chosen device's id and its name are separate, because a choice can outlive the
        // device it names.
        std::optional<std::string> uid;
        std::optional<std::string> deviceName;
        std::string name, destination, muteHelp, levelText;
    } cases[] = {
        {AudioBus::master, false, {}, {}, "Master", "Program",
         "Mute Program on every output: the stream, the recording and the outputs.", "0 dB"},
        {AudioBus::master, true, {}, {}, "Master", "Program", "Program is MUTED on every output. Click to unmute.",
         "MUTED"},
        {AudioBus::a, false, {}, {}, "Bus A", "No output", "Mute Bus A.", "0 dB"},
        {AudioBus::b, true, "usb-1", "USB Speakers", "Bus B", "USB Speakers", "Bus B is muted. Click to unmute.",
         "MUTED"},
        // The chosen device is gone, or its name cannot be read.
        {AudioBus::b, false, "usb-1", {}, "Bus B", "Not connected", "Mute Bus B.", "0 dB"},
    };
    for (const auto& c : cases) {
        BusRules::Inputs in;
        // Level and compact keep their defaults here, which is why the unmuted rows read "0 dB".
        in.bus = c.bus, in.muted = c.muted, in.deviceUID = c.uid, in.deviceName = c.deviceName;
        const auto view = BusRules::derive(in);
        // Adds the bus and its mute to each failure in this pass, as the checks below do not name
        // the row themselves.
        SCOPED_TRACE(c.name + (c.muted ? " muted" : ""));
        EXPECT_EQ(view.name, c.name);
        EXPECT_EQ(view.destination, c.destination);
        EXPECT_EQ(view.muteHelp, c.muteHelp);
        EXPECT_EQ(view.muteAccessibilityLabel, "Mute " + c.name);
        EXPECT_EQ(view.muteSymbol, c.muted ? "speaker.slash.fill" : "speaker.wave.2.fill");
        EXPECT_EQ(view.levelText, c.levelText);
        EXPECT_EQ(view.heard, !c.muted);
        EXPECT_EQ(view.meterLabel, c.name + " level");
    }
    // Untouched inputs describe the master, so the bus has to be set for the Bus A checks that
    // follow.
    BusRules::Inputs master;
    EXPECT_EQ(BusRules::derive(master).outputAccessibilityLabel, "Audio settings");
    EXPECT_EQ(BusRules::derive(master).outputHelp,
              "Audio settings: buses A and B, Automatically Mix Audio and Fade to Black.");
    BusRules::Inputs a;
    a.bus = AudioBus::a;
    EXPECT_EQ(BusRules::derive(a).outputHelp, "Where Bus A plays: a sound output of this computer.");
    EXPECT_EQ(BusRules::derive(a).outputAccessibilityLabel, "Bus A output device");
}

// -60 and everything lower read as minus infinity. The minus in these texts is the sign U+2212,
// not a hyphen.
TEST(MixerBusStripRulesTest, LevelReadOutAndCompactLayout) {
    struct Case {
        double level;
        std::string text;
    } levels[] = {{-60, "−∞"}, {-75, "−∞"}, {0, "0 dB"}, {-6, "−6 dB"}};
    for (const auto& c : levels) {
        BusRules::Inputs in;
        in.bus = AudioBus::a, in.level = c.level;
        EXPECT_EQ(BusRules::derive(in).levelText, c.text) << c.level;
    }
    BusRules::Inputs in;
    in.bus = AudioBus::a;
    const auto full = BusRules::derive(in);
    EXPECT_EQ(full.width, 86);
    // The three parts go together: all are shown in the full strip, and all are gone in the
    // compact one.
    EXPECT_TRUE(full.showsDestination && full.showsOutputControl && full.showsSpacer);
    in.compact = true;
    const auto compact = BusRules::derive(in);
    EXPECT_EQ(compact.width, 72);
    EXPECT_FALSE(compact.showsDestination || compact.showsOutputControl || compact.showsSpacer);
    EXPECT_EQ(full.controlsMinimumHeight, 60);
    EXPECT_EQ(compact.controlsMinimumHeight, 44);
}

// The menu is the "No Output" entry, a separator, then the devices in the order given. The check
// mark is part of the label, and it marks "No Output" only when no device is chosen.
TEST(MixerBusStripRulesTest, OutputMenuChecksOnlyAListedChoice) {
    const std::vector<AudioDevices::Output> outputs{{"hdmi", "HDMI"}, {"usb", "USB Speakers"}};
    using Item = BusRules::MenuItem;
    EXPECT_EQ(BusRules::outputMenu(std::nullopt, outputs),
              (std::vector<Item>{{false, "✓ No Output", {}}, {true, {}, {}}, {false, "HDMI", "hdmi"},
                                 {false, "USB Speakers", "usb"}}));
    // Index 3 is the second device, after "No Output", the separator and HDMI.
    EXPECT_EQ(BusRules::outputMenu("usb", outputs)[3].label, "✓ USB Speakers");
    EXPECT_EQ(BusRules::outputMenu("usb", outputs)[0].label, "No Output");
    // A chosen id that is not in the list must not make "No Output" look chosen, so no entry
    // carries the mark.
    for (const auto& item : BusRules::outputMenu("unplugged", outputs))
        EXPECT_EQ(item.label.find("✓"), std::string::npos) << "an absent device checks nothing: " << item.label;
}

TEST(MixerMonitorStripRulesTest, VolumeTextAtTheClamp) {
    struct Case {
        double volume;
        std::string text;
    } cases[] = {{0.8, "80 %"}, {0, "0 %"}, {1, "100 %"}, {0.005, "1 %"}, {0.004, "0 %"},
                 {1.5, "100 %"}, {-0.2, "0 %"}, {std::numeric_limits<double>::quiet_NaN(), "0 %"}};
    for (const auto& c : cases) EXPECT_EQ(MonitorRules::volumeText(c.volume), c.text) << c.volume;
}

// The toggle is on if either monitoring or a solo is active. A solo also changes its colour and
// its help, and brings up the button that clears it.
TEST(MixerMonitorStripRulesTest, SoloTakesOverTheListenToggle) {
    MonitorRules::Inputs in;
    in.outputName = "Speakers";
    auto view = MonitorRules::derive(in);
    EXPECT_FALSE(view.listenOn);
    EXPECT_EQ(view.listenColour, MonitorRules::ListenColour::green);
    EXPECT_EQ(view.listenHelp,
              "Headphones: listen to Program on this computer (Solo replaces it while something is soloed).");
    EXPECT_FALSE(view.showsClearSolo);
    EXPECT_TRUE(view.showsNotOnAir);
    EXPECT_FALSE(view.outputLit);
    EXPECT_EQ(view.outputHelp,
              "Listen on: Speakers. Choose your headphones or any connected sound output; nothing that airs changes.");
    EXPECT_EQ(view.outputAccessibilityLabel, "Listen on Speakers");
    // Without a solo, monitoring alone turns the toggle on.
    in.monitorLive = true;
    EXPECT_TRUE(MonitorRules::derive(in).listenOn);

    // Monitoring is switched off again so that the toggle can be on only because of the solo.
    in.monitorLive = false;
    in.soloActive = true;
    in.soloDescription = "Cam 2";
    in.compact = true;
    // A chosen device is what lights the output control, independent of the solo.
    in.deviceChosen = true;
    view = MonitorRules::derive(in);
    EXPECT_TRUE(view.listenOn);
    EXPECT_EQ(view.listenColour, MonitorRules::ListenColour::solo);
    EXPECT_EQ(view.listenHelp, "Solo: your headphones hear Cam 2. Click to go back to Program.");
    EXPECT_TRUE(view.showsClearSolo);
    EXPECT_FALSE(view.showsNotOnAir) << "compact loses only \"not on air\"";
    EXPECT_TRUE(view.outputLit);
}

using Rules = MixerInputStripRules;

// The order is off, muted, not heard, heard. The first row has the input off, muted and heard at
// once and must still say it is off, as unmuting alone would not bring it back.
TEST(MixerInputStripRulesTest, MuteHelpTakesTheFirstRuleThatHolds) {
    struct Case {
        SwitcherAudioMode mode;
        bool muted;
        bool heard;
        const char* help;
        // The mute button is lit for an input that is off as well as for a muted one, and the
        // level then reads "MUTED". One that is just not heard stays unlit and keeps its level.
        bool lit;
    } cases[] = {
        {SwitcherAudioMode::off, true, true, "Cam is off. Click to hear it.", true},
        {SwitcherAudioMode::off, false, false, "Cam is off. Click to hear it.", true},
        {SwitcherAudioMode::on, true, false, "Cam is muted on every bus. Click to unmute.", true},
        {SwitcherAudioMode::follow, false, false, "Cam is not heard now (it is not Live). Click to mute it.", false},
        {SwitcherAudioMode::on, false, true, "Cam is heard. Click to mute it on every bus.", false},
    };
    for (const auto& c : cases) {
        auto inputs = cam(SwitcherAudioSetting(c.mode, 0, c.muted));
        inputs.heard = c.heard;
        const auto view = Rules::derive(inputs);
        EXPECT_EQ(view.muteHelp, c.help);
        EXPECT_EQ(view.muteOn, c.lit) << c.help;
        EXPECT_EQ(view.levelText, c.lit ? "MUTED" : "0 dB") << c.help;
        EXPECT_EQ(view.muteSymbol, c.lit ? "speaker.slash.fill" : "speaker.wave.2.fill");
    }
}

// The first flag alone decides whether the strip works and whether it is dimmed to 0.45. The
// second one picks the reason given in the help.
TEST(MixerInputStripRulesTest, OnlyTheMixMakesTheStripTakeInput) {
    struct Case {
        bool applies, capture;
        const char* helpStart;
    } cases[] = {{true, true, ""}, {false, true, "This recording runs straight"}, {false, false, "With one input"}};
    for (const auto& c : cases) {
        auto inputs = cam();
        inputs.mixApplies = c.applies, inputs.captureActive = c.capture;
        const auto view = Rules::derive(inputs);
        EXPECT_EQ(view.enabled, c.applies);
        EXPECT_EQ(view.opacity, c.applies ? 1.0 : 0.45);
        // An empty expected start matches any text, so for the first row it is the next check that
        // proves the help is empty.
        EXPECT_EQ(view.stripHelp.rfind(c.helpStart, 0), 0u) << c.helpStart;
        EXPECT_EQ(view.stripHelp.empty(), c.applies);
    }
}

// The level text rounds to half decibels, so -7.3 shows as -7.5, the value a drag would write.
TEST(MixerInputStripRulesTest, LevelTallyAndLayout) {
    struct Level {
        double db;
        const char* text;
    } levels[] = {{-60, "\u2212\u221E"}, {-75, "\u2212\u221E"}, {0, "0 dB"}, {-7.3, "\u22127.5 dB"}, {6, "+6 dB"}};
    for (const auto& l : levels) EXPECT_EQ(Rules::derive(cam({SwitcherAudioMode::on, l.db, false})).levelText, l.text);

    // Live outranks preview, and being on air counts only for a live input: with neither live nor
    // preview the tally is none, even though the on-air flag is set.
    struct Tally {
        bool live, preview, onAir;
        StripTally tally;
    } tallies[] = {{true, true, true, StripTally::liveOnAir},
                   {true, true, false, StripTally::live},
                   {false, true, true, StripTally::preview},
                   {false, false, true, StripTally::none}};
    for (const auto& t : tallies) {
        auto inputs = cam();
        inputs.isLive = t.live, inputs.isPreview = t.preview, inputs.liveIsOnAir = t.onAir;
        EXPECT_EQ(Rules::derive(inputs).tally, t.tally) << t.live << t.preview << t.onAir;
    }
    // Live without being on air has a colour at 75 % opacity, while live on air is the theme's
    // on-air colour as it stands.
    EXPECT_NEAR(tallyColour(StripTally::live, Qt::white)->alphaF(), 0.75, 0.001);
    EXPECT_EQ(tallyColour(StripTally::liveOnAir, Qt::white), Theme::onAir());

    auto compact = cam();
    compact.compact = true;
    const auto small = Rules::derive(compact);
    EXPECT_EQ(small.width, 72);
    // The compact strip drops all four parts together; one left behind would fail the joined
    // check.
    EXPECT_FALSE(small.showsBalance || small.showsSettings || small.showsAutoMix || small.showsRouting);
    EXPECT_EQ(Rules::derive(cam()).width, 86);
}

// Decibels become amplitudes, with -89 dB and below read as exactly 0. No channels give an empty
// reading, one channel serves both sides, and from more the first two are left and right.
TEST(ProgramReadingTest, OneChannelDrivesBothSidesAndTheFloorReadsSilent) {
    // Sets the peak and the held peak, the two parts that these checks follow into the reading.
    const auto level = [](float peak, float hold) {
        ChannelLevel channel;
        channel.peak = peak, channel.holdPeak = hold;
        return channel;
    };
    EXPECT_EQ(programReading({}), StereoMeter::Reading{});
    const ChannelLevel one[] = {level(-20, 0)};
    const auto mono = programReading(one);
    EXPECT_FLOAT_EQ(mono.left, 0.1f);
    EXPECT_FLOAT_EQ(mono.right, 0.1f);
    EXPECT_FLOAT_EQ(mono.peakRight, 1.0f);
    // The values straddle the floor: -89 and -89.5 must give 0, while -88.9 must still be above
    // it. The third channel is at full level, so it would show up if it were mixed in.
    const ChannelLevel two[] = {level(-89, -89.5f), level(-88.9f, -6), level(0, 0)};
    const auto stereo = programReading(two);
    EXPECT_EQ(stereo.left, 0);
    EXPECT_EQ(stereo.peakLeft, 0);
    EXPECT_GT(stereo.right, 0);
    EXPECT_NEAR(stereo.peakRight, 0.501, 0.001);
}

}  // namespace
