// What the toolbar's project, input, output and inspector items show, without widgets.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ToolbarItemValues.h"
#include "ui/frame/model/InputButton.h"
#include "ui/frame/model/InspectorButton.h"
#include "ui/frame/model/OutputToggle.h"
#include "ui/frame/model/ProjectMenu.h"
#include "ui/outputs/model/OutputDisplayName.h"

namespace velmorant {
namespace {

using test::format1080i5994;
using test::longName;

// Without a name, label and help stay the same whether or not there are changes; those show only
// in the edited flag and the ", edited" ending for assistive tools. With a name, help also
// switches between saved and unsaved. Reveal depends on the name being present, not on unsaved
// changes.
TEST(ProjectMenu, LabelHelpAndAccessibilityFollowTheFileAndItsChanges) {
    struct Case {
        std::optional<std::string> name;
        bool unsaved;
        std::string label, help, accessible;
        bool canReveal;
    } cases[] = {
        {std::nullopt, false, "Untitled Show",
         "This show is not saved as a project yet. Save Project (Ctrl+Alt+S) keeps its inputs, overlays and switcher "
         "settings.",
         "Project Untitled Show", false},
        {std::nullopt, true, "Untitled Show",
         "This show is not saved as a project yet. Save Project (Ctrl+Alt+S) keeps its inputs, overlays and switcher "
         "settings.",
         "Project Untitled Show, edited", false},
        {"Friday Match", false, "Friday Match", "Friday Match is saved.", "Project Friday Match", true},
        {"Friday Match", true, "Friday Match", "Friday Match has changes that are not saved. Save Project (Ctrl+Alt+S).",
         "Project Friday Match, edited", true},
        // Names as the file system allows them reach help and accessibility whole.
        {"Line one\nline two", true, "Line one\nline two",
         "Line one\nline two has changes that are not saved. Save Project (Ctrl+Alt+S).",
         "Project Line one\nline two, edited", true},
        {longName, false, longName, longName + " is saved.", "Project " + longName, true},
        {"\u05D4\u05E6\u05D2\u05D4 \u05E8\u05D0\u05E9\u05D5\u05E0\u05D4", false,
         "\u05D4\u05E6\u05D2\u05D4 \u05E8\u05D0\u05E9\u05D5\u05E0\u05D4",
         "\u05D4\u05E6\u05D2\u05D4 \u05E8\u05D0\u05E9\u05D5\u05E0\u05D4 is saved.",
         "Project \u05D4\u05E6\u05D2\u05D4 \u05E8\u05D0\u05E9\u05D5\u05E0\u05D4", true},
    };
    for (const Case& c : cases) {
        // The initializer order is name, then unsaved. The rows carry no description, so a failing
        // one is recognised by the values gtest prints.
        const ProjectMenu::ViewState view = ProjectMenu::derive({c.name, c.unsaved});
        EXPECT_EQ(view.name, c.label);
        EXPECT_EQ(view.edited, c.unsaved);
        EXPECT_EQ(view.help, c.help);
        EXPECT_EQ(view.accessible, c.accessible);
        EXPECT_EQ(view.canReveal, c.canReveal);
    }
}

// The two capture states are the recording's, then the monitor's, and the two signals follow in
// the same order. A running recording decides: capturing without a signal shows "No signal" though
// the monitor is locked, and a recording that is starting with an unset signal reads the same. The
// monitor's signal is used while the recording is idle. With both idle there is no format text,
// just "not recording" for assistive tools.
TEST(InputButton, NamesTheInputWithItsSignal) {
    const SignalStatus locked = SignalStatus::locked(format1080i5994());
    const CaptureState idle = CaptureState::idle(), capturing = CaptureState::capturing(),
                       starting = CaptureState::starting(), reconnecting = CaptureState::reconnecting();
    struct Case {
        const char* what;
        InputButton in;
        std::string symbol, format, accessible;
        ToolbarInk formatInk;
    } cases[] = {
        {"monitor locked", {true, "Cam", idle, capturing, {}, locked}, "", "\u00B7 1080i59.94", "Input Cam, 1080i59.94",
         ToolbarInk::secondary},
        {"nothing runs", {true, "Cam", idle, idle, {}, {}}, "", "", "Input Cam, not recording", ToolbarInk::destructive},
        {"recording, signal lost", {true, "Cam", capturing, idle, SignalStatus::noSignal(), locked}, "video.slash.fill",
         "\u00B7 No signal", "Input Cam, no signal", ToolbarInk::destructive},
        {"starting, unknown", {true, "Cam", starting, capturing, {}, locked}, "video.slash.fill", "\u00B7 No signal",
         "Input Cam, no signal", ToolbarInk::destructive},
        {"recording, locked", {true, "Cam", capturing, idle, locked, {}}, "", "\u00B7 1080i59.94",
         "Input Cam, 1080i59.94", ToolbarInk::secondary},
        // Reconnecting wins whatever the signal; the monitor's signal is not the one shown then.
        {"reconnecting", {true, "Cam", reconnecting, capturing, locked, SignalStatus::noSignal()},
         "arrow.triangle.2.circlepath", "\u00B7 Reconnecting\u2026", "Input Cam, reconnecting", ToolbarInk::caution},
    };
    for (const Case& c : cases) {
        const InputButton::ViewState view = InputButton::derive(c.in);
        EXPECT_FALSE(view.placeholder) << c.what;
        EXPECT_EQ(view.symbol, c.symbol) << c.what;
        EXPECT_EQ(view.formatText, c.format) << c.what;
        EXPECT_EQ(view.accessible, c.accessible) << c.what;
        // Ink is compared only where there is text to colour; a row with an empty format leaves
        // its ink column unread.
        if (!c.format.empty()) EXPECT_EQ(view.formatInk, c.formatInk) << c.what;
        // Help depends on the input's name and not on capture or signal, hence one string for the
        // whole table.
        EXPECT_EQ(view.help, "Select Input (Ctrl+I). Now using Cam.") << c.what;
    }
    // Default values mean that no input is selected: the button becomes a placeholder, and help
    // tells the operator what to choose instead of naming the device in use.
    const InputButton::ViewState none = InputButton::derive({});
    EXPECT_TRUE(none.placeholder);
    EXPECT_EQ(none.help, "Select Input (Ctrl+I). Choose the device your camera or switcher is plugged into.");
    EXPECT_EQ(none.accessible, "Input, none selected. Select Input");
}

// With no displays the result is the generic words, even if a choice is stored. With no choice and
// two displays the second is taken, so HDMI-1's name and not eDP-1's. A choice that matches gives
// that entry's name, and "DP-3", which matches nothing, comes back as it is.
TEST(OutputDisplayName, NamesTheDisplayTheWindowUsesOrWaitsFor) {
    // Each pair is identifier first, name second; choices are matched on the identifier.
    const DisplayNames two{{"eDP-1", "Built-in"}, {"HDMI-1", "Dell U2720Q"}};
    struct Case {
        std::optional<std::string> chosen;
        DisplayNames displays;
        std::string name;
    } cases[] = {
        {std::nullopt, {}, "the output display"},
        {"HDMI-1", {}, "the output display"},
        {std::nullopt, two, "Dell U2720Q"},
        {"eDP-1", two, "Built-in"},
        // Chosen but not connected: the display it waits for, by its stored identifier.
        {"DP-3", two, "DP-3"},
        {"", two, "the output display"},
        // Repeated identifiers: the first entry; empty names: the identifier, else the generic words.
        {"HDMI-1", {{"HDMI-1", "First"}, {"HDMI-1", "Second"}}, "First"},
        {std::nullopt, {{"eDP-1", "Built-in"}, {"HDMI-1", ""}}, "HDMI-1"},
        {std::nullopt, {{"", ""}}, "the output display"},
        {"", {{"", ""}}, "the output display"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputDisplayName::current(c.chosen, c.displays), c.name) << c.chosen.value_or("(none)");
}

// previewOn, when set, overrides the other two flags: false, false with true reads as showing, and
// true, true with false reads as off. Without it, showing alone is enough for On, wanted without
// showing is waiting, and neither is off. Waiting is not prominent, though the output is wanted.
TEST(OutputToggle, ShowingWinsOverWantedAndTheHelpNamesTheDisplay) {
    const DisplayNames two{{"eDP-1", "Built-in"}, {"HDMI-1", "Projector"}};
    using C = OutputToggle::Condition;
    struct Case {
        bool showing, wanted;
        // Optional because false forces the output to read as off, which differs from having no
        // override.
        std::optional<bool> previewOn;
        C condition;
        std::string title, symbol, help, value;
        bool prominent;
    } cases[] = {
        {true, true, {}, C::showing, "Output On", "display",
         "Hide Output Window (Ctrl+Shift+F). People in the room stop seeing Program.", "On", true},
        {true, false, {}, C::showing, "Output On", "display",
         "Hide Output Window (Ctrl+Shift+F). People in the room stop seeing Program.", "On", true},
        {false, true, {}, C::waiting, "Output Waiting", "display.trianglebadge.exclamationmark",
         "The Output Window is on, but Projector is not connected: it appears when the display returns. Click to turn "
         "it off.",
         "Waiting for its display", false},
        {false, false, {}, C::off, "Output", "display",
         "Show Output Window (Ctrl+Shift+F). Shows Program full screen on Projector; people in the room become viewers.",
         "Off", false},
        {false, false, true, C::showing, "Output On", "display",
         "Hide Output Window (Ctrl+Shift+F). People in the room stop seeing Program.", "On", true},
        {true, true, false, C::off, "Output", "display",
         "Show Output Window (Ctrl+Shift+F). Shows Program full screen on Projector; people in the room become viewers.",
         "Off", false},
    };
    for (const Case& c : cases) {
        // No display is chosen, so the name in the help comes from the list: HDMI-1's "Projector".
        // The waiting and off texts use it; the showing text names no display.
        const auto view = OutputToggle::derive({c.showing, c.wanted, std::nullopt, two, c.previewOn});
        EXPECT_EQ(view.condition, c.condition) << c.title;
        EXPECT_EQ(view.title, c.title);
        EXPECT_EQ(view.symbol, c.symbol);
        EXPECT_EQ(view.help, c.help);
        EXPECT_EQ(view.accessibleValue, c.value);
        EXPECT_EQ(view.prominent, c.prominent);
        // The ink has no column because it follows from the condition: caution for waiting,
        // primary for showing and off.
        EXPECT_EQ(view.ink, c.condition == C::waiting ? ToolbarInk::caution : ToolbarInk::primary);
    }
}

// With the drawer hidden, operator mode keeps the title "Show Inspector" but changes the help: a
// click also leaves that mode, and the shortcut named is Ctrl+Shift+O in place of Ctrl+Alt+0.
TEST(InspectorButton, TitleAndHelpFollowTheDrawerAndOperatorMode) {
    struct Case {
        bool presented, operatorMode;
        std::string title, help;
    } cases[] = {
        {false, false, "Show Inspector", "Show Inspector (Ctrl+Alt+0)"},
        {true, false, "Hide Inspector", "Hide Inspector (Ctrl+Alt+0)"},
        {false, true, "Show Inspector", "Operator mode is on. Click to exit it and show the inspector (Ctrl+Shift+O)."},
    };
    for (const Case& c : cases) {
        // Order matters: both inputs are bool, so swapping them would still compile and turn the
        // second row's input into the third's.
        const auto view = InspectorButton::derive({c.presented, c.operatorMode});
        EXPECT_EQ(view.title, c.title);
        EXPECT_EQ(view.help, c.help);
    }
}

}  // namespace
}  // namespace velmorant
