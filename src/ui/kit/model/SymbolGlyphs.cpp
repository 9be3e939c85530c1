#include "ui/kit/model/SymbolGlyphs.h"

#include <algorithm>
#include <array>

namespace velmorant::SymbolIcon {

namespace {

struct Entry {
    std::string_view name;
    char32_t glyph;
};

// Symbol name -> Material Design icon (its name in the font's own list is in the comment).
constexpr std::array table{
    Entry{"circle.fill", 0xEF4A},                              // circle
    Entry{"film.stack", 0xE04A},                               // video_library
    Entry{"photo.on.rectangle", 0xE413},                       // photo_library
    Entry{"externaldrive", 0xE1DB},                            // storage
    Entry{"dot.radiowaves.left.and.right", 0xE51E},            // sensors
    Entry{"antenna.radiowaves.left.and.right.slash", 0xE51F},  // sensors_off
    Entry{"waveform.path.ecg", 0xEAA2},                        // monitor_heart
    Entry{"pause.circle.fill", 0xE035},                        // pause_circle_filled
    Entry{"exclamationmark.shield.fill", 0xF014},              // gpp_maybe
    Entry{"hourglass", 0xE88B},                                // hourglass_empty
    Entry{"exclamationmark.octagon.fill", 0xE160},             // report
    Entry{"checkmark.shield.fill", 0xF013},                    // gpp_good
    Entry{"xmark.shield.fill", 0xF012},                        // gpp_bad
    Entry{"shield.slash", 0xE9D4},                             // remove_moderator
    Entry{"flag.fill", 0xE153},                                // flag
    Entry{"star.fill", 0xE838},                                // star
    Entry{"target", 0xE1B3},                                   // gps_fixed
    Entry{"hand.raised.fill", 0xE925},                         // pan_tool
    Entry{"mic.fill", 0xE029},                                 // mic
    Entry{"tag.fill", 0xF05B},                                 // sell
    Entry{"exclamationmark.triangle.fill", 0xE002},            // warning
    Entry{"checkmark", 0xE5CA},                                // check
    Entry{"xmark", 0xE5CD},                                    // close
    Entry{"arrow.right", 0xE5C8},                              // arrow_forward
    Entry{"sidebar.trailing", 0xF114},                         // view_sidebar
    Entry{"cable.connector", 0xE8BF},                          // settings_input_hdmi
    Entry{"record.circle", 0xE837},                            // radio_button_checked
    Entry{"exclamationmark.triangle", 0xE8B2},                 // report_problem
    Entry{"photo", 0xE410},                                    // photo
    Entry{"film", 0xE02C},                                     // movie
    Entry{"eye.slash", 0xE8F5},                                // visibility_off
    Entry{"lock.fill", 0xE897},                                // lock
    Entry{"circle.dashed", 0xE836},                            // radio_button_unchecked (the font has no dashed ring)
    Entry{"lock.open", 0xE898},                                // lock_open
    Entry{"xmark.circle.fill", 0xE5C9},                        // cancel
    Entry{"info.circle", 0xE88F},                              // info_outline
    Entry{"slider.horizontal.3", 0xE429},                      // tune
    Entry{"arrow.left.arrow.right", 0xE8D4},                   // swap_horiz
    Entry{"chevron.right", 0xE5CC},                            // chevron_right
    Entry{"chevron.left", 0xE5CB},                             // chevron_left
    Entry{"macwindow.on.rectangle", 0xE89E},                   // open_in_new
    Entry{"rectangle.righthalf.inset.filled", 0xE949},         // vertical_split
    Entry{"photo.badge.plus", 0xE43E},                         // add_photo_alternate
    Entry{"arrow.down.right.and.arrow.up.left", 0xE5D1},       // fullscreen_exit
    Entry{"arrow.up.left.and.arrow.down.right", 0xE5D0},       // fullscreen
    Entry{"clock", 0xE8B5},                                    // schedule
    Entry{"play.fill", 0xE037},                                // play_arrow
    Entry{"play.rectangle.fill", 0xE41B},                      // slideshow
    Entry{"pause.fill", 0xE034},                               // pause
    Entry{"folder", 0xE2C7},                                   // folder
    Entry{"square.and.arrow.up", 0xE2C6},                      // file_upload
    Entry{"record.circle.fill", 0xE061},                       // fiber_manual_record
    Entry{"stop.fill", 0xE047},                                // stop
    Entry{"arrow.clockwise", 0xE5D5},                          // refresh
    Entry{"gearshape", 0xE8B8},                                // settings
    Entry{"speaker.wave.2.fill", 0xE050},                      // volume_up
    Entry{"speaker.slash.fill", 0xE04F},                       // volume_off
    Entry{"headphones", 0xE310},                               // headset
    Entry{"scissors", 0xE14E},                                 // content_cut
    Entry{"minus", 0xE15B},                                    // remove
    Entry{"plus", 0xE145},                                     // add
    Entry{"magnifyingglass", 0xE8B6},                          // search
    Entry{"chevron.down", 0xE5CF},                             // expand_more
    Entry{"play.square.stack", 0xE05F},                        // playlist_play
    Entry{"flag.checkered", 0xE153},                           // flag
    Entry{"list.bullet", 0xE241},                              // format_list_bulleted
    Entry{"text.badge.plus", 0xE03B},                          // playlist_add
    Entry{"star", 0xE83A},                                     // star_border
    Entry{"square.grid.2x2", 0xE8F0},                          // view_module
    Entry{"timer", 0xE425},                                    // timer
    Entry{"checkmark.circle", 0xE92D},                         // check_circle_outline
    Entry{"tv", 0xE333},                                       // tv
    Entry{"tv.slash", 0xE647},                                 // tv_off
    Entry{"macwindow", 0xE069},                                // web_asset
    Entry{"network", 0xEB2F},                                  // lan
    Entry{"network.slash", 0xE0CE},                            // portable_wifi_off
    Entry{"moon.fill", 0xE51C},                                // dark_mode
    Entry{"video", 0xE04B},                                    // videocam
    Entry{"arrow.counterclockwise", 0xE042},                   // replay
    Entry{"rectangle.on.rectangle.angled", 0xE3E0},            // filter_none
    Entry{"speaker.wave.2", 0xE050},                           // volume_up
    Entry{"keyboard", 0xE312},                                 // keyboard
    Entry{"internaldrive", 0xE1DB},                            // storage
    Entry{"paintbrush", 0xE3AE},                               // brush
    Entry{"arrow.down.circle", 0xE2C4},                        // file_download
    Entry{"checkmark.circle.fill", 0xE86C},                    // check_circle
    Entry{"minus.circle", 0xE15D},                             // remove_circle_outline
    Entry{"doc.text", 0xE873},                                 // description
    Entry{"video.slash.fill", 0xE04C},                         // videocam_off
    Entry{"arrow.triangle.2.circlepath", 0xE627},              // sync
    Entry{"display", 0xE30C},                                  // desktop_windows
    Entry{"display.trianglebadge.exclamationmark", 0xE99D},    // desktop_access_disabled
    Entry{"books.vertical", 0xE02F},                           // library_books
    Entry{"rectangle.dashed", 0xE3C2},                         // crop_free
    Entry{"waveform", 0xE1B8},                                 // graphic_eq
    Entry{"eye", 0xE8F4},                                      // visibility
    Entry{"tray.and.arrow.down", 0xE168},                      // move_to_inbox
    Entry{"eye.fill", 0xE417},                                 // remove_red_eye
    Entry{"bookmark", 0xE867},                                 // bookmark_border
    Entry{"square.and.arrow.down", 0xE2C4},                    // file_download
    Entry{"slider.vertical.3", 0xE01D},                        // equalizer
    Entry{"camera.on.rectangle", 0xE41D},                      // switch_video
    Entry{"hifispeaker", 0xE32D},                              // speaker
    Entry{"repeat", 0xE040},                                   // repeat
    Entry{"play.square", 0xE63A},                              // ondemand_video
    Entry{"backward.end.fill", 0xE045},                        // skip_previous
    Entry{"forward.end.fill", 0xE044},                         // skip_next
    Entry{"arrow.up", 0xE5D8},                                 // arrow_upward
    Entry{"arrow.down", 0xE5DB},                               // arrow_downward
    Entry{"arrow.uturn.backward", 0xE166},                     // undo
    Entry{"pcimodule", 0xE322},                                // memory
    Entry{"cable.connector.horizontal", 0xE1E0},               // usb
    Entry{"globe", 0xE80B},                                    // public
    Entry{"antenna.radiowaves.left.and.right", 0xE1E2},        // wifi_tethering
    Entry{"waveform.path", 0xE1B8},                            // graphic_eq
    Entry{"speaker.fill", 0xE04E},                             // volume_mute
    Entry{"speaker.wave.1.fill", 0xE04D},                      // volume_down
    Entry{"speaker.wave.3.fill", 0xE050},                      // volume_up
    Entry{"ellipsis.circle", 0xE5D3},                          // more_horiz
    Entry{"info.circle.fill", 0xE88E},                         // info
    Entry{"xmark.octagon.fill", 0xE99A},                       // dangerous
    Entry{"play.rectangle", 0xF06A},                           // smart_display
    Entry{"externaldrive.badge.xmark", 0xE4FA},                // usb_off
    Entry{"square.dashed", 0xE3C2},                            // crop_free
    Entry{"textformat", 0xE262},                               // text_fields
    Entry{"clock.arrow.circlepath", 0xE889},                   // history
    Entry{"video.fill", 0xE04B},                               // videocam
    Entry{"backward.frame.fill", 0xE045},                      // skip_previous
    Entry{"backward.fill", 0xE020},                            // fast_rewind
    Entry{"forward.fill", 0xE01F},                             // fast_forward
    Entry{"forward.frame.fill", 0xE044},                       // skip_next
    Entry{"arrow.uturn.forward", 0xE15A},                      // redo
    Entry{"archivebox", 0xE149},                               // archive
    Entry{"arrow.up.left", 0xE569},                            // near_me
    Entry{"selection.pin.in.out", 0xE8BE},                     // settings_ethernet
    Entry{"rectangle.split.2x1", 0xE14E},                      // content_cut
    Entry{"folder.badge.plus", 0xE2CC},                        // create_new_folder
    Entry{"ellipsis", 0xE5D3},                                 // more_horiz
    Entry{"trash", 0xE872},                                    // delete
    Entry{"arrow.up.arrow.down", 0xE8D5},                      // swap_vert
    Entry{"exclamationmark.circle.fill", 0xE000},              // error
    Entry{"exclamationmark.circle", 0xE001},                   // error_outline
    Entry{"waveform.slash", 0xE02B},                           // mic_off
    Entry{"pause.circle", 0xE036},                             // pause_circle_outline
    Entry{"circle", 0xE836},                                   // radio_button_unchecked
};

}  // namespace

std::optional<char32_t> glyph(std::string_view name) {
    auto found = std::find_if(table.begin(), table.end(), [&](const Entry& entry) { return entry.name == name; });
    if (found == table.end()) return std::nullopt;
    return found->glyph;
}

char32_t glyphOrFallback(std::string_view name) { return glyph(name).value_or(fallbackGlyph); }

std::vector<std::string_view> names() {
    std::vector<std::string_view> result;
    for (const auto& entry : table) result.push_back(entry.name);
    return result;
}

std::vector<std::string_view> namesInUse() {
    return {
        // Status dots, tally and safety badges.
        "circle.fill", "dot.radiowaves.left.and.right", "antenna.radiowaves.left.and.right.slash", "pause.circle.fill",
        "exclamationmark.shield.fill", "hourglass", "exclamationmark.octagon.fill", "checkmark.shield.fill",
        "xmark.shield.fill", "shield.slash",
        // Shelf tabs.
        "film.stack", "photo.on.rectangle", "externaldrive", "waveform.path.ecg",
        // Marker categories.
        "flag.fill", "star.fill", "target", "hand.raised.fill", "mic.fill", "tag.fill", "exclamationmark.triangle.fill",
        // The inspector toggle.
        "sidebar.trailing",
        // Monitor slates, subtitles and header buttons.
        "cable.connector", "record.circle", "exclamationmark.triangle", "photo", "film", "eye.slash",
        "xmark.circle.fill",
        // The Updates page: an update held back, updates unavailable.
        "clock",
        // The clips pane: its preview's transport and its detail buttons.
        "play.fill", "pause.fill", "folder", "square.and.arrow.up",
        // The main toolbar: recording, the stream's actions and the settings button.
        "record.circle.fill", "stop.fill", "arrow.clockwise", "gearshape",
        // The meters panel: Program mute and the headphones.
        "speaker.wave.2.fill", "speaker.slash.fill", "headphones",
        // The editing timeline's removed ranges (with "pause.fill") and gaps (with the slashed
        // antenna and the warning triangle).
        "scissors",
        // The delay nudges.
        "minus", "plus",
        // The Media pane: its search field, menu buttons, playlists, sources and layouts.
        "magnifyingglass", "chevron.down", "play.square.stack", "flag.checkered", "list.bullet", "text.badge.plus",
        "star", "square.grid.2x2",
        // The audio settings sheet's note on when the mix applies, and the input strip's
        // settings and automatic-mix toggles.
        "info.circle", "slider.horizontal.3", "arrow.left.arrow.right",
        // The audio mixer's header and its collapsed column.
        "chevron.right", "chevron.left", "macwindow.on.rectangle", "rectangle.righthalf.inset.filled",
        "arrow.down.right.and.arrow.up.left", "arrow.up.left.and.arrow.down.right",
        // The inputs bar's download tile.
        "play.rectangle.fill",
        // The Program monitor's slates and its outputs chip.
        "timer", "checkmark.circle", "tv", "tv.slash", "macwindow", "network", "network.slash", "moon.fill",
        // The settings window's sidebar, and the YouTube support rows.
        "video", "arrow.counterclockwise", "rectangle.on.rectangle.angled", "speaker.wave.2", "keyboard",
        "internaldrive", "paintbrush", "arrow.down.circle", "checkmark.circle.fill", "minus.circle",
        // The toolbar's project menu, input button, output toggle, library menu and operator-mode
        // button.
        "doc.text", "video.slash.fill", "arrow.triangle.2.circlepath", "display",
        "display.trianglebadge.exclamationmark", "books.vertical", "rectangle.dashed",
        // The media browser: the sound placeholder, the Preview badge and the empty pool.
        "waveform", "eye", "tray.and.arrow.down",
        // The command strip's edit and clip points and its marker button (with "eye", "scissors"
        // and "xmark").
        "eye.fill", "bookmark", "square.and.arrow.down",
        // The deck's audio mixer button and the replay angle menu, and the armed take's Take button
        // (with "xmark" on Cancel).
        "slider.vertical.3", "camera.on.rectangle", "arrow.right",
        // The audio mixer's output menus and its collapsed column (with "slider.vertical.3").
        "hifispeaker",
        // The stage's media cue bars and the take column's Back button.
        "repeat", "play.square", "backward.end.fill", "arrow.uturn.backward",
        // The input picker's device rows (with "cable.connector", "network" and "film").
        "pcimodule", "cable.connector.horizontal", "globe", "antenna.radiowaves.left.and.right", "waveform.path",
        // The command strip's now-playing readout (with "play.fill", "pause.fill",
        // "backward.end.fill", "speaker.wave.2.fill", "speaker.slash.fill" and
        // "play.rectangle.fill").
        "speaker.fill", "speaker.wave.1.fill", "speaker.wave.3.fill", "forward.end.fill", "ellipsis.circle",
        // The holding slide's placeholder.
        "photo.badge.plus",
        // The alert banner and list's severities (with "exclamationmark.triangle.fill", "xmark"
        // and "chevron.down").
        "info.circle.fill", "xmark.octagon.fill",
        // The recordings pane's Open on the Deck and the drive box's missing drive.
        "play.rectangle", "externaldrive.badge.xmark",
        // The overlay tiles, the Program state banner and the replay transport.
        "square.dashed", "textformat", "clock.arrow.circlepath", "video.fill", "backward.frame.fill", "backward.fill",
        "forward.fill", "forward.frame.fill",
        // The playlist item bar and the Program media player (with "forward.end.fill").
        "arrow.up", "arrow.down",
        // The editing timeline's tools, archive label and edit history.
        "arrow.uturn.forward", "archivebox", "arrow.up.left", "selection.pin.in.out", "rectangle.split.2x1",
        // The Media pane's menus and bars.
        "folder.badge.plus", "ellipsis", "trash", "arrow.up.arrow.down", "exclamationmark.circle.fill",
        // The status bar's lamps and the show checklist's marks.
        "exclamationmark.circle", "waveform.slash", "pause.circle", "circle",
        // The stream key's row and the stream status of a stream not set up.
        "lock.fill", "lock.open", "circle.dashed"};
}

}  // namespace velmorant::SymbolIcon
