/*
 * Turns widgets into images without showing them on screen and saves the results, with the
 * argument, colour and shutdown helpers such a run needs. ScopedAppearance sets the application
 * palette, render lays a widget out and paints it into a QImage, ImageTile places such an image
 * inside another widget, and Writes puts images and text on disk while remembering whether
 * anything failed. Hooks supply waiting, exiting and error output; they must go through resolved()
 * before windDown, which calls them unchecked.
 */
#include "snapshot/SnapshotComposite.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

#include <QApplication>
#include <QCoreApplication>
#include <QImageWriter>
#include <QLayout>
#include <QPainter>
#include <QSaveFile>
#include <QTimer>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/WindowRegistry.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureDeviceManager.h"
#include "settings/AppSettings.h"
#include "snapshot/model/SnapshotArgs.h"
#include "snapshot/flag/DebugSnapshot.h"

namespace velmorant::SnapshotComposite {

std::optional<std::filesystem::path> outputPath(const std::vector<std::string>& arguments) {
    const auto value = DebugSnapshot::value("--snapshot", arguments);
    if (!value) return std::nullopt;
    return std::filesystem::path(*value);
}

// The order decides when both view switches are given: "--recording-ui" wins over "--shell-ui", as
// in DebugSnapshot::startRun. Without "--snapshot" neither counts.
SingleView singleView(const std::vector<std::string>& arguments) {
    if (!DebugSnapshot::hasArgument(arguments, "--snapshot")) return SingleView::none;
    if (DebugSnapshot::hasArgument(arguments, "--recording-ui")) return SingleView::recordingSetup;
    if (DebugSnapshot::hasArgument(arguments, "--shell-ui")) return SingleView::toolbar;
    return SingleView::none;
}

// Accepts only text that is a number from first to last character, independent of the locale:
// "1.5" gives 1.5, while "1.5s" stops at the "s" and gives none, as do "+2", " 2" and an
// out-of-range "1e999".
std::optional<double> decimalNumber(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// An explicit mode is taken as it is; for the system mode the window colour's lightness, 0 to 255,
// decides, so 127 is dark and 128 is light.
ColorScheme colorScheme(AppearanceMode mode) {
    switch (mode) {
        case AppearanceMode::dark: return ColorScheme::dark;
        case AppearanceMode::light: return ColorScheme::light;
        case AppearanceMode::system: break;
    }
    // The desktop's appearance reaches the application as its palette.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128 ? ColorScheme::dark
                                                                                : ColorScheme::light;
}

QColor canvasColor(ColorScheme scheme) { return hex24(scheme == ColorScheme::dark ? 0x1E1E1E : 0xECECEC); }

QColor panelColor(ColorScheme scheme) { return hex24(scheme == ColorScheme::dark ? 0x2B2B2B : 0xF6F6F6); }

QPalette palette(ColorScheme scheme, const QColor& background) {
    // Falls back to the application's current palette when the registry has none for the scheme;
    // only the Window role is then replaced.
    QPalette result = WindowRegistry::palette(scheme == ColorScheme::dark ? AppearanceMode::dark : AppearanceMode::light)
                          .value_or(QGuiApplication::palette());
    result.setColor(QPalette::Window, background);
    return result;
}

void setBackground(QWidget& widget, const QColor& background) {
    QPalette filled = widget.palette();
    filled.setColor(QPalette::Window, background);
    widget.setPalette(filled);
    // A child widget does not fill itself with its Window colour unless this is set, and render
    // reads the same flag to choose its drawing flags.
    widget.setAutoFillBackground(true);
}

QImage render(QWidget& widget, std::optional<int> width) {
    // Must precede show(): the widget then goes through the normal show and layout steps without a
    // window appearing.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.ensurePolished();
    if (width) widget.setFixedWidth(*width);
    // Measures the widget as it is now, so it is called again once the layout has settled. A given
    // width replaces the hinted one, and the height follows it where the widget supports that. The
    // last step guarantees at least one pixel: a bare widget without a layout hints -1 x -1, the
    // minimum size lifts that to 0 x 0, and the result is 1 x 1 instead of a null image.
    const auto ideal = [&] {
        if (QLayout* layout = widget.layout()) layout->activate();
        QSize size = widget.sizeHint().expandedTo(widget.minimumSizeHint());
        if (width) {
            size.setWidth(*width);
            if (widget.hasHeightForWidth()) size.setHeight(widget.heightForWidth(*width));
        }
        return size.expandedTo(widget.minimumSize()).boundedTo(widget.maximumSize()).expandedTo(QSize(1, 1));
    };
    widget.resize(ideal());
    widget.show();
    // Only the layouts' own requests are delivered: no timer runs, so the model stays as it was set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Showing the widget and delivering the layout requests can change its size hints, so the size
    // is taken a second time and the resulting requests are delivered as well.
    widget.resize(ideal());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    // A new QImage holds uninitialised memory; clearing it leaves unpainted areas transparent.
    image.fill(Qt::transparent);
    QWidget::RenderFlags flags = QWidget::DrawChildren;
    if (widget.autoFillBackground()) flags |= QWidget::DrawWindowBackground;
    widget.render(&image, QPoint(), QRegion(), flags);
    widget.hide();
    return image;
}

// The old palette is saved in the initialiser, before the body replaces it. Nested scopes must end
// in reverse order, or an outer palette is restored too early.
ScopedAppearance::ScopedAppearance(ColorScheme scheme) : previous_(QApplication::palette()) {
    QApplication::setPalette(palette(scheme, canvasColor(scheme)));
}

ScopedAppearance::~ScopedAppearance() { QApplication::setPalette(previous_); }

ImageTile::ImageTile(QImage image, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    // Reads the member, because the parameter has already been moved from.
    setFixedSize(image_.size());
}

void ImageTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

// Returns a copy in which only the empty hooks get defaults, so a caller can replace one and keep
// the rest.
Hooks Hooks::resolved() const {
    Hooks hooks = *this;
    if (!hooks.wait)
        hooks.wait = [](double seconds, std::function<void()> then) {
            // Seconds become whole milliseconds: 0.25 gives 250, and a negative wait gives 0.
            const auto delay = std::chrono::milliseconds(std::llround(std::max(0.0, seconds) * 1000));
            QTimer::singleShot(delay, Qt::PreciseTimer, QCoreApplication::instance(), std::move(then));
        };
    if (!hooks.exit) hooks.exit = [](int code) { QCoreApplication::exit(code); };
    if (!hooks.errorLine)
        hooks.errorLine = [](const std::string& line) {
            std::fputs((line + "\n").c_str(), stderr);
            std::fflush(stderr);
        };
    return hooks;
}

// The failure is recorded even without an error hook, and no later successful write clears it.
void Writes::fail(const std::string& line) {
    failed_ = true;
    if (errorLine_) errorLine_(line);
}

bool Writes::png(const QImage& image, const std::filesystem::path& path) {
    const std::string prefix = "Could not write the snapshot image " + path.string() + ": ";
    if (image.isNull()) {
        fail(prefix + "nothing was rendered");
        return false;
    }
    // Through a save file: a failed encode or write leaves no half-written image behind.
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly)) {
        fail(prefix + file.errorString().toStdString());
        return false;
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        fail(prefix + writer.errorString().toStdString());
        return false;
    }
    // The target is replaced only here, so every earlier return leaves an existing file as it was.
    // Errors in flushing or renaming can still surface at this point.
    if (!file.commit()) {
        fail(prefix + file.errorString().toStdString());
        return false;
    }
    return true;
}

bool Writes::text(const std::string& text, const std::filesystem::path& path) {
    const std::string prefix = "Could not write the snapshot status " + path.string() + ": ";
    QSaveFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly)) {
        fail(prefix + file.errorString().toStdString());
        return false;
    }
    // The order matters: commit runs only after every byte was accepted, so a short write never
    // replaces the target. The size is cast to the signed type that write returns, which is -1 on
    // error.
    if (file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        fail(prefix + file.errorString().toStdString());
        return false;
    }
    return true;
}

// Returns one of the caller's two numbers, depending on "--start". The first mock device in the
// list is selected before capture starts; when there is none, the selection stays as it is and
// capture is started all the same.
double startTestInputIfAsked(AppState& state, const std::vector<std::string>& arguments, double withStart,
                             double without) {
    if (!DebugSnapshot::hasArgument(arguments, "--start")) return without;
    std::optional<CaptureDeviceInfo> testInput;
    if (state.deviceManager)
        for (const CaptureDeviceInfo& info : state.deviceManager->deviceInfos())
            if (info.id.manufacturer == CaptureManufacturer::mock) {
                testInput = info;
                break;
            }
    if (testInput)
        state.selectDevice(*testInput, CaptureConnection::virtual_, state.settings().mockFormat(), false);
    state.startCapture();
    return withStart;
}

void windDown(AppState& state, const Hooks& hooks, int code) {
    if (const auto services = state.services()) services->stopCapture();
    // The exit hook and the code are captured by value, since the callback runs about a second
    // later with the default wait, when `hooks` may no longer exist.
    hooks.wait(1.0, [exit = hooks.exit, code] { exit(code); });
}

}  // namespace velmorant::SnapshotComposite
