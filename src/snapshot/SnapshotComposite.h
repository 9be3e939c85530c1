#pragma once
// What the two single-view snapshots (recording setup, toolbar) share: reading their launch
// arguments, the colours of their canvas and panels, the offscreen render of a widget at one
// pixel per point, the writes of the image and the status text (each failure one line on
// standard error, so the run can end with exit code 2 instead of reporting success), and the
// waits and exit of a run, which tests replace.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include "settings/SettingsEnums.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

class AppState;

namespace SnapshotComposite {

/// Returned by a run that goes on in the event loop (it ends the loop itself through
/// `Hooks::exit`); any other value is the exit code of a run that ended at once.
inline constexpr int stillRunning = -1;
/// Exit code of a run whose image or status text could not be written.
inline constexpr int writeFailedExitCode = 2;
/// Exit code of a single-view run without an output path.
inline constexpr int noOutputPathExitCode = 1;

/// The value of "--snapshot".
std::optional<std::filesystem::path> outputPath(const std::vector<std::string>& arguments);

/// The single-view snapshot the launch arguments ask for: none without "--snapshot" (the
/// application then starts as usual); the recording setup with "--recording-ui", which wins
/// over "--shell-ui"; the toolbar with "--shell-ui".
enum class SingleView { none, recordingSetup, toolbar };
SingleView singleView(const std::vector<std::string>& arguments);

/// A text read whole as a decimal number ("900", "12.5", "1e3"); none for anything else,
/// including an empty text, spaces and a leading plus sign.
std::optional<double> decimalNumber(std::string_view text);

/// dark → dark, light → light; system → the application palette's window colour decides.
ColorScheme colorScheme(AppearanceMode mode);
/// The whole image's background: 0x1E1E1E dark, 0xECECEC light.
QColor canvasColor(ColorScheme scheme);
/// Behind each toolbar row and sheet of the toolbar snapshot: 0x2B2B2B dark, 0xF6F6F6 light.
QColor panelColor(ColorScheme scheme);
/// The application's palette of `scheme`, with `background` as the window colour.
QPalette palette(ColorScheme scheme, const QColor& background);

/// Gives `widget` `background` under all of it (its window colour, filled).
void setBackground(QWidget& widget, const QColor& background);

/// Lays `widget` out at its ideal size (at `width` with the height that width needs, when
/// given), then draws it offscreen into an ARGB image at device-pixel ratio 1. Areas the
/// widget does not paint stay transparent. The widget is never put on screen.
QImage render(QWidget& widget, std::optional<int> width = std::nullopt);

/// The application palette set to `scheme` while it lives, so that views reading the
/// appearance when they are built take it; the previous palette comes back afterwards.
class ScopedAppearance {
public:
    explicit ScopedAppearance(ColorScheme scheme);
    ~ScopedAppearance();
    ScopedAppearance(const ScopedAppearance&) = delete;
    ScopedAppearance& operator=(const ScopedAppearance&) = delete;

private:
    QPalette previous_;
};

/// A rendered piece placed in a layout: draws its image at its own size.
class ImageTile : public QWidget {
public:
    explicit ImageTile(QImage image, QWidget* parent = nullptr);
    const QImage& image() const { return image_; }
    QSize sizeHint() const override { return image_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

/// How a run waits, ends and reports; every member left empty takes the running
/// application's behaviour.
struct Hooks {
    /// Calls `then` after `seconds` without blocking the event loop (a single-shot timer).
    std::function<void(double seconds, std::function<void()> then)> wait;
    /// Ends the run with its exit code (ends the application's event loop).
    std::function<void(int code)> exit;
    /// One line on standard error (without its line feed).
    std::function<void(const std::string& line)> errorLine;

    /// The same hooks with every empty member filled in.
    Hooks resolved() const;
};

/// Writes the run's files atomically and remembers whether any write failed.
class Writes {
public:
    explicit Writes(std::function<void(const std::string&)> errorLine) : errorLine_(std::move(errorLine)) {}
    /// The image as PNG at `path`. A null image counts as a failed write.
    bool png(const QImage& image, const std::filesystem::path& path);
    /// `text` as UTF-8 at `path`, replacing an older file whole.
    bool text(const std::string& text, const std::filesystem::path& path);
    bool anyFailed() const { return failed_; }
    /// 0, or `writeFailedExitCode` when a write failed.
    int exitCode() const { return failed_ ? writeFailedExitCode : 0; }

private:
    void fail(const std::string& line);
    std::function<void(const std::string&)> errorLine_;
    bool failed_ = false;
};

/// With "--start": makes the first test input (manufacturer mock) input 1 over the virtual
/// connection with the stored test format and no format detection, then starts recording
/// (also when there is no test input). Returns the first wait: `withStart` seconds with
/// "--start", else `without`.
double startTestInputIfAsked(AppState& state, const std::vector<std::string>& arguments, double withStart,
                             double without);

/// The closing steps of a single-view run: recording stopped when there are engine services,
/// one second's wait, then the exit with `code`.
void windDown(AppState& state, const Hooks& hooks, int code);

}  // namespace SnapshotComposite
}  // namespace velmorant
