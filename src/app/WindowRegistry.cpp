/*
 * Builds the application's top-level windows from a fixed table of scenes and keeps track of those
 * that are open. open() looks up the scene, has create() build the window around the content its
 * factory returns, and shows it; deck windows can exist several times, the others once. Closing
 * passes through eventFilter(), which drops the window from the books and stores the list of open
 * windows, or turns the close of the last deck window into a quit. restoreWindows() reads that
 * list back and goes through open() again. Tracked entries can be null, so code that walks them
 * checks first.
 */
#include "app/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "app/DebugTrace.h"
#include "base/Base64.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {

// The scene id travels on the widget itself, so identifier() and applyAppearance() can tell a
// window's scene without searching the registry.
constexpr const char* sceneProperty = "velmorantScene";
// Records the mode last applied to a window; appliedAppearance() reads it back.
constexpr const char* appearanceProperty = "velmorantAppearance";

// The constructor copies the data, so the result does not depend on the vector's lifetime.
QByteArray bytes(const std::vector<uint8_t>& data) {
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

}  // namespace

// The label has no parent yet; it gets one when create() adds it to a window's layout.
QWidget* WindowRegistry::placeholder(const QString& viewName) {
    auto* label = new QLabel(viewName);
    label->setObjectName(viewName);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

const std::vector<WindowRegistry::Scene>& WindowRegistry::scenes() {
    // Built once and never changed, so the pointers handed out by scene() stay valid. The order
    // also decides the order in which single windows are stored and reopened.
    static const std::vector<Scene> list{
        {"main", "Velmorant Vazaro", {1540, 940}, {1180, 760}, true, true, false},
        {"keys", "Keyboard Shortcuts", {640, 560}, {}, false, false, true},
        {"clips", "Clips", {1000, 640}, {640, 420}, false, true, true},
        {"media", "Media", {1000, 640}, {640, 420}, false, true, true},
        {"recordings", "Recordings", {900, 600}, {640, 420}, false, true, true},
        {"stream", "Stream", {720, 760}, {640, 420}, false, true, true},
        {"diagnostics", "Diagnostics", {1000, 700}, {640, 420}, false, true, true},
        {"audio-mixer", "Audio Mixer", {720, 420}, {480, 0}, false, false, false, true},
        {"settings", "Settings", {}, {}, false, true, true},
    };
    return list;
}

const WindowRegistry::Scene* WindowRegistry::scene(std::string_view id) {
    for (const auto& scene : scenes())
        if (scene.id == id) return &scene;
    return nullptr;
}

// Each scene in the table gets a placeholder first, so a window can be opened before its real
// content has been set with setContent().
WindowRegistry::WindowRegistry(AppState& state) : state_(state) {
    setContent("main", [](AppState&) { return placeholder("RootView"); });
    setContent("keys", [](AppState&) { return placeholder("KeyHelpSheet"); });
    for (const char* tab : {"clips", "media", "recordings", "stream", "diagnostics"})
        setContent(tab, [name = QString("ShelfTabContent:") + tab](AppState&) { return placeholder(name); });
    setContent("audio-mixer", [](AppState&) { return placeholder("AudioMixerView"); });
    setContent("settings", [](AppState&) { return placeholder("SettingsView"); });

    // The windows that follow the appearance change with the setting at once.
    appearanceConnection_ = state_.settings().appearance.connect([this](const AppearanceMode&) {
        // Deck windows are kept in mainWindows_ and are not visited here.
        for (const auto& [id, window] : singles_)
            if (window) applyAppearance(window);
    });
}

WindowRegistry::~WindowRegistry() {
    // The callback captures this registry, so it is cut off before the windows and the registry go
    // away.
    appearanceConnection_.disconnect();
    // The windows have no parent that would delete them, so the registry does. Deleting a null
    // entry does nothing.
    for (auto& [id, window] : singles_) delete window.data();
    for (auto& window : mainWindows_) delete window.data();
    state_.mainWindowsOpen.set(0);
}

void WindowRegistry::setContent(std::string_view id, ContentFactory factory) {
    // Replaces an earlier factory for the id. Windows already open keep their content, because the
    // factory is called while a window is being built.
    factories_[std::string(id)] = std::move(factory);
}

std::string WindowRegistry::identifier(const QWidget* window) {
    // Empty for a null pointer and for a widget that carries no scene property.
    return window ? window->property(sceneProperty).toString().toStdString() : std::string();
}

QWidget* WindowRegistry::create(const Scene& scene) {
    auto* window = new QWidget(nullptr, Qt::Window);
    // A closed window is destroyed, not hidden: the next open() builds a new one with new content,
    // so state that must survive cannot live in the widgets.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QString::fromStdString(scene.title));
    window->setProperty(sceneProperty, QString::fromStdString(scene.id));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a factory, or when it returns null, the window still opens, but empty.
    if (auto factory = factories_.find(scene.id); factory != factories_.end() && factory->second)
        if (QWidget* content = factory->second(state_)) layout->addWidget(content);
    if (scene.minimumFollowsContent) {
        // A minimum set on the window would replace the content's: the layout keeps the larger.
        if (scene.minimumSize.width() > 0) layout->addStrut(scene.minimumSize.width());
    } else {
        // Zero or an unset size means no minimum in that direction.
        if (scene.minimumSize.width() > 0) window->setMinimumWidth(scene.minimumSize.width());
        if (scene.minimumSize.height() > 0) window->setMinimumHeight(scene.minimumSize.height());
    }
    // Runs after the minimums are set, because it takes the larger value in each direction. The
    // main scene's 1540 by 940 exceeds its minimum of 1180 by 760 and stays. A scene without a
    // default size takes what its layout asks for.
    if (!scene.defaultSize.isEmpty()) window->resize(scene.defaultSize.expandedTo(window->minimumSize()));
    if (scene.followsAppearance) applyAppearance(window);
    // Without the filter a close would go unnoticed: the window would stay in the stored list and
    // the last deck window would close without the quit.
    window->installEventFilter(this);
    return window;
}

QWidget* WindowRegistry::open(std::string_view id) {
    const Scene* scene = WindowRegistry::scene(id);
    if (!scene) return nullptr;
    QWidget* window = nullptr;
    if (scene->multiInstance) {
        window = create(*scene);
        // The number is not given back on close, so deck windows of one run keep distinct object
        // names.
        window->setObjectName(QString::fromStdString(scene->id + "-" + std::to_string(nextMainNumber_++)));
        mainWindows_.emplace_back(window);
        // Set after the window is added, so observers count the new one too.
        state_.mainWindowsOpen.set(static_cast<int>(mainWindows().size()));
        DebugTrace::log("main view appeared");
    } else if (QWidget* open = this->window(id)) {
        window = open;
    } else {
        window = create(*scene);
        window->setObjectName(QString::fromStdString(scene->id));
        singles_[scene->id] = window;
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

QWidget* WindowRegistry::showMainWindow() {
    auto windows = mainWindows();
    if (windows.empty()) return open(mainID);
    // The most recently opened deck window is the fallback; an active one takes precedence. With
    // three open and the second active, the second comes forward; with none active, the third
    // does.
    QWidget* front = windows.back();
    for (QWidget* window : windows)
        if (window->isActiveWindow()) front = window;
    // A minimised window stays minimised through show(): it is brought back first.
    if (front->isMinimized()) front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
    front->show();
    front->raise();
    front->activateWindow();
    return front;
}

QWidget* WindowRegistry::window(std::string_view id) const {
    auto found = singles_.find(id);
    // Null both for a scene not opened yet and for one closed since, as forget() keeps the key and
    // clears the pointer.
    return found != singles_.end() ? found->second.data() : nullptr;
}

std::vector<QWidget*> WindowRegistry::mainWindows() const {
    std::vector<QWidget*> windows;
    for (const auto& window : mainWindows_)
        if (window) windows.push_back(window);
    return windows;
}

bool WindowRegistry::eventFilter(QObject* watched, QEvent* event) {
    // A window closed by the operator is gone; the list is stored for the next launch.
    if (event->type() == QEvent::Close) {
        if (auto* widget = qobject_cast<QWidget*>(watched)) {
            // Without a deck window nothing would show that the show still records or streams,
            // and this desktop offers no way back to it: the last one's close is a quit.
            const auto decks = mainWindows();
            if (quitOnLastDeckClose_ && decks.size() == 1 && decks.front() == widget) {
                // Ignoring the event and returning true together keep the window open: the widget
                // does not get to handle the close, and the sender sees it refused.
                event->ignore();
                // The quit runs from the event loop after this close has been dealt with. Naming
                // this object as context drops the call if the registry is destroyed first, and
                // the callback is copied so it does not depend on the member.
                QTimer::singleShot(0, this, [quit = quitOnLastDeckClose_] { quit(); });
                return true;
            }
            // The closing widget still exists at this point, so it must be forgotten before saving
            // or it would be stored as open.
            forget(widget);
            saveOpenWindows();
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowRegistry::forget(QWidget* window) {
    for (auto& [id, single] : singles_)
        if (single == window) single = nullptr;
    // Also clears out entries whose window has already gone.
    std::erase_if(mainWindows_, [window](const auto& main) { return !main || main == window; });
    state_.mainWindowsOpen.set(static_cast<int>(mainWindows().size()));
    // With no deck window left there is nowhere to ask the stop-recording question.
    if (state_.mainWindowsOpen() == 0) state_.isStopCaptureConfirmPresented.set(false);
}

void WindowRegistry::saveOpenWindows() {
    auto entry = [](const std::string& id, QWidget* window) {
        // Qt returns the geometry as binary data, so it is encoded as Base64 to fit in a JSON
        // string.
        const QByteArray geometry = window->saveGeometry();
        return nlohmann::json{{"id", id},
                              {"geometry", Base64::encode(std::span(reinterpret_cast<const uint8_t*>(geometry.constData()),
                                                                    static_cast<size_t>(geometry.size())))}};
    };
    nlohmann::json list = nlohmann::json::array();
    // Deck windows share one id, so two open ones give two entries and restoreWindows() opens two.
    for (QWidget* window : mainWindows()) list.push_back(entry(std::string(mainID), window));
    for (const auto& scene : scenes()) {
        // Scenes with several instances were written by the loop above; those not marked for
        // restoring are left out.
        if (scene.multiInstance || !scene.restored) continue;
        if (QWidget* window = this->window(scene.id)) list.push_back(entry(scene.id, window));
    }
    // Replaces the whole stored list. With nothing open an empty array is stored, for which
    // restoreWindows() returns false.
    state_.settings().defaults()->set(restorationKey, std::move(list));
}

bool WindowRegistry::restoreWindows() {
    auto stored = state_.settings().defaults()->object(restorationKey);
    if (!stored || !stored->is_array()) return false;
    bool any = false;
    for (const auto& item : *stored) {
        // Entries that are not what this build stores are passed over.
        if (!item.is_object() || !item.contains("id") || !item["id"].is_string()) continue;
        const std::string id = item["id"].get<std::string>();
        const Scene* scene = WindowRegistry::scene(id);
        if (!scene || !scene->restored) continue;
        // Cannot be null, since the scene was found just above. A repeated id opens another deck
        // window, but for a single window it returns the same one, and the last readable geometry
        // applies.
        QWidget* window = open(id);
        any = true;
        // A missing or undecodable geometry leaves the window at its default size; it still counts
        // as restored.
        if (item.contains("geometry") && item["geometry"].is_string())
            if (auto geometry = Base64::decode(item["geometry"].get<std::string>())) window->restoreGeometry(bytes(*geometry));
    }
    return any;
}

std::optional<QPalette> WindowRegistry::palette(AppearanceMode mode) {
    switch (mode) {
    case AppearanceMode::system:
        return std::nullopt;
    case AppearanceMode::light: {
        // Built on the first request and copied from then on. The created style belongs to this
        // code, hence the delete, and if Fusion is not available a palette derived from white
        // stands in.
        static const QPalette light = [] {
            QStyle* fusion = QStyleFactory::create("Fusion");
            QPalette palette = fusion ? fusion->standardPalette() : QPalette(Qt::white);
            delete fusion;
            return palette;
        }();
        return light;
    }
    case AppearanceMode::dark: {
        // Roles not set below stay unresolved and come from the application's palette.
        QPalette dark;
        const QColor window(45, 45, 48), base(30, 30, 32), text(235, 235, 235), disabled(127, 127, 127);
        dark.setColor(QPalette::Window, window);
        dark.setColor(QPalette::WindowText, text);
        dark.setColor(QPalette::Base, base);
        dark.setColor(QPalette::AlternateBase, window);
        dark.setColor(QPalette::ToolTipBase, window);
        dark.setColor(QPalette::ToolTipText, text);
        // Secondary captions use this role: light enough to read on the window and the canvas.
        dark.setColor(QPalette::PlaceholderText, QColor(152, 152, 157));
        dark.setColor(QPalette::Text, text);
        dark.setColor(QPalette::Button, window);
        dark.setColor(QPalette::ButtonText, text);
        dark.setColor(QPalette::BrightText, Qt::red);
        dark.setColor(QPalette::Link, QColor(66, 150, 250));
        dark.setColor(QPalette::Highlight, QColor(42, 110, 200));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        // Setting a colour without a group covers the disabled group as well, so these overrides
        // must follow the general colours above.
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            dark.setColor(QPalette::Disabled, role, disabled);
        // The style etches disabled text (menu items, a menu's section headings) with a copy
        // one pixel down and right in this role: white by default, which doubles the grey text
        // on a dark menu. Nothing is etched on a dark surface.
        dark.setColor(QPalette::Disabled, QPalette::Light, Qt::transparent);
        return dark;
    }
    }
    return std::nullopt;
}

AppearanceMode WindowRegistry::appliedAppearance(const QWidget* window) {
    const QVariant value = window->property(appearanceProperty);
    // A window without the property, or with text that names no mode, counts as following the
    // system.
    return appearanceModeFromString(value.toString().toStdString()).value_or(AppearanceMode::system);
}

void WindowRegistry::applyAppearance(QWidget* window) const {
    const std::string id = window->property(sceneProperty).toString().toStdString();
    const Scene* scene = WindowRegistry::scene(id);
    // Also stops for a widget that carries no scene id, leaving its palette untouched.
    if (!scene || !scene->followsAppearance) return;
    const AppearanceMode mode = state_.settings().appearance();
    // The system's appearance: the window goes back to the application's palette.
    window->setPalette(palette(mode).value_or(QPalette()));
    window->setProperty(appearanceProperty, QString::fromStdString(std::string(toString(mode))));
}

}  // namespace velmorant
