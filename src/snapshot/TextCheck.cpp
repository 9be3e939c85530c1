#include "snapshot/TextCheck.h"

#include <algorithm>
#include <cmath>
#include <cxxabi.h>
#include <memory>
#include <optional>
#include <tuple>
#include <typeinfo>
#include <unordered_map>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include <nlohmann/json.hpp>

#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/FontFit.h"
#include "ui/kit/PaintedText.h"

namespace velmorant {

namespace {

// One text a widget shows, with the room it has there.
struct Shown {
    QString text;
    QFont font;
    /// The text's room in the widget's coordinates.
    QRect area;
    QColor foreground;
    int needed = 0;
    int available = 0;
    int neededHeight = 0;
    int availableHeight = 0;
    /// The widget shortens the text itself and carries the whole text for the reader.
    bool elidedOnPurpose = false;
    /// What the widget draws is shorter than `text` (an eliding widget at work).
    bool elided = false;
};

// The colour of `role` in the group `widget` paints with now.
QColor ink(const QWidget& widget, QPalette::ColorRole role) {
    const QPalette::ColorGroup group =
        !widget.isEnabled() ? QPalette::Disabled : widget.isActiveWindow() ? QPalette::Active : QPalette::Inactive;
    return widget.palette().color(group, role);
}

std::string typeName(const QWidget& widget) {
    const char* mangled = typeid(widget).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && plain ? plain.get() : mangled;
    const std::string own = "velmorant::";
    if (name.rfind(own, 0) == 0) name.erase(0, own.size());
    return name;
}

QString accessibleName(const QWidget& widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(&widget));
    return face ? face->text(QAccessible::Name) : widget.accessibleName();
}

// What assistive technology reads for `widget`: its own name, or, for a text left out of
// accessibility because the element around it reads it (a stat cell), that element's name.
QString readName(const QWidget& widget) {
    const QWidget* reader = &widget;
    while (reader->parentWidget()) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(reader));
        if (!face || !face->state().invisible) break;
        reader = reader->parentWidget();
    }
    return accessibleName(*reader);
}

// The whole text is in the tool tip and in what assistive technology reads (a tile's tool tip
// may say more than the name it shows, as long as the name is there whole).
bool carriesWholeText(const QWidget& widget, const QString& whole) {
    return !whole.isEmpty() && widget.toolTip().contains(whole) && readName(widget).contains(whole);
}

// A button's text as drawn: a single "&" marks the mnemonic and is not shown.
QString withoutMnemonic(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

int lineWidth(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The height the glyphs of `lines` lines of `text` cover: the ink of the text's own glyphs on
// one line plus a line spacing for each further line. A room lower than this cuts glyphs off.
int linesHeight(const QFontMetrics& metrics, const QString& text, int lines) {
    QString oneLine = text;
    oneLine.replace('\n', ' ');
    return metrics.tightBoundingRect(oneLine).height() + (lines - 1) * metrics.lineSpacing();
}

int linesHeight(const QFontMetrics& metrics, const QString& text) {
    return linesHeight(metrics, text, int(text.count('\n')) + 1);
}

bool richText(const QLabel& label) {
    return label.textFormat() == Qt::RichText || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
}

std::optional<Shown> labelText(const QLabel& label) {
    if (label.text().isEmpty()) return std::nullopt;
    Shown shown;
    shown.font = label.font();
    const QFontMetrics metrics(shown.font);
    const int margin = label.margin();
    QRect room = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label.indent();
    if (indent < 0 && label.frameWidth() > 0) indent = metrics.horizontalAdvance(QLatin1Char('x')) / 2;
    if (indent > 0) {
        if (label.alignment() & Qt::AlignLeft) room.adjust(indent, 0, 0, 0);
        if (label.alignment() & Qt::AlignRight) room.adjust(0, 0, -indent, 0);
        if (label.alignment() & Qt::AlignTop) room.adjust(0, indent, 0, 0);
        if (label.alignment() & Qt::AlignBottom) room.adjust(0, 0, 0, -indent);
    }
    shown.area = room;
    shown.foreground = ink(label, label.foregroundRole());
    shown.available = room.width();
    shown.availableHeight = room.height();
    if (richText(label)) {
        QTextDocument document;
        document.setDefaultFont(shown.font);
        document.setDocumentMargin(0);
        document.setHtml(label.text());
        shown.text = document.toPlainText();
        if (label.wordWrap()) {
            document.setTextWidth(room.width());
            shown.needed = std::min(int(std::ceil(document.idealWidth())), room.width());
        } else {
            shown.needed = int(std::ceil(document.idealWidth()));
        }
        // The document's line boxes hold more than the glyphs: count the last line by its ink.
        shown.neededHeight = int(std::ceil(document.size().height())) - metrics.height() +
                             linesHeight(metrics, shown.text.section('\n', -1));
        return shown;
    }
    shown.text = label.text();
    if (label.wordWrap()) {
        const auto heightFor = [&](const QString& text) {
            const QRect wrapped = metrics.boundingRect(QRect(0, 0, std::max(room.width(), 1), 100000),
                                                       int(Qt::TextWordWrap | label.alignment()), text);
            const int lines = std::max(1, int(std::lround(double(wrapped.height()) / metrics.lineSpacing())));
            return std::pair{std::min(wrapped.width(), room.width()), linesHeight(metrics, text, lines)};
        };
        std::tie(shown.needed, shown.neededHeight) = heightFor(shown.text);
        // A text the view cut short itself ("…"), whose whole text (read out to assistive
        // technology) would fit the room it has now: cut for nothing, and what it hides is lost.
        const QString whole = accessibleName(label);
        if (shown.text.endsWith(QChar(0x2026)) && whole.size() > shown.text.size() &&
            heightFor(whole).second <= room.height())
            shown.elided = true;
        return shown;
    }
    shown.needed = lineWidth(metrics, shown.text);
    shown.neededHeight = linesHeight(metrics, shown.text);
    if (const auto* eliding = dynamic_cast<const ElidingLabel*>(&label); eliding && eliding->elideMode() != Qt::ElideNone) {
        shown.elided = eliding->shownText() != shown.text;
        // An eliding label never draws past its room: only a shortened text is in question.
        if (!shown.elided) shown.needed = std::min(shown.needed, shown.available);
        shown.elidedOnPurpose = shown.elided && carriesWholeText(label, shown.text);
        return shown;
    }
    // A line the view cut short itself ("…") and whose whole text is its tool tip: the whole
    // is what is in question.
    const QString tip = label.toolTip();
    if (shown.text.endsWith(QChar(0x2026)) && tip.size() > shown.text.size() && tip.startsWith(shown.text.chopped(1))) {
        shown.text = tip;
        shown.needed = std::max(lineWidth(metrics, tip), shown.available + 1);
        shown.elided = true;
        shown.elidedOnPurpose = carriesWholeText(label, tip);
    }
    return shown;
}

QStyleOptionButton buttonOption(const QAbstractButton& button) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    if (const auto* push = qobject_cast<const QPushButton*>(&button)) {
        if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
        if (push->menu()) option.features |= QStyleOptionButton::HasMenu;
        if (push->autoDefault() || push->isDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    }
    return option;
}

std::optional<Shown> buttonText(const QAbstractButton& button) {
    if (button.text().isEmpty()) return std::nullopt;
    Shown shown;
    shown.text = withoutMnemonic(button.text());
    shown.font = button.font();
    shown.foreground = ink(button, button.foregroundRole());
    const QFontMetrics metrics(shown.font);
    const int advance = lineWidth(metrics, shown.text);
    shown.neededHeight = linesHeight(metrics, shown.text);
    if (const auto* tool = qobject_cast<const QToolButton*>(&button)) {
        const Qt::ToolButtonStyle style = tool->toolButtonStyle();
        const bool textShown = style == Qt::ToolButtonTextOnly || style == Qt::ToolButtonTextBesideIcon ||
                               style == Qt::ToolButtonTextUnderIcon || tool->icon().isNull();
        if (!textShown) return std::nullopt;
        // The tool button's own size hint is the text's advance plus the button's chrome.
        const int chrome = std::max(0, tool->sizeHint().width() - advance);
        shown.area = tool->rect();
        // A tool button centres its line: ink that reaches past the room's edges is cut.
        if (!shown.text.contains('\n'))
            shown.neededHeight = std::max(shown.neededHeight, FontFit::centredInkHeight(shown.font, shown.text));
        shown.needed = advance;
        shown.available = tool->width() - chrome;
        shown.availableHeight = tool->height();
        return shown;
    }
    const QStyleOptionButton option = buttonOption(button);
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(&button)) element = QStyle::SE_CheckBoxContents;
    if (qobject_cast<const QRadioButton*>(&button)) element = QStyle::SE_RadioButtonContents;
    QRect room = button.style()->subElementRect(element, &option, &button);
    if (!button.icon().isNull()) room.adjust(button.iconSize().width() + 4, 0, 0, 0);
    if (option.features & QStyleOptionButton::HasMenu)
        room.adjust(0, 0, -button.style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, &button), 0);
    shown.area = room;
    shown.needed = advance;
    shown.available = room.width();
    shown.availableHeight = room.height();
    return shown;
}

std::optional<Shown> comboText(const QComboBox& combo) {
    if (combo.isEditable() || combo.currentText().isEmpty()) return std::nullopt;
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.currentText = combo.currentText();
    option.currentIcon = combo.itemIcon(combo.currentIndex());
    option.iconSize = combo.iconSize();
    option.frame = combo.hasFrame();
    QRect room = combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
    if (!option.currentIcon.isNull()) room.adjust(option.iconSize.width() + 4, 0, 0, 0);
    Shown shown;
    shown.text = combo.currentText();
    shown.font = combo.font();
    shown.foreground = ink(combo, QPalette::ButtonText);
    const QFontMetrics metrics(shown.font);
    shown.area = room;
    shown.needed = metrics.horizontalAdvance(shown.text);
    shown.available = room.width() - 2;
    shown.neededHeight = linesHeight(metrics, shown.text);
    shown.availableHeight = room.height();
    return shown;
}

std::vector<Shown> tabTexts(const QTabBar& bar) {
    std::vector<Shown> out;
    const int space = bar.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &bar);
    for (int i = 0; i < bar.count(); ++i) {
        if (!bar.isTabVisible(i) || bar.tabText(i).isEmpty()) continue;
        Shown shown;
        shown.text = withoutMnemonic(bar.tabText(i));
        shown.font = bar.font();
        shown.foreground = bar.tabTextColor(i).isValid() ? bar.tabTextColor(i) : ink(bar, QPalette::WindowText);
        const QFontMetrics metrics(shown.font);
        const QRect tab = bar.tabRect(i);
        const int icon = bar.tabIcon(i).isNull() ? 0 : bar.iconSize().width() + 4;
        shown.area = tab;
        shown.needed = metrics.horizontalAdvance(shown.text);
        shown.available = tab.width() - space - icon;
        shown.neededHeight = linesHeight(metrics, shown.text);
        shown.availableHeight = tab.height();
        shown.elided = bar.elideMode() != Qt::ElideNone && shown.needed > shown.available;
        shown.elidedOnPurpose = shown.elided && bar.tabToolTip(i) == shown.text;
        out.push_back(shown);
    }
    return out;
}

std::vector<Shown> headerTexts(const QHeaderView& header) {
    std::vector<Shown> out;
    const QAbstractItemModel* model = header.model();
    if (!model) return out;
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    const int count = header.orientation() == Qt::Horizontal ? model->columnCount(header.rootIndex())
                                                             : model->rowCount(header.rootIndex());
    for (int section = 0; section < count; ++section) {
        if (header.isSectionHidden(section) || header.sectionSize(section) <= 0) continue;
        const QString text = model->headerData(section, header.orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        const int position = header.sectionViewportPosition(section);
        const QRect cell = header.orientation() == Qt::Horizontal
                               ? QRect(position, 0, header.sectionSize(section), header.height())
                               : QRect(0, position, header.width(), header.sectionSize(section));
        if (!cell.intersects(header.viewport()->rect())) continue;
        Shown shown;
        shown.text = text;
        const QVariant font = model->headerData(section, header.orientation(), Qt::FontRole);
        shown.font = font.canConvert<QFont>() ? font.value<QFont>() : header.font();
        shown.foreground = ink(header, QPalette::ButtonText);
        const QFontMetrics metrics(shown.font);
        int room = cell.width() - 2 * margin;
        if (header.isSortIndicatorShown() && header.sortIndicatorSection() == section)
            room -= header.style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &header) + margin;
        shown.area = cell.translated(header.viewport()->pos());
        shown.needed = metrics.horizontalAdvance(text);
        shown.available = room;
        shown.neededHeight = linesHeight(metrics, text);
        shown.availableHeight = cell.height();
        shown.elided = header.textElideMode() != Qt::ElideNone && shown.needed > shown.available;
        shown.elidedOnPurpose =
            shown.elided && model->headerData(section, header.orientation(), Qt::ToolTipRole).toString() == text;
        out.push_back(shown);
    }
    return out;
}

// The cells of an item view that lie in its viewport, read up to a bound.
std::vector<Shown> cellTexts(const QAbstractItemView& view) {
    std::vector<Shown> out;
    const QAbstractItemModel* model = view.model();
    QAbstractItemDelegate* delegate = view.itemDelegate();
    if (!model || !delegate) return out;
    const QRect viewport = view.viewport()->rect();
    const int rows = std::min(model->rowCount(view.rootIndex()), 500);
    const int columns = std::min(model->columnCount(view.rootIndex()), 50);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QModelIndex index = model->index(row, column, view.rootIndex());
            const QRect cell = view.visualRect(index);
            const QRect seen = cell.intersected(viewport);
            if (seen.isEmpty()) continue;
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty()) continue;
            QStyleOptionViewItem option;
            option.initFrom(&view);
            option.rect = cell;
            option.font = view.font();
            option.textElideMode = view.textElideMode();
            option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(16, 16);
            Shown shown;
            shown.text = text;
            const QVariant font = index.data(Qt::FontRole);
            shown.font = font.canConvert<QFont>() ? font.value<QFont>() : view.font();
            const QVariant brush = index.data(Qt::ForegroundRole);
            const bool selected = view.selectionModel() && view.selectionModel()->isSelected(index);
            shown.foreground = brush.canConvert<QBrush>() ? brush.value<QBrush>().color()
                               : ink(view, selected ? QPalette::HighlightedText : QPalette::Text);
            shown.area = seen.translated(view.viewport()->pos());
            shown.needed = delegate->sizeHint(option, index).width();
            shown.available = seen.width();
            shown.elided = view.textElideMode() != Qt::ElideNone && shown.needed > shown.available;
            shown.elidedOnPurpose = shown.elided && index.data(Qt::ToolTipRole).toString() == text;
            out.push_back(shown);
        }
    }
    return out;
}

// What a custom-painted control noted while it drew.
std::vector<Shown> paintedTexts(const QWidget& widget) {
    std::vector<Shown> out;
    for (const PaintedText::Note& note : PaintedText::notes(widget)) {
        if (note.whole.isEmpty()) continue;
        Shown shown;
        shown.text = note.whole;
        shown.font = note.font;
        shown.foreground = note.colour;
        shown.area = note.room;
        const QFontMetricsF metrics(note.font);
        shown.needed = int(std::ceil(metrics.horizontalAdvance(note.whole) - 0.01));
        shown.available = note.room.width();
        shown.elided = note.drawn != note.whole;
        // An elided text is drawn inside its room; a whole one may run past it.
        if (shown.elided) shown.needed = std::max(shown.needed, shown.available + 1);
        shown.elidedOnPurpose = shown.elided && (note.carriesWholeText || carriesWholeText(widget, note.whole));
        out.push_back(shown);
    }
    return out;
}

std::vector<Shown> texts(const QWidget& widget) {
    std::vector<Shown> out = paintedTexts(widget);
    const auto add = [&out](std::optional<Shown> shown) {
        if (shown) out.push_back(std::move(*shown));
    };
    const auto addAll = [&out](std::vector<Shown> more) { out.insert(out.end(), more.begin(), more.end()); };
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) add(labelText(*label));
    // Other buttons paint themselves; what they draw is read from their notes.
    else if (qobject_cast<const QPushButton*>(&widget) || qobject_cast<const QToolButton*>(&widget) ||
             qobject_cast<const QCheckBox*>(&widget) || qobject_cast<const QRadioButton*>(&widget))
        add(buttonText(*qobject_cast<const QAbstractButton*>(&widget)));
    else if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) add(comboText(*combo));
    else if (const auto* bar = qobject_cast<const QTabBar*>(&widget)) addAll(tabTexts(*bar));
    else if (const auto* header = qobject_cast<const QHeaderView*>(&widget)) addAll(headerTexts(*header));
    else if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget)) addAll(cellTexts(*view));
    return out;
}

// The colour behind a text: the most common colour of `picture` inside `area`, leaving out the
// pixels of the text's own ink (`ink`; none: every pixel counts). Colours are first counted in
// bins of 8 levels a channel, so a gradient face counts as one colour; the bin's most common
// colour is answered. Bold text on a gradient button covers more pixels than any one shade of
// the face; with every pixel in the ink, the text is drawn on its own colour and that is the answer.
std::optional<QColor> commonColour(const QImage& picture, const QRect& area, std::optional<QColor> ink = std::nullopt) {
    const QRect inside = area.intersected(picture.rect());
    if (inside.isEmpty()) return std::nullopt;
    std::unordered_map<QRgb, int> bins, colours;
    QRgb bestBin = 0;
    int bestCount = 0;
    const auto counted = [&](QRgb pixel) {
        return !ink || TextCheck::contrastRatio(QColor::fromRgb(pixel), *ink) >= 1.1;
    };
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = line[x] | 0xFF000000u;
            if (!counted(pixel)) continue;
            ++colours[pixel];
            const int count = ++bins[pixel & 0xFFF8F8F8u];
            if (count > bestCount) bestCount = count, bestBin = pixel & 0xFFF8F8F8u;
        }
    }
    if (bestCount == 0) return ink;
    QRgb best = bestBin;
    int most = 0;
    for (const auto& [colour, count] : colours)
        if ((colour & 0xFFF8F8F8u) == bestBin && (count > most || (count == most && colour < best))) most = count, best = colour;
    return QColor::fromRgb(best);
}

// The colour of `picture` inside `area` that stands out most from `behind`: the ink of a text
// whose widget is drawn by a style sheet, which its palette does not tell.
QColor farthestColour(const QImage& picture, const QRect& area, const QColor& behind) {
    const QRect inside = area.intersected(picture.rect());
    QColor best = behind;
    double bestRatio = 1;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor pixel = QColor::fromRgb(line[x] | 0xFF000000u);
            const double ratio = TextCheck::contrastRatio(pixel, behind);
            if (ratio > bestRatio) {
                bestRatio = ratio;
                best = pixel;
            }
        }
    }
    return best;
}

bool styledBySheet(const QWidget& widget) {
    for (const QWidget* w = &widget; w; w = w->parentWidget())
        if (!w->styleSheet().isEmpty()) return true;
    return false;
}

// Symbol glyphs of the icon font sit in the private use area: they are pictures, not text.
bool onlySymbols(const QString& text) {
    for (const QChar c : text)
        if (!c.isSpace() && c.category() != QChar::Other_PrivateUse) return false;
    return true;
}

QColor over(const QColor& top, const QColor& below) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + below.redF() * (1 - a)), float(top.greenF() * a + below.greenF() * (1 - a)),
                            float(top.blueF() * a + below.blueF() * (1 - a)));
}

bool shownInPicture(const QWidget& widget, const QWidget& root) {
    if (&widget != &root && !widget.isVisibleTo(&root)) return false;
    if (widget.width() <= 0 || widget.height() <= 0) return false;
    if (widget.window() != root.window()) return false;
    return !widget.visibleRegion().isEmpty();
}

std::string nameOf(const QWidget& widget) {
    if (!widget.objectName().isEmpty()) return widget.objectName().toStdString();
    return accessibleName(widget).toStdString();
}

}  // namespace

namespace TextCheck {

double luminance(const QColor& colour) {
    const auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double requiredRatio(int pixelSize) { return pixelSize >= 18 ? 3.0 : 4.5; }

TextCheckReport check(const QWidget& root, const QImage& picture) {
    TextCheckReport report;
    std::vector<const QWidget*> widgets{&root};
    for (const QWidget* child : root.findChildren<QWidget*>()) widgets.push_back(child);
    for (const QWidget* widget : widgets) {
        if (!shownInPicture(*widget, root)) continue;
        for (const Shown& shown : texts(*widget)) {
            if (shown.area.width() <= 0 || shown.area.height() <= 0 || onlySymbols(shown.text)) continue;
            const bool tooNarrow = shown.needed > shown.available;
            const bool tooLow = shown.neededHeight > shown.availableHeight;
            // A word cut anywhere shows none of itself, whatever tool tip it has.
            const bool onPurpose = shown.elidedOnPurpose && shown.text.trimmed().contains(' ');
            if ((tooNarrow || tooLow || shown.elided) && !onPurpose) {
                report.clipped.push_back({typeName(*widget), nameOf(*widget), shown.text.toStdString(), shown.needed,
                                          shown.available, tooLow ? shown.neededHeight : 0,
                                          tooLow ? shown.availableHeight : 0});
            }
            if (picture.isNull() || !widget->isEnabled()) continue;
            const QRect area(widget->mapTo(&root, shown.area.topLeft()), shown.area.size());
            const bool bySheet = styledBySheet(*widget);
            std::optional<QColor> behind = commonColour(picture, area);
            if (!behind) continue;
            // The palette's ink is what the text is drawn in: the background is what is left.
            if (!bySheet) behind = commonColour(picture, area, over(shown.foreground, *behind));
            const QColor ink = bySheet ? farthestColour(picture, area, *behind) : over(shown.foreground, *behind);
            const double ratio = contrastRatio(ink, *behind);
            const double required = requiredRatio(QFontInfo(shown.font).pixelSize());
            if (ratio < required) {
                report.lowContrast.push_back({typeName(*widget), nameOf(*widget), shown.text.toStdString(),
                                              std::round(ratio * 100) / 100, required, ink.name().toStdString(),
                                              behind->name().toStdString()});
            }
        }
    }
    return report;
}

}  // namespace TextCheck

nlohmann::json toJson(const TextCheckReport& report) {
    nlohmann::json clipped = nlohmann::json::array();
    for (const ClippedText& c : report.clipped) {
        nlohmann::json entry = {{"class", c.widgetClass},  {"name", c.name},
                                {"text", c.text},          {"neededWidth", c.neededWidth},
                                {"availableWidth", c.availableWidth}};
        if (c.neededHeight > 0) {
            entry["neededHeight"] = c.neededHeight;
            entry["availableHeight"] = c.availableHeight;
        }
        clipped.push_back(std::move(entry));
    }
    nlohmann::json low = nlohmann::json::array();
    for (const LowContrastText& c : report.lowContrast) {
        low.push_back({{"class", c.widgetClass},   {"name", c.name},           {"text", c.text},
                       {"ratio", c.ratio},         {"required", c.required},   {"foreground", c.foreground},
                       {"background", c.background}});
    }
    return {{"clipped", std::move(clipped)}, {"lowContrast", std::move(low)}};
}

}  // namespace velmorant
