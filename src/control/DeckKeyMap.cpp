/*
 * Builds the operator's key reference from literals: nested groups of rows become one flat list in
 * which each row carries its section name. The first call of table() runs buildTable and keeps the
 * result; later calls return the same object. The section names stand twice, in sections() for the
 * order and in the groups for the rows, and nothing here compares the two, so a name has to be
 * changed in both places. The rows are text to read: DeckKeyboard.cpp does not consult them, so a
 * changed key needs a change in both files.
 */
#include "control/DeckKeyMap.h"

#include <algorithm>

namespace velmorant {

// The key alone would not do as an id, because several keys appear in more than one section: "Left
// / Right" stands under Media in Preview, Transport and Not on Screen. The H row gets "Safety ·
// H". Rewording a key or a section therefore changes the id.
std::string DeckKey::id() const { return section + " · " + key; }

namespace DeckKeyMap {

// The array size is part of the return type, so adding or dropping a name means changing the 11
// here, in the static below and in the header.
const std::array<std::string_view, 11>& sections() {
    // The views point at string literals, so a caller may keep one for as long as the program
    // runs. With fewer than 11 names the last entries would be empty views and still compile; with
    // more, the compiler refuses.
    static const std::array<std::string_view, 11> names{
        "Mode and Playhead", "Program Bus",   "Switcher", "Media in Preview", "Transport", "Points and Clips",
        "Markers",           "Timeline",      "Safety",   "Not on Screen",    "Recording, Stream and Windows"};
    return names;
}

// Scans the list from the front and compares whole names, so upper and lower case count:
// "Transport" gives 4, "transport" is not found.
size_t sectionOrder(std::string_view section) {
    const auto& names = sections();
    // For a missing name std::find returns end(), and the subtraction then gives 11, one past the
    // last valid index 10. The result is fit for sorting, but must be checked before it is used as
    // an index into sections().
    return size_t(std::find(names.begin(), names.end(), section) - names.begin());
}

namespace {

// Runs once, from the static in table(). The order of the result is the order written here: groups
// first, then the rows inside each group; nothing sorts it afterwards.
std::vector<DeckKey> buildTable() {
    // Plain pointers keep the literals below short to write; they become owned strings when the
    // rows are flattened. Every row needs all three texts: a left-out one would be a null pointer,
    // from which std::string cannot be built.
    struct Row {
        const char* key;
        const char* action;
        const char* context;
    };
    // Holds the section name once for its rows, so the rows of one group cannot disagree about
    // their section.
    struct Section {
        const char* name;
        std::vector<Row> rows;
    };
    // The groups follow the order of sections(), and each name is spelled exactly as there; a name
    // that differs would make sectionOrder return 11 for its rows. Long texts are split into
    // neighbouring literals that the compiler joins, so the space at the end of a piece matters,
    // and a comma between two pieces would start the next field.
    const std::vector<Section> groups{
        {"Mode and Playhead",
         {{"Tab", "Switch between Edit and Vazaro mode",
           "Needs the program delay. While a control has the keyboard focus, Tab moves the focus: use Ctrl+Alt+T"},
          {"Ctrl+Alt+T", "Switch Mode", "Deck menu; the Mode picker there and on Preview shows the mode"},
          {"E", "Edit mode: review the delayed program at Program", "Needs the program delay; Deck › Edit at Program"},
          {"R", "Vazaro mode: cue the recording at the replay delay",
           "Needs a recording; Deck › Enter Vazaro. No Ctrl key, so it is never confused with Ctrl+Shift+R"},
          {"D", "Delayed Live: play the recording continuously at the replay delay",
           "Closes an open archive first; Ctrl+D in the Deck menu"},
          {"G", "Go to Program (Edit mode) or cue replay at the replay delay (Vazaro mode)", "Moves the playhead"},
          {"Esc",
           "Close the Keyboard Shortcuts window, clear media from Preview or close the inspector; otherwise stop "
           "reviewing and show the live input in Preview. Program is not changed.",
           "Cancels an armed take first. In a text field the first Esc only leaves the field"}}},
        {"Program Bus",
         {{"T", "Take Preview to Program",
           "Ctrl+T in the Deck menu. Asks first when it would bypass the delay. Not while editing at the playhead "
           "or with an archive open, unless Preview shows media"},
          {"Return / Esc", "Take or cancel the armed take", "Only while the take bar shows; it cancels itself after 8 s"},
          {"Ctrl+L", "Back to Delay (Back to Input with the delay off)", "Deck menu; also closes an open archive"}}},
        {"Switcher",
         {{"1 – 8", "Put input 1–8 in Preview",
           "With two or more inputs; click a tile does the same. With one input, 1–6 add markers. Vazaro counts: "
           "it is an input while the delay is off and a recording runs or is open"},
          {"Shift+1 – Shift+8", "Cut input 1–8 straight to Live",
           "Right-click a tile › Cut to Live does the same (double-click opens Input Settings). Live is recorded and "
           "goes through the delay"},
          {"Meta+1 – Meta+8 / Meta+0", "Vazaro angle: that input's own recording, or the show",
           "Vazaro mode, with inputs recorded on their own (Settings › Recording). The moment stays the same"},
          {"Space, Left Right", "Cue a media input in Preview: play or pause, step 1 s (Shift 10 s)",
           "It goes Live from where it is cued. S in the Audio Mixer or on its cue bar lets you hear it in your "
           "headphones"},
          {"C", "Cut: Preview goes Live", "Live goes to Preview, like a hardware switcher"},
          {"F", "Auto: Preview goes Live with the chosen transition (Fade, Dip, Wipe, Slide or Zoom)",
           "The Auto button is named after the chosen transition; choose it and its length in the menu beside it. "
           "The T-bar (wider windows) runs it by hand"}}},
        {"Media in Preview",
         {{"Space", "Play or pause the media in Preview", "Silent, and never on air until you take it"},
          {"Left / Right", "Step the media in Preview by 1 second", "Shift+Left and Shift+Right step 10 seconds"},
          {"T", "Take the media to Program",
           "Plays from where Preview is, with its transition. The inspector stays open"},
          {"Esc", "Clear the media from Preview", "Preview shows what it showed before. Program is not changed"},
          {"Up Down Left Right / Return",
           "Media grid: move the selection and show it in Preview; Return cues it, or plays or pauses it",
           "While the media grid has keyboard focus (click a tile). Return on the item in Preview plays or pauses it "
           "there, never on air; with a take armed, Return confirms the take"}}},
        {"Transport",
         {{"Space", "Play or pause", "Edit mode plays the delayed program, Vazaro mode the recording"},
          {"J / K / L", "Shuttle reverse, pause, shuttle forward", "The speed pop-up shows the shuttle speed"},
          {"Left / Right", "Step one frame", "Ctrl+Left and Ctrl+Right in the Deck menu"},
          {"Shift+Left / Shift+Right", "Step one second", "Back and Forward 1 Second in the Deck menu"},
          {"[ / ]", "Back or forward 10 seconds", "Back and Forward 10 Seconds in the Deck menu"}}},
        {"Points and Clips",
         {{"I / O", "Set In and Set Out",
           "Edit mode: the part to remove. Vazaro mode: the clip. Ctrl+Alt+I and Ctrl+Alt+O in the Deck menu"},
          {"X / Backspace", "Remove selection", "Edit mode. Del works too; the full recording keeps it"},
          {"S", "Save Clip", "Edit mode saves the selection, Vazaro mode In to Out; Ctrl+S in the Deck menu"}}},
        {"Markers",
         {{"M", "Add a marker of the next category", "Ctrl+M in Deck › Markers"},
          {"Alt+1 – Alt+6", "Add a Goal, Big Moment, Shot, Foul, Interview or Misc marker",
           "Both modes. With one input, 1–6 work without Alt; with the delay off, Vazaro is a second input"},
          {"Alt+Shift+1 – Alt+Shift+6", "Choose the next marker category",
           "Both modes. With one input, Shift+1–Shift+6 work without Alt; with the delay off, Vazaro is a second "
           "input"},
          {"Up / Down", "Previous or next marker",
           "From the playhead, or from the latest frame while Preview shows the live input; Ctrl+Up and Ctrl+Down "
           "in Deck › Markers"},
          {"P", "Mark a problem at Live, a second back", "While recording; Deck › Markers › Mark Problem at Live"},
          {"N / Shift+N", "Next or previous problem: a Problem marker, a signal gap or sound at full level",
           "The playhead goes 2 s before it; Program never moves. Ctrl+Alt+Down and Ctrl+Alt+Up in Deck › Markers"}}},
        {"Timeline",
         {{"A / Shift+A / B", "Pointer, Range or Blade tool", "Edit mode"},
          {"Ctrl+B", "Blade at Playhead", "Edit mode; adds a cut point and removes nothing"},
          {"Ctrl+Z / Ctrl+Shift+Z", "Undo or redo the last edit", "Edit menu; Program › Undo Edit and Redo Edit"},
          {"Ctrl+= / Ctrl+-", "Zoom the timeline in or out", "Timeline menu; Timeline › Timeline Window picks a span"},
          {"Ctrl+Shift+N", "Up Next: keep Program at the left and show everything not aired yet",
           "Edit mode; Timeline menu"},
          {"Ctrl+Shift+L", "Latest: keep the newest recording at the right of the timeline", "Timeline menu"}}},
        {"Safety",
         {{"H", "Hold or resume Program", "Needs the running delay; Ctrl+Shift+H in the Program menu"},
          {"Meta+Ctrl+1 / Meta+Ctrl+2 / Meta+Ctrl+3 / Meta+Ctrl+4", "Kill the last 2, 5, 10 or 15 seconds",
           "Needs the running delay; Program › Kill Last. Asks first while Ask before Kill is on"},
          {"Ctrl+Shift+X", "Emergency Cut or Clear Emergency", "Needs the running delay; Program menu"}}},
        {"Not on Screen",
         {{"Left / Right", "Step one frame back or forward",
           "Deck › Step Back and Step Forward (Ctrl+Left and Ctrl+Right)"},
          {"[ / ]", "Back or forward 10 seconds", "Deck › Back 10 Seconds and Forward 10 Seconds"},
          {"G", "Go to Program (Edit mode) or Cue Vazaro (Vazaro mode)", "Deck › Go to Program"},
          {"M / 1 – 6", "Add a marker; 1–6 choose its category (Alt+1–Alt+6 with two or more switcher inputs)",
           "Deck › Markers › Add Marker (Ctrl+M), when the strip has no room for Mark. Vazaro counts as a switcher "
           "input"},
          {"Ctrl+- / Ctrl+=", "Zoom the timeline out or in", "Timeline › Zoom Out and Zoom In; pinch also zooms"}}},
        {"Recording, Stream and Windows",
         {{"Ctrl+Shift+R / Ctrl+I", "Start or stop recording; Select Input…",
           "File menu and toolbar. Stopping asks first while on air"},
          {"Ctrl+Shift+G / Ctrl+Shift+E", "Go Live…; End Stream…", "Stream menu and toolbar"},
          {"Ctrl+Shift+F", "Show or hide the Output Window", "Media menu and the toolbar's Output button"},
          {"Ctrl+Shift+P", "Play the pre-show on Program", "Media menu"},
          {"Ctrl+Shift+I", "Add Media…: videos, images or whole folders", "Media menu; opens the Media inspector"},
          {"Ctrl+Shift+O", "Operator mode: hides the inspector, status bar and delay details", "Program menu"},
          {"Ctrl+Alt+0", "Show or hide the inspector", "View menu; leaves operator mode"},
          {"Ctrl+Alt+1 … Ctrl+Alt+5", "Open Clips, Media, Recordings, Stream or Diagnostics in the inspector",
           "View menu and the inspector's tabs; leaves operator mode"},
          {"Ctrl+1 … Ctrl+4", "Workspace: Live, Delay, Vazaro or Stream",
           "View › Workspace and the status bar. Each keeps its own layout; never touches recording or output"},
          {"Ctrl+Alt+A", "Show or hide the Audio Mixer",
           "View menu and the toolbar's mixer button; showing it never moves the monitors"},
          {"Ctrl+0", "Show the main window", "File menu"},
          {"Ctrl+/ / ?", "Show or hide the Keyboard Shortcuts window",
           "Help menu; ? works while the deck window is key"}}},
    };
    // This local hides the function table() inside buildTable, so the name below means the list
    // being filled.
    std::vector<DeckKey> table;
    // The four values are matched to the fields of DeckKey by position: key, action, context,
    // section. All are strings, so the compiler would not notice two of them swapped. The push
    // copies the text, and the result does not depend on `groups`, which is gone after the return.
    for (const Section& group : groups)
        for (const Row& row : group.rows) table.push_back({row.key, row.action, row.context, group.name});
    return table;
}

}  // namespace

const std::vector<DeckKey>& table() {
    // A function-local static is initialised once even if two threads arrive together, and not
    // before the first call. The vector is never changed afterwards, so references to its rows
    // stay valid.
    static const std::vector<DeckKey> rows = buildTable();
    return rows;
}

}  // namespace DeckKeyMap

}  // namespace velmorant
