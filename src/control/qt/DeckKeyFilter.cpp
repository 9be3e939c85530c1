#include "control/qt/DeckKeyFilter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

namespace velmorant {

namespace {

KeyPosition positionFromKey(int key, Qt::KeyboardModifiers modifiers) {
    if (key >= Qt::Key_1 && key <= Qt::Key_8 && !modifiers.testFlag(Qt::KeypadModifier))
        return KeyPosition(int(KeyPosition::digit1) + key - Qt::Key_1);
    switch (key) {
    case Qt::Key_0: return modifiers.testFlag(Qt::KeypadModifier) ? KeyPosition::other : KeyPosition::digit0;
    case Qt::Key_Return: return KeyPosition::returnKey;
    case Qt::Key_Enter: return KeyPosition::keypadEnter;
    case Qt::Key_Escape: return KeyPosition::escape;
    case Qt::Key_Tab: return KeyPosition::tab;
    case Qt::Key_Space: return KeyPosition::space;
    case Qt::Key_Backspace: return KeyPosition::backspace;
    case Qt::Key_Delete: return KeyPosition::forwardDelete;
    case Qt::Key_Left: return KeyPosition::left;
    case Qt::Key_Right: return KeyPosition::right;
    case Qt::Key_Down: return KeyPosition::down;
    case Qt::Key_Up: return KeyPosition::up;
    default: return KeyPosition::other;
    }
}

// One press, one decision: the filter sees a press again at every widget it is offered to.
bool isFirstDelivery(const QWidget* receiver) {
    const QWidget* focus = QApplication::focusWidget();
    return focus ? receiver == focus : receiver->isWindow();
}

}  // namespace

DeckKeyFilter::DeckKeyFilter(std::shared_ptr<DeckKeyboard> keyboard, QWidget* deckWindow, Hooks hooks,
                             QObject* parent)
    : QObject(parent), keyboard_(std::move(keyboard)), deckWindow_(deckWindow), hooks_(std::move(hooks)) {}

DeckKeyFilter::~DeckKeyFilter() {
    if (installed_ && qApp) qApp->removeEventFilter(this);
}

void DeckKeyFilter::install() {
    if (installed_) return;
    installed_ = true;
    keyboard_->setShell({.closeDrawer = hooks_.closeDrawer,
                        .toggleKeyHelp = hooks_.toggleKeyHelp,
                        .endTextEditing =
                            [this] {
                                if (deckWindow_) deckWindow_->setFocus(Qt::OtherFocusReason);
                            },
                        .activateDeckWindow =
                            [this] {
                                if (deckWindow_) deckWindow_->activateWindow();
                            },
                        .spaceAlwaysPlays = hooks_.spaceAlwaysPlays});
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* window) { focusWindowChanged(window); });
}

KeyPosition DeckKeyFilter::positionFromScanCode(quint32 scanCode) {
    if (scanCode >= 10 && scanCode <= 17) return KeyPosition(int(KeyPosition::digit1) + int(scanCode) - 10);
    switch (scanCode) {
    case 19: return KeyPosition::digit0;
    case 36: return KeyPosition::returnKey;
    case 104: return KeyPosition::keypadEnter;
    case 9: return KeyPosition::escape;
    case 23: return KeyPosition::tab;
    case 65: return KeyPosition::space;
    case 22: return KeyPosition::backspace;
    case 119: return KeyPosition::forwardDelete;
    case 113: return KeyPosition::left;
    case 114: return KeyPosition::right;
    case 116: return KeyPosition::down;
    case 111: return KeyPosition::up;
    default: return KeyPosition::other;
    }
}

KeyPress DeckKeyFilter::pressFrom(const QKeyEvent& event) {
    KeyPress press;
    const quint32 scanCode = event.nativeScanCode();
    press.position = scanCode ? positionFromScanCode(scanCode) : positionFromKey(event.key(), event.modifiers());
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    press.modifiers = {.shift = modifiers.testFlag(Qt::ShiftModifier),
                       .control = modifiers.testFlag(Qt::ControlModifier),
                       .alt = modifiers.testFlag(Qt::AltModifier),
                       .meta = modifiers.testFlag(Qt::MetaModifier)};
    press.autoRepeat = event.isAutoRepeat();

    const QString text = event.text();
    if (!text.isEmpty()) {
        const QChar first = text.at(0);
        const bool pair = first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate();
        press.character = pair ? QChar::surrogateToUcs4(first, text.at(1)) : first.unicode();
        press.characterCount = int(text.size()) - (pair ? 1 : 0);
    }
    // Ctrl and Meta turn the typed text into control characters (or none): the key then names
    // the character, with Shift applied to letters.
    if (press.character < 0x20 || press.character == 0x7F) {
        const int key = event.key();
        if (key >= 0x20 && key <= 0x7E) {
            press.character = char32_t(key);
            if (key >= 'A' && key <= 'Z' && !press.modifiers.shift) press.character = char32_t(key - 'A' + 'a');
            press.characterCount = 1;
        } else {
            press.character = 0;
            press.characterCount = 0;
        }
    }
    return press;
}

bool DeckKeyFilter::isListOrPlayer(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(widget)) return true;
        if (hooks_.isClipPlayer && hooks_.isClipPlayer(widget)) return true;
        if (widget->isWindow()) return false;
    }
    return false;
}

QWidget* DeckKeyFilter::deckTopLevel() const { return deckWindow_ ? deckWindow_->window() : nullptr; }

KeyFocus DeckKeyFilter::focusFor(const QWidget* window, const QWidget* focusWidget) const {
    KeyFocus focus;
    // The keys compare windows, and the deck may be content inside a window of its own.
    const QWidget* deck = deckTopLevel();
    focus.deckWindowExists = deck != nullptr;
    focus.deckWindowShown = deck && deck->isVisible() && !deck->isMinimized();
    if (window && window == deck) {
        focus.window = KeyWindow::deck;
    } else if (window && hooks_.isOutputWindow && hooks_.isOutputWindow(window)) {
        focus.window = KeyWindow::output;
        focus.outputOverlapsDeck = deck && window->frameGeometry().intersects(deck->frameGeometry());
    } else {
        focus.window = KeyWindow::other;
    }
    if (focusWidget && focusWidget != window) {
        if (const auto* line = qobject_cast<const QLineEdit*>(focusWidget)) {
            focus.text = true;
            focus.textCanUndo = line->isUndoAvailable();
            focus.textCanRedo = line->isRedoAvailable();
        } else if (const auto* edit = qobject_cast<const QTextEdit*>(focusWidget)) {
            focus.text = true;
            focus.textCanUndo = edit->document()->isUndoAvailable();
            focus.textCanRedo = edit->document()->isRedoAvailable();
        } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focusWidget)) {
            focus.text = true;
            focus.textCanUndo = plain->document()->isUndoAvailable();
            focus.textCanRedo = plain->document()->isRedoAvailable();
        } else if (qobject_cast<const QAbstractSpinBox*>(focusWidget)) {
            focus.text = true;
            if (const auto* line = focusWidget->findChild<const QLineEdit*>()) {
                focus.textCanUndo = line->isUndoAvailable();
                focus.textCanRedo = line->isRedoAvailable();
            }
        }
        focus.list = qobject_cast<const QAbstractItemView*>(focusWidget) != nullptr;
        for (const QWidget* widget = focusWidget; widget && !focus.clipPlayer; widget = widget->parentWidget()) {
            focus.clipPlayer = hooks_.isClipPlayer && hooks_.isClipPlayer(widget);
            if (widget->isWindow()) break;
        }
        focus.mediaGrid = hooks_.isMediaGrid && hooks_.isMediaGrid(focusWidget);
        focus.mediaGridSpaceCues = focus.mediaGrid && hooks_.mediaGridSpaceCues && hooks_.mediaGridSpaceCues();
        // A control that moves the focus with Tab keeps it.
        focus.tabFree = !focus.text && !focus.list && !(focusWidget->focusPolicy() & Qt::TabFocus);
        // Only a control reached with the keyboard keeps its keys: a button clicked with the mouse
        // keeps the focus too, and Space then plays the deck.
        if (focusWidget == keyboardFocus_) {
            if (qobject_cast<const QAbstractButton*>(focusWidget)) {
                focus.controlKeys.space = true;
            } else if (const auto* combo = qobject_cast<const QComboBox*>(focusWidget)) {
                focus.controlKeys = {.space = !combo->isEditable(), .upDown = true};
            } else if (qobject_cast<const QAbstractSlider*>(focusWidget)) {
                focus.controlKeys = {.upDown = true, .leftRight = true};
            }
        }
    }
    // Sheets and popovers are windows parented to the deck's content or to its window.
    for (const QWidget* parent : {static_cast<const QWidget*>(deckWindow_.data()), deck}) {
        if (!parent || focus.childWindowVisible) continue;
        for (const QObject* child : parent->children()) {
            if (!child->isWidgetType()) continue;
            const auto* widget = static_cast<const QWidget*>(child);
            if (widget->isWindow() && widget->isVisible()) {
                focus.childWindowVisible = true;
                break;
            }
        }
    }
    focus.helpOpen = hooks_.isKeyHelpOpen && hooks_.isKeyHelpOpen();
    focus.snapshotActive = hooks_.isSnapshotActive && hooks_.isSnapshotActive();
    return focus;
}

bool DeckKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn && watched->isWidgetType()) {
        // Qt gives the reason Tab also when the focused widget hides and the focus moves on by
        // itself: only a Tab press being delivered counts. A window coming back or a popup
        // closing hands the focus back as it was.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool tabbed = (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && tabPressed_;
        if (tabbed || reason == Qt::ShortcutFocusReason)
            keyboardFocus_ = static_cast<QWidget*>(watched);
        else if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            keyboardFocus_ = nullptr;
        return false;
    }
    // The focus moves while the press is delivered; its release ends it.
    if (type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        tabPressed_ = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    } else if (type == QEvent::KeyRelease || type == QEvent::MouseButtonPress) {
        tabPressed_ = false;
    }
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::MouseButtonPress) return false;
    if (!watched->isWidgetType()) return false;
    auto* receiver = static_cast<QWidget*>(watched);
    if (type == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A press its widget ignores is offered again to the parents, as a new event with the
        // same time: only the widget under the pointer counts.
        if (mouse->button() == Qt::LeftButton && mouse->timestamp() != lastMouseTime_) {
            lastMouseTime_ = mouse->timestamp();
            mousePress(receiver);
        }
        return false;
    }
    return keyEvent(receiver, static_cast<QKeyEvent*>(event));
}

bool DeckKeyFilter::keyEvent(QWidget* receiver, QKeyEvent* event) {
    if (!isFirstDelivery(receiver)) return false;
    const bool override = event->type() == QEvent::ShortcutOverride;
    if (!override && decided_.valid) {
        decided_.valid = false;
        if (decided_.key == event->key() && decided_.modifiers == int(event->modifiers()) &&
            decided_.timestamp == event->timestamp())
            return decided_.answer == KeyAnswer::consume;
    }
    if (!deckWindow_) return false;
    QWidget* focus = QApplication::focusWidget();
    const KeyAnswer answer = keyboard_->keyDown(pressFrom(*event), focusFor(receiver->window(), focus));
    if (override) {
        decided_ = {event->key(), int(event->modifiers()), event->timestamp(), answer, true};
        // Accepting the override keeps the press from every shortcut; it then comes as a key
        // press, which gets the same answer.
        if (answer != KeyAnswer::pass) event->accept();
    }
    return answer == KeyAnswer::consume;
}

void DeckKeyFilter::mousePress(QWidget* receiver) {
    QWidget* deck = deckWindow_.data();
    QWidget* window = deckTopLevel();
    if (!deck || receiver->window() != window) return;
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != window) return;
    const bool gridFocus = hooks_.isMediaGrid && hooks_.isMediaGrid(focus);
    if (!gridFocus && !isListOrPlayer(focus)) return;
    // A click elsewhere takes the keyboard back from the list, player or grid for the deck.
    if (gridFocus ? !focus->isAncestorOf(receiver) && focus != receiver : !isListOrPlayer(receiver))
        deck->setFocus(Qt::MouseFocusReason);
}

void DeckKeyFilter::focusWindowChanged(QWindow* window) {
    if (!window) return;
    QWidget* widget = nullptr;
    for (QWidget* topLevel : QApplication::topLevelWidgets())
        if (topLevel->windowHandle() == window) widget = topLevel;
    if (!widget) return;
    if (!hooks_.isOutputWindow || !hooks_.isOutputWindow(widget)) {
        lastActiveWindow_ = widget;
        return;
    }
    // The output window on another screen does not take the keyboard from the deck: the window
    // active before it becomes active again, one turn later, if the output still is then.
    QPointer<QWidget> previous = lastActiveWindow_ ? lastActiveWindow_ : QPointer<QWidget>(deckTopLevel());
    if (!previous || !previous->isVisible() || previous->isMinimized() ||
        previous->frameGeometry().intersects(widget->frameGeometry()))
        return;
    QPointer<QWidget> output = widget;
    QTimer::singleShot(0, this, [output, previous] {
        if (output && previous && QApplication::activeWindow() == output) previous->activateWindow();
    });
}

}  // namespace velmorant
