#pragma once
// The sheets and windows a snapshot can render on their own, built fresh over what the model
// holds now: the media sheets ("--sheet youtube", "playlist-settings", "holding"), the keyboard
// shortcuts ("keys") and each Settings page ("settings-" and the page's raw value, such as
// "settings-programDelay").
#include <memory>
#include <string_view>

#include <QWidget>

namespace velmorant {

class AppState;

namespace DebugSnapshot {
/// The view for `name` (compared exactly), laid out as it is rendered; none for any other name,
/// and for "playlist-settings" when the library has neither a holding nor a pre-show playlist.
/// A Settings page is shown in the Settings window at its own size, which it selects.
std::unique_ptr<QWidget> sheetPreview(std::string_view name, AppState& state);
/// The holding row's text: the holding slide's asset name, or "No holding slide".
inline constexpr const char* noHoldingSlide = "No holding slide";
}  // namespace DebugSnapshot

}  // namespace velmorant
