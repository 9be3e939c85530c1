/*
 * Shows one switcher input as a tile and turns clicks, menu choices and assistive actions into
 * calls of the callbacks it was given. State comes in through `setValues`, which updates the
 * texts, the child controls and a generation number; pictures come in through `tick`, which asks
 * for a repaint only when there is a new one. Painting has two layers: the picture, drawn at each
 * repaint, and a cached overlay with note, border and badges, redrawn when its key changes. The
 * mouse, the context menu and the accessible interface all lead to the same set of actions.
 */
#include "ui/tiles/InputTile.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolTip>

#include "program/SwitcherInputSetting.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/BandedBlit.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/MixerMeterView.h"
#include "ui/tiles/InputTileBadges.h"
#include "ui/tiles/InputTileSizeMenu.h"
#include "ui/tiles/model/InputTileSize.h"

namespace velmorant {

namespace {

// The spacing is used twice, to place the button below the note and to end the note's area above
// the button, so the two stay in step.
constexpr double notePadding = 4, noteSpacing = 3;

// Without a state to show, the border is the secondary colour at 35 percent opacity.
QColor borderColor(InputTileRules::Border::Kind kind, ColorScheme scheme) {
    using Kind = InputTileRules::Border::Kind;
    switch (kind) {
        case Kind::liveOnAir: return Theme::onAir();
        case Kind::live: return Theme::primary(scheme);
        case Kind::preview: return Theme::program();
        case Kind::none: break;
    }
    QColor quiet = Theme::secondary(scheme);
    quiet.setAlphaF(0.35f);
    return quiet;
}

/// A rounded rectangle stroked inside `rect`: the pen runs half its width in from the edge.
void strokeInside(QPainter& painter, const QRectF& rect, double radius, const QColor& color, double width) {
    // With a radius of 8 and a width of 2, the path lies 1 inside the edge with a radius of 7, so
    // the outer side of the stroke meets the edge with the full radius of 8. A pen wider than
    // twice the radius gives square corners, not a negative radius.
    const double half = width / 2;
    QPen pen(color, width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double inner = std::max(0.0, radius - half);
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), inner, inner);
}

// Callers connect to `triggered`, which Qt sends when the user picks the item and not for
// `setChecked`, so setting the first state calls nothing.
QAction* addCheck(QMenu& menu, const char* title, bool checked) {
    QAction* action = menu.addAction(title);
    action->setCheckable(true);
    action->setChecked(checked);
    return action;
}

}  // namespace

InputTile::InputTile(InputTileModel model, QWidget* parent) : QWidget(parent), model_(std::move(model)) {
    // Must come before Qt first asks for this tile's accessible interface, because Qt keeps the
    // one it gets.
    InputTileAccessibility::install();
    // The tile does not paint the corners outside its rounded shape, so Qt must go on drawing what
    // lies behind it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMinimumWidth(int(InputTileRules::minimumWidth));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    lookAgain_ = new QPushButton("Look Again", this);
    lookAgain_->setFont(Fonts::text(9));
    lookAgain_->setFocusPolicy(Qt::NoFocus);
    lookAgain_->hide();
    // The filter passes the press on to the tile as a Preview click; the button still gets the
    // press and sends `clicked`.
    lookAgain_->installEventFilter(this);
    connect(lookAgain_, &QPushButton::clicked, this, [this] {
        if (model_.lookForDevices) model_.lookForDevices();
    });
    angle_ = new TileAngleButton(this);
    angle_->hide();
    // Its press reaches the tile too (Preview), through the filter.
    angle_->installEventFilter(this);
    // Sends the opposite of the value last set and does not alter `values_` itself. The dot
    // changes when new values arrive.
    connect(angle_, &QAbstractButton::clicked, this, [this] {
        if (values_.recordsForReplay && actions_.onRecordsForReplay) actions_.onRecordsForReplay(!*values_.recordsForReplay);
    });
    // The default way to show a context menu; being a member, it can be replaced. `popup` returns
    // at once, so the menu must leave the `unique_ptr`, which would otherwise destroy it while it
    // is open. From then on it deletes itself when it closes.
    presentMenu = [this](std::unique_ptr<QMenu> menu) {
        QMenu* shown = menu.release();
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->popup(QCursor::pos());
    };
}

InputTile::~InputTile() = default;

// Takes the new values and, if one of them differs, brings tooltips, child widgets and the overlay
// up to date. Equal values cost only the comparison, so it can be called often.
void InputTile::setValues(InputTileValues values) {
    if (values.store != values_.store) surface_.setStore(values.store);
    const bool sizeChanged = values.maxWidth != values_.maxWidth;
    // Compares with the old values and so has to run before the move below. A new field of
    // `InputTileValues` that affects the tile must be added here, or a change of it alone would
    // not be shown.
    const bool same = values.facts == values_.facts && values.store == values_.store &&
                      values.flatPicture == values_.flatPicture && values.corner == values_.corner &&
                      values.soloed == values_.soloed && values.recordsForReplay == values_.recordsForReplay &&
                      values.angleRecording == values_.angleRecording && values.metering == values_.metering &&
                      values.showInputMeters == values_.showInputMeters && values.mixApplies == values_.mixApplies && !sizeChanged;
    values_ = std::move(values);
    if (same) return;
    // Part of the overlay's key in `paintEvent`; without a new number the cached note, border and
    // badges would be drawn again.
    ++valuesGeneration_;
    if (sizeChanged) {
        setMaximumWidth(int(std::lround(values_.maxWidth)));
        updateGeometry();
    }
    const InputTileFacts& facts = values_.facts;
    setToolTip(QString::fromStdString(InputTileRules::help(facts)));
    setAccessibleName(QString::fromStdString(InputTileRules::accessibilityLabel(facts.input)));
    // The button needs both a device that can be looked for and a note, since it is placed under
    // that note.
    const bool lookAgain = InputTileRules::canLookAgain(facts.input) && statusNote().has_value();
    lookAgain_->setVisible(lookAgain);
    if (lookAgain) lookAgain_->setToolTip(QString::fromStdString(InputTileRules::lookAgainHelp(facts.input)));
    placeLookAgain();
    placeOverlays();
    // The value text is built and announced only while an assistive tool is listening.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, QString::fromStdString(InputTileRules::accessibilityValue(facts)));
        QAccessible::updateAccessibility(&event);
    }
    update();
}

// Returns true when it has asked for a repaint. Without a store, or with the flat picture, there
// is nothing to fetch.
bool InputTile::tick() {
    if (!values_.store || values_.flatPicture) return false;
    const double scale = devicePixelRatioF();
    // The picture is requested in device pixels: a tile of 160 by 90 at a scale of 1.5 asks for
    // 240 by 135.
    const QSize pixels(int(std::lround(width() * scale)), int(std::lround(height() * scale)));
    if (!surface_.refresh(pixels)) return false;
    update();
    return true;
}

QSize InputTile::sizeHint() const {
    return {int(std::lround(values_.maxWidth)), int(InputTileSizes::regularHeight)};
}

QSize InputTile::minimumSizeHint() const { return {int(InputTileRules::minimumWidth), 0}; }

QRectF InputTile::noteRect() const { return QRectF(rect()).adjusted(notePadding, notePadding, -notePadding, -notePadding); }

// Centres note, gap and button as one block. With a height of 91, a note 12 high and a button 20
// high, the total is 35, the block starts at 28 and the button at 28 + 12 + 3 = 43. A tile too low
// for the block puts the button no higher than 0.
void InputTile::placeLookAgain() {
    if (!lookAgain_->isVisible()) return;
    const QSize hint = lookAgain_->sizeHint();
    const int w = std::min(hint.width(), std::max(0, width() - 8));
    // The note is measured with the font, area and word wrap that `paintEvent` uses; if they
    // differed, note and button would overlap or drift apart.
    const QFontMetricsF metrics(Fonts::text(9));
    const double noteHeight =
        metrics.boundingRect(noteRect(), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(statusNote().value_or("")))
            .height();
    const double total = noteHeight + noteSpacing + hint.height();
    const int top = int(std::lround((height() - total) / 2 + noteHeight + noteSpacing));
    lookAgain_->setGeometry((width() - w) / 2, std::max(0, top), w, hint.height());
}

void InputTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The image held was made for the old size; the flag has the surface drawn anew at the next
    // `tick`.
    surface_.needsRedraw = true;
    placeLookAgain();
    placeOverlays();
}

// Runs after new values and after a resize, as the geometry of the angle button and the meter
// depends on both.
void InputTile::placeOverlays() {
    const InputTileFacts& facts = values_.facts;
    const auto angle = InputTileBadges::angleControl(facts.input.name, values_.recordsForReplay, values_.angleRecording);
    angle_->setControl(angle);
    angle_->setVisible(angle.kind == InputTileBadges::AngleControl::Kind::button);
    // The place comes from the badge layout for the same rectangle that the painted badges get,
    // which keeps the button in line with them.
    angle_->setGeometry(inputTileBadgeLayout(QRectF(rect()), values_).angle.toRect());

    // The meter widget exists only while it is shown. `meter_` being null is the sign that there
    // is none, so it is reset right after the delete.
    const bool showsMeter = InputTileBadges::showsMeter(values_.metering, values_.showInputMeters);
    if (showsMeter && !meter_) {
        meter_ = new MixerMeterView({}, facts.heard, {}, this);
        // The meter is drawn in the dark appearance whatever the window's.
        QPalette dark = meter_->palette();
        dark.setColor(QPalette::Window, QColor(30, 30, 30));
        dark.setColor(QPalette::WindowText, Qt::white);
        meter_->setPalette(dark);
        meter_->show();
    } else if (!showsMeter && meter_) {
        delete meter_;
        meter_ = nullptr;
    }
    if (!meter_) return;
    const Uuid id = facts.input.id;
    // The reader and the ID are copied into the callback, which then does not depend on `values_`.
    // Setting it each time makes the meter follow when the tile gets another input. Without a
    // reader the meter gets a default reading.
    auto read = model_.meterReading;
    meter_->setRead([read, id] { return read ? InputTileBadges::sanitized(read(id)) : StereoMeter::Reading{}; });
    meter_->setHeard(facts.heard);
    meter_->setLabel(facts.input.name + " level");
    constexpr int inset = 18, trailing = 4, meterWidth = 7;
    // A tile of 160 by 90 has the meter at x = 160 - 4 - 7 = 149, from 18 down, 54 high. At a
    // height of 36 or less nothing is left and the height is 0.
    meter_->setGeometry(width() - trailing - meterWidth, inset, meterWidth, std::max(0, height() - 2 * inset));
}

void InputTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const double corner = values_.corner;
    // The picture is clipped to the rounded shape as a region (spans, cheap at display rate);
    // the antialiased border drawn over the edge smooths the corners.
    if (clipSize_ != size() || clipCorner_ != corner) {
        // The region is kept until the size or the corner radius changes, so a new picture alone
        // does not rebuild it.
        QPainterPath shape;
        shape.addRoundedRect(bounds, corner, corner);
        clip_ = QRegion(shape.toFillPolygon().toPolygon());
        clipSize_ = size(), clipCorner_ = corner;
    }
    painter.save();
    painter.setClipRegion(clip_);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The drawn picture is opaque and fills the tile (its own letterbox included): no black under it.
    if (values_.store && values_.flatPicture) painter.fillRect(bounds, QColor::fromRgbF(0.18f, 0.18f, 0.18f));
    else if (values_.store && !surface_.image().isNull())
        BandedBlit::draw(painter, bounds, surface_.image(), QRectF(surface_.image().rect()));
    else painter.fillRect(bounds, Qt::black);
    // Ends the clip and brings antialiasing back; the border has to cover the edge of the clip and
    // must not be cut by it.
    painter.restore();

    // The note, the border and the badges are drawn once for these values, this size and
    // appearance, and blitted over each new picture.
    const QColor window = palette().color(QPalette::Window), text = palette().color(QPalette::WindowText);
    // -1 stands for a hidden button. The value is part of the key because the note's area ends
    // above the button.
    const int lookAgainTop = lookAgain_->isVisible() ? lookAgain_->geometry().top() : -1;
    // Whatever the function below draws must depend only on this key, the size or the pixel ratio.
    // Anything else that changes would leave an old overlay on screen.
    const auto key = std::tuple(valuesGeneration_, window.rgba(), text.rgba(), lookAgainTop);
    overlay_.paint(painter, size(), devicePixelRatioF(), key, [&](QPainter& layer) {
        layer.setRenderHint(QPainter::Antialiasing);
        if (const auto note = statusNote()) {
            layer.setPen(QColor(255, 255, 255, 204));
            layer.setFont(Fonts::text(9));
            QRectF area = noteRect();
            if (lookAgainTop >= 0) area.setBottom(lookAgainTop - noteSpacing);
            // Above a button the note sits at the bottom of its area, next to the button; alone it
            // is centred in the tile.
            const int flags = lookAgainTop >= 0 ? (Qt::AlignHCenter | Qt::AlignBottom | Qt::TextWordWrap)
                                                : (Qt::AlignCenter | Qt::TextWordWrap);
            layer.drawText(area, flags, QString::fromStdString(*note));
        }
        const auto border =
            InputTileRules::border(values_.facts.isLive, values_.facts.isPreview, values_.facts.liveOnAir);
        const QColor color = borderColor(border.kind, colorSchemeOf(this));
        strokeInside(layer, bounds, corner, color, border.width);
        // The ring lies 3 inside the edge with a radius smaller by 2: a corner of 8 gives 6.
        if (border.innerRing)
            strokeInside(layer, bounds.adjusted(3, 3, -3, -3), std::max(0.0, corner - 2), QColor(255, 255, 255, 140),
                         1);
        // Drawn last, so the badges lie on top of note and border.
        paintInputTileBadges(layer, bounds, values_, window, text);
    });
}

// Half a pixel is added to test the centre of the pixel: (10, 20) becomes (10.5, 20.5). Where no
// badge answers, the tile's own tooltip applies.
QString InputTile::helpAt(QPoint position) const {
    const std::string badge = inputTileBadgeHelp(QRectF(rect()), values_, QPointF(position) + QPointF(0.5, 0.5));
    return badge.empty() ? toolTip() : QString::fromStdString(badge);
}

bool InputTile::event(QEvent* event) {
    // The REC badge, the solo badge and the angle dot are drawn by the tile: each has its own help.
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString text = helpAt(help->pos());
        if (text.isEmpty()) QToolTip::hideText();
        else QToolTip::showText(help->globalPos(), text, this);
        // The event is used up here; passed on, QWidget would show the tile's general tooltip in
        // place of the badge's.
        return true;
    }
    return QWidget::event(event);
}

void InputTile::mousePressEvent(QMouseEvent* event) {
    // Other buttons keep the default handling, and a right click still leads to the context menu.
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Every click puts the input on Preview at once, without waiting to see whether a second
    // click follows; no modifier changes that.
    if (actions_.onPreview) actions_.onPreview();
    event->accept();
}

// Qt delivers the second press of a double click as this event and not as a press, so Preview is
// called here too. A double click thus calls `onPreview` twice, then `onSettings`.
void InputTile::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    if (actions_.onPreview) actions_.onPreview();
    if (actions_.onSettings) actions_.onSettings();
    event->accept();
}

bool InputTile::eventFilter(QObject* watched, QEvent* event) {
    // A click on a control inside the tile is a click on the tile too.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        actions_.onPreview)
        actions_.onPreview();
    // The base class returns false, so the control inside still handles the press itself.
    // Returning true would leave the button dead.
    return QWidget::eventFilter(watched, event);
}

// Accepted first, so the parent does not open a menu of its own for the same click.
void InputTile::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (presentMenu) presentMenu(buildMenu());
}

// Builds a new menu from the present values for each showing. The caller owns it.
std::unique_ptr<QMenu> InputTile::buildMenu() {
    auto menu = std::make_unique<QMenu>(this);
    const InputTileFacts& facts = values_.facts;
    // The input and the actions are copied, and the callbacks below hold copies too: the menu can
    // stay open while `setValues` replaces what the tile holds.
    const SwitcherInputState input = facts.input;
    const InputTileActions actions = actions_;
    // Wraps an action so that an unset one does nothing when its item is chosen; calling an empty
    // `std::function` would throw.
    auto call = [](const std::function<void()>& f) {
        return [f] {
            if (f) f();
        };
    };

    QAction* preview = menu->addAction("Preview", call(actions.onPreview));
    // An input that is Live can be sent nowhere with these three items; one that is on Preview can
    // still go Live.
    preview->setEnabled(!facts.isLive && !facts.isPreview);
    menu->addAction("Cut to Live", call(actions.onCut))->setEnabled(!facts.isLive);
    menu->addAction("Transition to Live", call(actions.onFade))->setEnabled(!facts.isLive);
    menu->addSeparator();

    QMenu* sound = menu->addMenu("Sound");
    // The submenu stays visible but cannot be opened when the mix does not apply.
    sound->setEnabled(values_.mixApplies);
    const std::pair<const char*, SwitcherAudioMode> modes[] = {
        {"Follow", SwitcherAudioMode::follow}, {"On", SwitcherAudioMode::on}, {"Off", SwitcherAudioMode::off}};
    for (const auto& [title, mode] : modes) {
        QAction* item = addCheck(*sound, title, input.audio.mode == mode);
        // The menu is the context of the connections, so they end with it.
        QObject::connect(item, &QAction::triggered, menu.get(), [actions, audio = input.audio, mode = mode] {
            // The three are one choice: choosing the present mode changes nothing.
            if (audio.mode == mode || !actions.onAudio) return;
            // The callback takes a whole setting, so one field is changed in a copy and the rest
            // stays as it was when the menu was built. Mute below works the same way.
            SwitcherAudioSetting changed = audio;
            changed.mode = mode;
            actions.onAudio(changed);
        });
    }
    sound->addSeparator();
    // `triggered` carries the state after the click, so `muted` is the new value and needs no
    // inversion.
    QObject::connect(addCheck(*sound, "Mute", input.audio.muted), &QAction::triggered, menu.get(),
                     [actions, audio = input.audio](bool muted) {
                         if (!actions.onAudio) return;
                         SwitcherAudioSetting changed = audio;
                         changed.muted = muted;
                         actions.onAudio(changed);
                     });
    // The new state is not passed on: `onSolo` takes no argument.
    QObject::connect(addCheck(*sound, "Solo in Headphones", values_.soloed), &QAction::triggered, menu.get(),
                     call(actions.onSolo));

    // No options, or no function to ask for them, means that Loop and Auto Play are left out.
    const std::optional<MediaInputOptions> options =
        model_.mediaInputOptions ? model_.mediaInputOptions(input.id) : std::nullopt;
    if (options) {
        const bool loops = model_.mediaInputLoops && model_.mediaInputLoops(input.id);
        QObject::connect(addCheck(*menu, "Loop", loops), &QAction::triggered, menu.get(),
                         [model = model_, id = input.id](bool on) {
                             if (model.setMediaInputLoops) model.setMediaInputLoops(id, on);
                         });
        QObject::connect(addCheck(*menu, "Auto Play", options->autoPlay), &QAction::triggered, menu.get(),
                         [model = model_, id = input.id](bool on) {
                             if (model.setMediaInputAutoPlay) model.setMediaInputAutoPlay(id, on);
                         });
        menu->addSeparator();
    }
    // The item exists only if the action is set, which is why the callback calls it without a
    // test.
    if (actions.onRecordThis)
        QObject::connect(addCheck(*menu, "Record This Input", facts.isRecorded), &QAction::triggered, menu.get(),
                         [f = actions.onRecordThis](bool on) { f(on); });
    // Three cases: no value leaves the item out, false shows it unchecked, true checked.
    if (values_.recordsForReplay)
        QObject::connect(addCheck(*menu, "Record for Vazaro", *values_.recordsForReplay), &QAction::triggered,
                         menu.get(), [f = actions.onRecordsForReplay](bool on) {
                             if (f) f(on);
                         });
    menu->addSeparator();
    menu->addAction("Input Settings…", call(actions.onSettings));
    if (InputTileRules::canLookAgain(input)) menu->addAction("Look for Device Again", call(model_.lookForDevices));
    menu->addAction("Rename…", call(actions.onRename));
    // The device of input 1 is chosen in its own sheet, so only the tile with the primary ID
    // offers it.
    if (input.id == SwitcherInputSetting::primaryID)
        menu->addAction("Select Input 1… (Ctrl+I)", call(actions.onSelectInputOne));
    if (model_.defaults) {
        QMenu* sizes = menu->addMenu("Input Tile Size");
        InputTileSizes::fillMenu(*sizes, *model_.defaults);
    }
    // Without a remove action the item is missing, not greyed out.
    if (actions.onRemove) {
        QAction* remove = menu->addAction("Remove Input", call(actions.onRemove));
        remove->setObjectName("destructive");
    }
    return menu;
}

// ---- Accessibility

namespace {

// Presents the tile to assistive tools as one button, with the texts of `InputTileRules` and the
// main actions by name. It reads the tile's values at each question, so it holds no copy that
// could grow old.
class InputTileAccessible final : public QAccessibleWidget {
public:
    explicit InputTileAccessible(InputTile* tile) : QAccessibleWidget(tile, QAccessible::Button), tile_(tile) {}

    // No children are reported, so the buttons and the meter inside the tile are not offered as
    // separate elements.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override {
        const InputTileFacts& facts = tile_->values().facts;
        switch (kind) {
            case QAccessible::Name: return QString::fromStdString(InputTileRules::accessibilityLabel(facts.input));
            case QAccessible::Value: return QString::fromStdString(InputTileRules::accessibilityValue(facts));
            case QAccessible::Description: return "Puts it in Preview. Double-click opens Input Settings.";
            case QAccessible::Help: return QString::fromStdString(InputTileRules::help(facts));
            default: return QAccessibleWidget::text(kind);
        }
    }

    QStringList actionNames() const override {
        // The names must match those compared in `doAction`, or an action would be listed and do
        // nothing. `pressAction()` is Qt's name for the default action and is used in both places.
        return {pressAction(), "Input Settings", "Cut to Live", "Transition to Live"};
    }

    void doAction(const QString& name) override {
        const InputTileActions& actions = tile_->actions();
        const std::function<void()>* chosen = nullptr;
        if (name == pressAction()) chosen = &actions.onPreview;
        else if (name == "Input Settings") chosen = &actions.onSettings;
        else if (name == "Cut to Live") chosen = &actions.onCut;
        else if (name == "Transition to Live") chosen = &actions.onFade;
        // An unknown name leaves `chosen` null, and an action that is not set is empty; both are
        // ignored.
        if (chosen && *chosen) (*chosen)();
    }

private:
    InputTile* tile_;
};

// Qt offers every object to the installed factories. A null result means the object is no tile,
// and Qt goes on looking for another interface.
QAccessibleInterface* tileFactory(const QString&, QObject* object) {
    if (auto* tile = dynamic_cast<InputTile*>(object)) return new InputTileAccessible(tile);
    return nullptr;
}

}  // namespace

void InputTileAccessibility::install() {
    // Each tile calls this, but the initializer of a local static runs once, so the factory is
    // registered a single time.
    static const bool installed = [] {
        QAccessible::installFactory(tileFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace velmorant
