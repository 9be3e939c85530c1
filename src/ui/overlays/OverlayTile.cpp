/*
 * Draws one overlay slot as a button and offers its context menu. `OverlayTileLook::derive`
 * gathers what the tile shows from the model, `refresh` stores that look when it differs, and
 * painting and accessibility read the stored copy. Signals from the overlays, the media, the
 * streams, Program and the outputs lead back to `refresh`. Clicks and menu choices go out as
 * overlay commands and do not touch the look themselves, so the tile changes when the model does.
 */
#include "ui/overlays/OverlayTile.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "app/EngineModelCalls.h"
#include "app/MediaModel.h"
#include "app/OutputsState.h"
#include "app/ProgramState.h"
#include "app/StreamingState.h"
#include "app/SwitcherQueries.h"
#include "control/OperatorActions.h"
#include "program/OverlaySetting.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/QtText.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/PlainToolTip.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

// The name gets the tile's width less the padding on both sides: 94 px of 104, or 72 px of 82 when
// compact.
constexpr int padding = 5;
constexpr int fullWidth = 104;
constexpr int compactWidth = 82;

QColor withAlpha(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

QFont numberFont() { return Fonts::caption(QFont::Bold); }
QFont nameFont() { return Fonts::text(9); }

/// `text` laid out in `width`, at most `maxLines` lines, the last one elided at its tail.
QStringList elidedLines(const QString& text, const QFont& font, int width, int maxLines) {
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QFontMetrics metrics(font);
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        // The last permitted line takes all the remaining text, not just what fits, so that the
        // elision shows something was cut. With `maxLines` 1 this is already the first line, and
        // the whole text is elided.
        if (int(lines.size()) == maxLines - 1) {
            lines.push_back(metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        // Trimming drops the space at which the line was broken.
        lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

/// The tile as one accessible button: its label, "On air" or "Off" as its value, the hint.
class TileAccessible final : public QAccessibleWidget {
public:
    explicit TileAccessible(OverlayTile* tile) : QAccessibleWidget(tile, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override {
        // The cast holds because the factory below makes this interface for an `OverlayTile` and
        // nothing else. Name and value come from the stored look, so they match what is painted.
        auto* tile = static_cast<OverlayTile*>(widget());
        switch (t) {
            case QAccessible::Name: return QString::fromStdString(tile->look().accessibleName);
            case QAccessible::Value: return QString::fromStdString(tile->look().accessibleValue);
            default: return QAccessibleWidget::text(t);
        }
    }
};

QAccessibleInterface* tileAccessibleFactory(const QString&, QObject* object) {
    if (auto* tile = dynamic_cast<OverlayTile*>(object)) return new TileAccessible(tile);
    // Null tells Qt that this factory does not handle the object, and Qt goes on to its other ways
    // of finding an interface.
    return nullptr;
}

}  // namespace

// A missing name is tested first, so such a slot reads as empty even when it is on. For slot 2
// named "Logo" and on, the text is "Overlay 2 (Logo) is on air over Program. Click to take it
// off."
std::string OverlayTileLook::helpText(int number, const std::optional<std::string>& name, bool isOn) {
    const std::string n = std::to_string(number);
    if (!name) return "Overlay " + n + " is empty. Right-click to choose a Media still or video, or a title.";
    if (isOn) return "Overlay " + n + " (" + *name + ") is on air over Program. Click to take it off.";
    return "Click to put " + *name + " over Program (on air at once). Right-click to change it.";
}

// Reads the model without changing it, so `refresh` and `makeMenu` can both call it at any time.
// `isOn` says the slot is among Program's overlays; `onAir` says Program itself is going out. The
// two are independent, and the colours and the badge depend on both.
OverlayTileLook OverlayTileLook::derive(const OverlayTileSources& sources, int number) {
    OverlayTileLook look;
    look.number = number;
    const OverlaySetting setting = sources.switcher.overlaySetting(number);
    look.name = sources.switcher.overlayName(number);
    look.hasContent = setting.content.has_value();
    look.isTitle = look.hasContent && setting.content->titleContent() != nullptr;
    look.isOn = sources.program.overlaysOn().count(number) > 0;
    look.onAir = sources.engine.programIsOnAir();
    if (!setting.content) {
        look.symbol = "square.dashed";
    } else if (look.isTitle) {
        look.symbol = "textformat";
    } else {
        // Stays for a video and also for an asset the media document no longer lists; just a still
        // found there changes it to "photo".
        look.symbol = "film";
        const Uuid& id = *setting.content->mediaID();
        for (const MediaAsset& asset : sources.mediaModel.mediaDocument().assets) {
            if (asset.id != id) continue;
            if (asset.kind == MediaKind::image) look.symbol = "photo";
            break;
        }
    }
    look.help = helpText(number, look.name, look.isOn);
    look.accessibleName = "Overlay " + std::to_string(number) + ", " + look.name.value_or("empty");
    look.accessibleValue = look.isOn ? "On air" : "Off";
    // A slot that is off has no badge. One that is on reads "ON AIR" while Program is on air and
    // "ON" otherwise, though `accessibleValue` says "On air" in both cases.
    if (look.isOn) look.badge = look.onAir ? "ON AIR" : "ON";
    return look;
}

OverlayTile::OverlayTile(const OverlayTileSources& sources, int number, std::function<void()> onEditTitle,
                         QWidget* parent)
    : QAbstractButton(parent), sources_(sources), number_(number), onEditTitle_(std::move(onEditTitle)) {
    // A function-local static, so the factory is installed once, when the first tile is built, and
    // serves the later tiles too.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(tileAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName(QString("OverlayTile%1").arg(number));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleDescription("Puts it on Program or takes it off.");
    QObject::connect(this, &QAbstractButton::clicked, this, [this] { toggle(); });

    // The look also depends on `programIsOnAir`, which is a plain query. The streams, Program and
    // the outputs are followed so that it is asked again when they change.
    auto again = [this](const auto&) { refresh(); };
    connections_.push_back(sources_.program.overlaysOn.connect(again));
    connections_.push_back(sources_.settings.overlays.connect(again));
    connections_.push_back(sources_.mediaModel.mediaDocument.connect(again));
    connections_.push_back(sources_.streaming.stream.connect(again));
    connections_.push_back(sources_.streaming.extraStreams.connect(again));
    connections_.push_back(sources_.program.program.connect(again));
    connections_.push_back(sources_.outputs.hardwareOutput.connect(again));
    connections_.push_back(sources_.outputs.ndiOutput.connect(again));
    refresh();
}

void OverlayTile::refresh() {
    OverlayTileLook next = OverlayTileLook::derive(sources_, number_);
    // Unchanged looks stop here, which spares a repaint on signals that concern other slots. The
    // second test lets the first call through whatever the look is, because the accessible name is
    // still empty then.
    if (next == look_ && !accessibleName().isEmpty()) return;
    look_ = std::move(next);
    setToolTip(plainToolTip(q(look_.help)));  // the name comes from a file
    setAccessibleName(QString::fromStdString(look_.accessibleName));
    update();
}

void OverlayTile::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    // The bar places the tiles: it takes the new width from `sizeHint`.
    update();
}

// The height counts one or two name lines by mode, not by the name's real length, so tiles of the
// same mode ask for the same height. The vertical steps in `paintEvent` follow this sum: padding,
// number row, a gap of 2, name lines, padding.
QSize OverlayTile::sizeHint() const {
    const int lines = compact_ ? 1 : 2;
    const int height = padding * 2 + QFontMetrics(numberFont()).height() + 2 + QFontMetrics(nameFont()).lineSpacing() * lines;
    return {compact_ ? compactWidth : fullWidth, height};
}

// Three states: the on-air colour when the slot is on and Program is going out, a strong grey when
// it is on without that, and a faint one when it is off.
QColor OverlayTile::fillColor() const {
    const ColorScheme scheme = colorSchemeOf(this);
    if (look_.isOn) return look_.onAir ? Theme::onAir() : withAlpha(Theme::secondary(scheme), 0.7);
    return withAlpha(Theme::secondary(scheme), 0.12);
}

QColor OverlayTile::borderColor() const {
    const ColorScheme scheme = colorSchemeOf(this);
    if (look_.isOn) return look_.onAir ? Theme::onAir() : withAlpha(Theme::secondary(scheme), 0.7);
    return withAlpha(Theme::secondary(scheme), 0.35);
}

QColor OverlayTile::inkColor() const { return look_.isOn ? QColor(Qt::white) : Theme::primary(colorSchemeOf(this)); }

// Uses the width the tile has now, not its size hint, so the lines fit what the bar really gave
// it.
QStringList OverlayTile::shownNameLines() const {
    const QString text = QString::fromStdString(look_.name.value_or("Empty"));
    return elidedLines(text, nameFont(), width() - padding * 2, compact_ ? 1 : 2);
}

void OverlayTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, 6, 6);
    painter.fillPath(shape, fillColor());

    // A 1 px line inside the edge: on half pixels, so it stays crisp.
    QPen pen(borderColor(), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    if (!look_.hasContent) {
        // Dash lengths count in pen widths; with a 1 px pen, an empty slot gets 3 px dashes with 3
        // px gaps.
        pen.setStyle(Qt::CustomDashLine);
        pen.setDashPattern({3, 3});
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The radius is the fill's 6 less the inset of 0.5, so the line runs parallel to the filled
    // edge round the corners.
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);

    const QColor ink = inkColor();
    const QFont number = numberFont();
    const int rowHeight = QFontMetrics(number).height();
    double x = padding;
    const double y = padding;
    painter.setFont(number);
    painter.setPen(ink);
    const QString digits = QString::number(number_);
    const int digitsWidth = QFontMetrics(number).horizontalAdvance(digits);
    painter.drawText(QRectF(x, y, digitsWidth + 1, rowHeight), Qt::AlignVCenter | Qt::AlignLeft, digits);
    x += digitsWidth + 4;
    const int iconSize = QFontMetrics(nameFont()).height();
    SymbolIcon::paint(painter, QRectF(x, y + (rowHeight - iconSize) / 2.0, iconSize, iconSize), look_.symbol, ink);
    if (look_.badge) {
        const QFont badgeFont = Theme::TypeScale::badge();
        const QString badge = QString::fromStdString(*look_.badge);
        // The 6 extra pixels leave 3 on either side of the centred text. The pill is placed from
        // the right edge: on a 104 px tile, a text 20 px wide gives w = 26 and a left edge at 104
        // - 5 - 26 = 73.
        const int w = QFontMetrics(badgeFont).horizontalAdvance(badge) + 6;
        const QRectF badgeRect(width() - padding - w, y + 1, w, rowHeight - 2);
        QPainterPath pill;
        pill.addRoundedRect(badgeRect, 2, 2);
        painter.fillPath(pill, QColor(255, 255, 255, 64));
        painter.setFont(badgeFont);
        painter.setPen(ink);
        painter.drawText(badgeRect, Qt::AlignCenter, badge);
    }

    painter.setFont(nameFont());
    QColor nameInk = ink;
    // Dims the word "Empty" so that it does not read as a slot's name.
    if (!look_.name) nameInk.setAlphaF(0.55f);
    painter.setPen(nameInk);
    double lineY = y + rowHeight + 2;
    const int lineHeight = QFontMetrics(nameFont()).lineSpacing();
    for (const QString& line : shownNameLines()) {
        painter.drawText(QRectF(padding, lineY, width() - padding * 2, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        lineY += lineHeight;
    }
}

void OverlayTile::toggle() {
    // Without engines a click does nothing; an empty slot is refused by the engines.
    sources_.actions.toggleOverlay(number_);
}

// The caller owns the menu, although the tile is its parent: deleting it through the pointer also
// takes it off the tile's children. The state is read afresh here, and labels and enabled items
// stay as they were at that moment while the menu is open.
std::unique_ptr<QMenu> OverlayTile::makeMenu() {
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName("OverlayMenu");
    const OverlayTileLook look = OverlayTileLook::derive(sources_, number_);
    const OverlaySetting setting = sources_.switcher.overlaySetting(number_);
    const int n = number_;

    QAction* onAir = menu->addAction(look.isOn ? "Take Off Air" : "Put On Air", this, [this] { toggle(); });
    // Also enabled for a slot that is on without content, so that it can still be taken off.
    onAir->setEnabled(look.hasContent || look.isOn);
    menu->addSeparator();

    auto mediaMenu = [&](const char* title, MediaKind kind, const char* emptyLine) {
        QMenu* sub = menu->addMenu(title);
        std::vector<MediaAsset> assets;
        // Missing assets are not offered. If none is left, a disabled line explains the empty
        // submenu.
        for (const MediaAsset& asset : sources_.mediaModel.mediaDocument().assets)
            if (asset.kind == kind && !asset.missing) assets.push_back(asset);
        if (assets.empty()) sub->addAction(emptyLine)->setEnabled(false);
        for (const MediaAsset& asset : assets) {
            // Captured by value, since `assets` is gone by the time an entry is chosen.
            const Uuid id = asset.id;
            // The asset's name as it is: an `&` in it is no mnemonic.
            sub->addAction(menuText(asset.name), this,
                           [this, n, id] { sources_.actions.setOverlay(n, OverlayContent::media(id)); });
        }
    };
    mediaMenu("Media Still", MediaKind::image, "No stills in Media: add PNGs (with transparency) in the Media inspector");
    mediaMenu("Media Video", MediaKind::video, "No videos in Media");

    if (look.isTitle) {
        menu->addAction("Edit Title\u2026", this, [this] {
            if (onEditTitle_) onEditTitle_();
        });
    } else {
        menu->addAction("New Title\u2026", this, [this, n] {
            // An empty title on an overlay that is on air would reach viewers at once; there the
            // editor starts from the empty title and the slot changes only on Save.
            if (sources_.program.overlaysOn().count(n) == 0)
                sources_.actions.setOverlay(n, OverlayContent::title(TitleContent{}));
            if (onEditTitle_) onEditTitle_();
        });
    }
    menu->addSeparator();
    QAction* fades = menu->addAction("Fade On and Off");
    fades->setCheckable(true);
    // Set before the handler is connected; the other way round, building the menu for a slot that
    // fades would already send a `setOverlayFades` command.
    fades->setChecked(setting.fades);
    QObject::connect(fades, &QAction::toggled, this, [this, n](bool on) { sources_.actions.setOverlayFades(n, on); });
    QAction* clear = menu->addAction("Clear", this, [this, n] { sources_.actions.setOverlay(n, std::nullopt); });
    clear->setObjectName("destructive");
    // A slot that is on has to be taken off before it can be cleared from here.
    clear->setEnabled(look.hasContent && !look.isOn);
    return menu;
}

void OverlayTile::contextMenuEvent(QContextMenuEvent* event) {
    auto menu = makeMenu();
    openMenu_ = menu.get();
    // `exec` returns once the menu has closed. Until then `menu` keeps it alive and `openMenu_`
    // points to it; the pointer is reset before the menu is destroyed at the end of the scope.
    menu->exec(event->globalPos());
    openMenu_ = nullptr;
}

}  // namespace velmorant
