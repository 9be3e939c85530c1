#pragma once
// The media sheets a snapshot can render on their own ("--sheet youtube", "playlist-settings",
// "holding"), built fresh over what the model holds now.
#include <memory>
#include <string_view>

#include <QWidget>

namespace velmorant {

class AppState;

namespace DebugSnapshot {
/// The view for `name` (compared exactly), laid out as it is rendered; none for any other name,
/// and for "playlist-settings" when the library has neither a holding nor a pre-show playlist.
std::unique_ptr<QWidget> mediaSheetPreview(std::string_view name, AppState& state);
/// The holding row's text: the holding slide's asset name, or "No holding slide".
inline constexpr const char* noHoldingSlide = "No holding slide";
}  // namespace DebugSnapshot

}  // namespace velmorant
