#include "snapshot/SnapshotMenuGrab.h"

#include <functional>
#include <memory>
#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include "app/AppState.h"
#include "app/WindowRegistry.h"
#include "snapshot/model/SnapshotArgs.h"
#include "snapshot/SnapshotRender.h"
#include "ui/kit/PopupAppearance.h"
#include "ui/stage/ProgramMenu.h"

namespace velmorant::DebugSnapshot {

namespace {

// Lets the window system map, expose and paint what was shown; a display that is slow to map a
// popup gets a little longer, never more than `limitMs` in all.
void settle(const std::function<bool()>& ready, int limitMs) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < limitMs) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (ready()) break;
        QThread::msleep(10);
    }
    // The first paint of a newly mapped window lands a few event rounds after it is exposed.
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

}  // namespace

bool oneColour(const QImage& image) {
    if (image.isNull()) return true;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if (line[x] != first) return false;
    }
    return true;
}

ColorScheme schemeOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) sum += qGray(line[x]);
    }
    const double pixels = double(rgb.width()) * rgb.height();
    return pixels > 0 && sum / pixels < 127.5 ? ColorScheme::dark : ColorScheme::light;
}

QImage grabMenuOnScreen(AppState& state, const SnapshotArgs& args, ColorScheme scheme) {
    const std::optional<QPalette> palette =
        WindowRegistry::palette(scheme == ColorScheme::dark ? AppearanceMode::dark : AppearanceMode::light);
    std::unique_ptr<QWidget> window = buildRoot(state, args, SnapshotRoot::deck);
    if (palette) window->setPalette(*palette);
    window->move(0, 0);
    window->show();
    settle([&] { return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed(); }, 2000);

    // As the application does, popups take the appearance of the window they open from.
    PopupAppearance::install();
    QMenu menu(window.get());
    menu.setObjectName("programMonitorMenu");
    ProgramMenuItems::addTo(menu, state, [](const std::string&) {});
    menu.popup(window->mapToGlobal(QPoint(window->width() / 3, window->height() / 3)));
    settle([&] { return menu.isVisible() && menu.windowHandle() && menu.windowHandle()->isExposed(); }, 2000);
    if (!menu.isVisible()) return {};
    QScreen* screen = menu.screen();
    const QRect where = menu.geometry();
    QImage picture = screen ? screen->grabWindow(0, where.x(), where.y(), where.width(), where.height()).toImage()
                            : QImage();
    menu.hide();
    window->hide();
    return picture;
}

}  // namespace velmorant::DebugSnapshot
