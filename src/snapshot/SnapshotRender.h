#pragma once
// The final picture of a snapshot run: which view is the root (from the launch arguments), how
// it is framed, the canvas under it, the off-screen render at one pixel per point and the PNG
// and status-text writes. A write that fails leaves no file and says so in one line on
// standard error; the caller ends the run with exit code 2 then.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include "settings/SettingsEnums.h"
#include "snapshot/model/SnapshotArgs.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

class AppState;
struct TextCheckReport;

/// The views a snapshot can render, in the order in which they win.
enum class SnapshotRoot { checklist, mixer, sheetPreview, mediaWindow, deck, drawerOnly, deckAndDrawer };

namespace DebugSnapshot {

/// The root of the picture; `sheetPreviewFor` answers whether the "--sheet" value has a preview.
SnapshotRoot chooseRoot(const SnapshotArgs& args, const std::function<bool(const std::string&)>& sheetPreviewFor);

/// The colour scheme of a render: `system` follows the application palette's lightness.
ColorScheme snapshotColorScheme(AppearanceMode mode);
/// 0x1E1E1E dark, 0xECECEC light.
QColor canvasColor(ColorScheme scheme);

/// The root view framed as the run renders it (`preview`: the sheet preview, for that root).
std::unique_ptr<QWidget> buildRoot(AppState& state, const SnapshotArgs& args, SnapshotRoot root,
                                   std::unique_ptr<QWidget> preview = nullptr);

/// `view` rendered off-screen at its own size (its fixed size, else its size hint), one pixel per
/// point, over the canvas of `scheme`, with that scheme's palette. With `check`, the texts of the
/// rendered view that do not fit or cannot be read are listed there.
QImage render(std::unique_ptr<QWidget> view, ColorScheme scheme, TextCheckReport* check = nullptr);

/// Writes `image` as PNG to `path`, replacing any file there only once the whole image is
/// written; on failure writes one line to `errors` and answers false.
bool writePng(const QImage& image, const QString& path, std::FILE* errors);
/// Writes `text` as UTF-8 to `path`, the same way.
bool writeText(const std::string& text, const QString& path, std::FILE* errors);

/// The whole final picture of a run: root, render, image at the output path, status text at
/// the output path with ".txt" added and, once the image is written, the text check of the
/// picture as JSON at the output path with ".texts.json" added. Answers 0, or 2 when a write
/// failed.
int renderAndWrite(AppState& state, const SnapshotArgs& args, const std::string& note, std::FILE* errors);

}  // namespace DebugSnapshot

}  // namespace velmorant
