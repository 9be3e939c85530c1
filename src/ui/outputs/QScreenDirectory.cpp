/*
 * Lists Qt's screens as displays, places windows on them and reports changes. Signals from the
 * application and from each watched screen all start one timer, and its timeout emits the single
 * notice that listeners get. Nothing is cached: each listing or placement reads the current
 * screens anew.
 */
#include "ui/outputs/QScreenDirectory.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velmorant {

QScreenDirectory::QScreenDirectory() {
    coalesce_.setSingleShot(true);
    // A zero interval fires once the event loop has handled what is pending. Unplugging the
    // primary screen can raise both a removal and a new primary, yet listeners hear once.
    coalesce_.setInterval(0);
    connect(&coalesce_, &QTimer::timeout, this, [this] { changed_.emit(); });
    auto* app = qGuiApp;
    connect(app, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        changed();
    });
    connect(app, &QGuiApplication::screenRemoved, this, [this](QScreen*) { changed(); });
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen*) { changed(); });
    // Screens that are already connected raise no screenAdded, so their geometry changes need
    // watching from here.
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
}

QScreenDirectory::~QScreenDirectory() { changed_.disconnectAll(); }

void QScreenDirectory::watch(QScreen* screen) {
    // Qt drops this connection when either the screen or this object is destroyed, so a removed
    // screen needs no cleanup.
    connect(screen, &QScreen::geometryChanged, this, [this](const QRect&) { changed(); });
}

void QScreenDirectory::changed() { coalesce_.start(); }

std::vector<QScreen*> QScreenDirectory::screensPrimaryFirst() {
    std::vector<QScreen*> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    // Null when there are no screens, and the list then comes out empty.
    if (primary) screens.push_back(primary);
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary) screens.push_back(screen);
    return screens;
}

DisplayInfo QScreenDirectory::describe(const QScreen& screen, bool isPrimary) {
    return describe(screen.name(), screen.manufacturer(), screen.model(), screen.geometry(), isPrimary);
}

std::vector<DisplayInfo> QScreenDirectory::displays() const {
    std::vector<DisplayInfo> list;
    for (QScreen* screen : screensPrimaryFirst())
        list.push_back(describe(*screen, screen == QGuiApplication::primaryScreen()));
    return list;
}

bool QScreenDirectory::placeFullScreen(QWidget& window, const DisplayInfo& display) {
    for (QScreen* screen : screensPrimaryFirst()) {
        // Identifiers are computed again from the present screens, so a display that was unplugged
        // after it was listed matches nothing and the result is false.
        if (describe(*screen, false).id != display.id) continue;
        // The screen first: a full-screen window covers the screen it is on when shown.
        window.setScreen(screen);
        window.setGeometry(screen->geometry());
        window.showFullScreen();
        return true;
    }
    return false;
}

Connection QScreenDirectory::connectChanged(std::function<void()> listener) {
    return changed_.connect(std::move(listener));
}

}  // namespace velmorant
