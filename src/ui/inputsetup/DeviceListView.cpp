/*
 * Shows the capture devices grouped by manufacturer, each as a selectable row, with the extra
 * controls some groups need and a driver strip below. The constructor builds one section per
 * manufacturer; refresh then matches the given devices to the existing rows by ID, so a row keeps
 * its focus and place while its device stays. Clicks, arrow keys, menus and buttons change no data
 * here: they only emit to listeners. A selection therefore becomes visible when the owner passes
 * the new ID back through refresh.
 */
#include "ui/inputsetup/DeviceListView.h"

#include <algorithm>
#include <map>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "capture/CaptureDeviceInfo.h"
#include "devices/ndi/NDIRuntime.h"
#include "ui/inputsetup/model/DeviceSelectionRules.h"
#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/StatusDot.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

namespace Texts = DeviceSelectionTexts;

/// A note in the list: caption size, secondary colour, wrapping and growing to fit its text.
QLabel* noteLabel(const QString& text, const QFont& font = Fonts::caption()) {
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    useSecondaryText(label);
    return label;
}

/// The row is one accessible element; its value says whether the engine uses the device.
class DeviceRowAccessible final : public QAccessibleWidget {
public:
    explicit DeviceRowAccessible(DeviceRow* row) : QAccessibleWidget(row, QAccessible::ListItem) {}
    // The name and description come from what DeviceRow::setInfo stores on the widget; only the
    // value is worked out here, and it is empty for a row not in use.
    QString text(QAccessible::Text t) const override {
        const auto* row = static_cast<const DeviceRow*>(widget());
        if (t == QAccessible::Value) return row->inUse() ? QStringLiteral("In use") : QString();
        return QAccessibleWidget::text(t);
    }
    // With no children reported, a screen reader meets the row as one item instead of stepping
    // through its icon and labels.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = static_cast<const DeviceRow*>(widget())->isSelected();
        return state;
    }
};

/// The row symbols, drawn once per symbol and colour: a list of hundreds of sources has few.
QPixmap rowIcon(const std::string& symbol, const QColor& color) {
    // The colour is part of the key, so the same symbol in another text colour is drawn anew. A
    // null pixmap is not kept as a result: the next call tries that symbol again.
    static std::map<std::pair<std::string, QRgb>, QPixmap> drawn;
    QPixmap& icon = drawn[{symbol, color.rgba()}];
    if (icon.isNull()) icon = SymbolIcon::pixmap(symbol, 16, color);
    return icon;
}

QAccessibleInterface* deviceRowFactory(const QString&, QObject* object) {
    // Returning null for other objects lets Qt go on to its other accessibility factories.
    if (auto* row = dynamic_cast<DeviceRow*>(object)) return new DeviceRowAccessible(row);
    return nullptr;
}

}  // namespace

// ---- DeviceRow

DeviceRow::DeviceRow(const CaptureDeviceInfo& info, QWidget* parent) : QFrame(parent) {
    // The static initialiser runs with the first row only, so a long list does not install the
    // factory again for each row.
    static const bool installed = [] {
        QAccessible::installFactory(deviceRowFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(8, 4, 8, 4);
    line->setSpacing(8);
    icon_ = new QLabel;
    line->addWidget(icon_);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    name_ = new QLabel;
    detail_ = new QLabel;
    detail_->setFont(Fonts::caption());
    useSecondaryText(detail_);
    column->addWidget(name_);
    column->addWidget(detail_);
    line->addLayout(column, 1);
    line->addSpacing(4);
    info_ = info;
    info_.name += "\n";  // differs, so the first setInfo fills every label
    setInfo(info);
    applySelection();
}

void DeviceRow::setInfo(const CaptureDeviceInfo& info) {
    if (info == info_) return;
    // The null check covers the constructor's call, where info and info_ have the same ID and so
    // the same symbol, but no icon has been set yet.
    const bool symbolChanged = Texts::rowSymbol(info.id) != Texts::rowSymbol(info_.id) || icon_->pixmap().isNull();
    info_ = info;
    if (symbolChanged) icon_->setPixmap(rowIcon(Texts::rowSymbol(info.id), palette().color(QPalette::Text)));
    name_->setText(q(info.name));
    detail_->setText(q(Texts::detailLine(info)));
    setToolTip(q(Texts::rowToolTip(info, inUse_)));
    setAccessibleName(q(info.name));
    setAccessibleDescription(detail_->text());
}

void DeviceRow::setInUse(bool inUse) {
    if (inUse == inUse_) return;
    inUse_ = inUse;
    // Made for the first row in use only: a list of many sources has one at most.
    if (inUse && !mark_) {
        mark_ = new StatusMarkView;
        mark_->setSymbol(StatusSymbol{"checkmark.circle.fill", Theme::program(), false});
        // The cast holds because the constructor installs a QHBoxLayout on the row; the mark goes
        // to its right end.
        static_cast<QHBoxLayout*>(layout())->addWidget(mark_);
    }
    if (mark_) mark_->setVisible(inUse);
    setToolTip(q(Texts::rowToolTip(info_, inUse_)));
    // Sent after inUse_ has changed, so a screen reader that asks for the value in response gets
    // the same text as the event carries.
    QAccessibleValueChangeEvent event(this, inUse ? QStringLiteral("In use") : QString());
    QAccessible::updateAccessibility(&event);
}

void DeviceRow::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    applySelection();
}

// The colours come from the application's palette, not the row's own, because the row's Window
// colour is overwritten here; otherwise deselecting could not find the normal background again.
// The constructor's autoFillBackground is what paints that colour.
void DeviceRow::applySelection() {
    QPalette colours = palette();
    const QPalette standard = QApplication::palette(this);
    colours.setColor(QPalette::Window, selected_ ? standard.color(QPalette::Highlight) : standard.color(QPalette::Base));
    setBackgroundRole(QPalette::Window);
    setPalette(colours);
    name_->setForegroundRole(selected_ ? QPalette::HighlightedText : QPalette::WindowText);
}

// A left press selects at once, without waiting for the release. Focus is taken first so that the
// arrow keys work from this row; other buttons go to the base class.
void DeviceRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        clickedListeners_.emit();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void DeviceRow::keyPressEvent(QKeyEvent* event) {
    // Up is sent as -1 and Down as 1. The keys are consumed only if someone listens; otherwise
    // they pass to the base class and can reach the parent.
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && !arrowListeners_.empty()) {
        arrowListeners_.emit(event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && !clickedListeners_.empty()) {
        clickedListeners_.emit();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

void DeviceRow::contextMenuEvent(QContextMenuEvent* event) {
    contextMenuListeners_.emit(event->globalPos());
    event->accept();
}

// ---- DeviceListView

DeviceListView::DeviceListView(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(10);
    // The sections follow the order of allCaptureManufacturers, which rows() uses too. That list
    // must include the network group, because refresh uses networkField_ and networkRow_
    // unchecked.
    for (CaptureManufacturer manufacturer : allCaptureManufacturers) buildSection(manufacturer, column);
    column->addStretch(1);
    scroll_->setWidget(content);
    outer->addWidget(scroll_, 1);

    // The driver strip, on a plain bar beneath the list.
    auto* strip = new QFrame;
    strip->setObjectName("driverStrip");
    strip->setFrameShape(QFrame::NoFrame);
    strip->setAutoFillBackground(true);
    strip->setBackgroundRole(QPalette::AlternateBase);
    auto* lines = new QVBoxLayout(strip);
    lines->setContentsMargins(12, 12, 12, 12);
    lines->setSpacing(2);
    deckLinkStrip_ = noteLabel({});
    ajaStrip_ = noteLabel({});
    // At most two lines each.
    const int twoLines = QFontMetrics(Fonts::caption()).lineSpacing() * 2;
    // With a line spacing of 15 pixels the limit is 30, so a longer driver text is cut off instead
    // of taking height from the list.
    deckLinkStrip_->setMaximumHeight(twoLines);
    ajaStrip_->setMaximumHeight(twoLines);
    lines->addWidget(deckLinkStrip_);
    lines->addWidget(ajaStrip_);
    outer->addWidget(strip);
}

void DeviceListView::buildSection(CaptureManufacturer manufacturer, QVBoxLayout* column) {
    Section& section = sections_[manufacturer];
    section.widget = new QWidget;
    section.widget->setObjectName(q("section-" + std::string(toString(manufacturer))));
    auto* sectionColumn = new QVBoxLayout(section.widget);
    sectionColumn->setContentsMargins(0, 0, 0, 0);
    sectionColumn->setSpacing(2);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    section.title = new QLabel(q(Texts::groupTitle(manufacturer)));
    section.title->setFont(Fonts::subheadline(QFont::DemiBold));
    useSecondaryText(section.title);
    titleRow->addWidget(section.title);
    titleRow->addStretch(1);
    if (manufacturer == CaptureManufacturer::blackmagic) {
        refresh_ = new QToolButton;
        refresh_->setObjectName("refreshDevices");
        refresh_->setAutoRaise(true);
        refresh_->setIcon(QIcon(SymbolIcon::pixmap("arrow.clockwise", 14, palette().color(QPalette::Text))));
        refresh_->setText("Refresh Devices");
        refresh_->setAccessibleName("Refresh Devices");
        refresh_->setToolButtonStyle(Qt::ToolButtonIconOnly);
        refresh_->setToolTip("Refresh Devices. Looks for newly connected hardware.");
        connect(refresh_, &QToolButton::clicked, this, [this] {
            refreshDevicesListeners_.emit();
        });
        titleRow->addWidget(refresh_);
    }
    sectionColumn->addLayout(titleRow);

    section.emptyNote = noteLabel({});
    section.emptyNote->hide();
    sectionColumn->addWidget(section.emptyNote);
    // Added before the switch below, so device rows appear above the group's own button, field or
    // notes.
    section.rows = new QVBoxLayout;
    section.rows->setSpacing(1);
    sectionColumn->addLayout(section.rows);

    switch (manufacturer) {
        case CaptureManufacturer::srt: {
            addSRT_ = new QPushButton("Add SRT Input\u2026");
            addSRT_->setObjectName("addSRTInput");
            addSRT_->setFlat(true);
            // In a dialog a push button would otherwise become the default when focused and answer
            // the Return key.
            addSRT_->setAutoDefault(false);
            addSRT_->setCursor(Qt::PointingHandCursor);
            addSRT_->setToolTip(
                "Add SRT Input. Picture and sound from a remote encoder (a phone, OBS, a hardware encoder) over SRT.");
            connect(addSRT_, &QPushButton::clicked, this, [this] {
                addSRTListeners_.emit();
            });
            sectionColumn->addWidget(addSRT_, 0, Qt::AlignLeft);
            break;
        }
        case CaptureManufacturer::network: {
            networkRow_ = new NetworkStreamRow;
            networkField_ = networkRow_->field();
            // textEdited reports typing only, not setText, so refresh can write the address
            // without sending it back as an edit.
            connect(networkField_, &QLineEdit::textEdited, this, [this](const QString& text) {
                networkURLEditedListeners_.emit(text.toStdString());
            });
            networkField_->installEventFilter(this);
            sectionColumn->addWidget(networkRow_);
            break;
        }
        case CaptureManufacturer::ndi: {
            ndiStatus_ = noteLabel({});
            ndiStatus_->setObjectName("ndiStatus");
            ndiStatus_->hide();
            sectionColumn->addWidget(ndiStatus_);
            ndiExplanation_ = noteLabel(Texts::ndiExplanation);
            ndiExplanation_->hide();
            sectionColumn->addWidget(ndiExplanation_);
            lookForNDI_ = new QPushButton("Look for NDI Sources");
            lookForNDI_->setObjectName("lookForNDISources");
            lookForNDI_->setAutoDefault(false);
            lookForNDI_->setFont(Fonts::caption());
            lookForNDI_->setToolTip("Look for NDI Sources.");
            lookForNDI_->hide();
            connect(lookForNDI_, &QPushButton::clicked, this, [this] {
                lookForNDIListeners_.emit();
            });
            sectionColumn->addWidget(lookForNDI_, 0, Qt::AlignLeft);
            QFont small = Fonts::caption();
            small.setPointSizeF(small.pointSizeF() - 1);
            ndiNotice_ = noteLabel({}, small);
            ndiNotice_->setObjectName("ndiNotice");
            ndiNotice_->setTextFormat(Qt::MarkdownText);
            ndiNotice_->setText(q(std::string(NDIRuntime::trademarkSentence) + " [" + NDIRuntime::websiteHost() + "](" +
                                  NDIRuntime::website() + ")"));
            ndiNotice_->setOpenExternalLinks(true);
            // Replaces the NoTextInteraction set by noteLabel, under which the link could not be
            // clicked.
            ndiNotice_->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
            ndiNotice_->setMaximumHeight(QFontMetrics(small).lineSpacing() * 3 + 2);
            ndiNotice_->setToolTip(q(NDIRuntime::websiteHost() + ": about NDI and its free tools."));
            sectionColumn->addWidget(ndiNotice_);
            break;
        }
        default: break;
    }
    column->addWidget(section.widget);
}

// Makes a row and connects it to the list. Its listeners capture the row's pointer, so their
// connections are kept in rowConnections_ under that pointer and removed together with the row.
// The row gets its parent later, when refreshRows inserts it in the layout.
DeviceRow* DeviceListView::makeRow(const CaptureDeviceInfo& info) {
    auto* row = new DeviceRow(info);
    ConnectionBag& connections = rowConnections_[row];
    connections.add(row->connectClicked([this, row] { selectListeners_.emit(row->info().id); }));
    connections.add(row->connectArrow([this, row](int delta) { moveSelection(row, delta); }));
    connections.add(row->connectContextMenu([this, row](const QPoint& at) {
        if (QMenu* menu = contextMenu(row)) menu->popup(at);
    }));
    return row;
}

// Reuses rows by device ID. Each row found is set to null in old, so what remains there afterwards
// has no device any more and is removed. With A, B, C shown and devices C, A given, wanted becomes
// C, A and only B is left in old. If an ID comes twice, the second finds no free row and gets a
// new one.
void DeviceListView::refreshRows(Section& section, const std::vector<CaptureDeviceInfo>& devices) {
    std::vector<DeviceRow*> wanted;
    wanted.reserve(devices.size());
    std::vector<DeviceRow*> old = section.shown;
    for (const CaptureDeviceInfo& info : devices) {
        auto found = std::find_if(old.begin(), old.end(), [&](DeviceRow* row) { return row && row->info().id == info.id; });
        DeviceRow* row = nullptr;
        if (found != old.end()) {
            row = *found;
            *found = nullptr;
            row->setInfo(info);
        } else {
            row = makeRow(info);
        }
        row->setInUse(sameDevice(engineDevice_, info.id));
        row->setSelected(sameDevice(selectedID_, info.id));
        wanted.push_back(row);
    }
    // Compared before removal, so it is true only when the same rows stay in the same order; then
    // the layout is not touched.
    const bool sameOrder = wanted == section.shown;
    for (DeviceRow* gone : old) {
        if (!gone) continue;
        // Focus that sat on a departing row stays in the list.
        if (gone->hasFocus() && !wanted.empty()) wanted.front()->setFocus(Qt::OtherFocusReason);
        // Later: the row may be the one whose click led here.
        section.rows->removeWidget(gone);
        gone->hide();
        // The map is keyed by pointer, and a later row could be given the same address, so the
        // entry must not outlive the row.
        rowConnections_.erase(gone);
        gone->deleteLater();
    }
    if (!sameOrder) {
        // Places rows from the top, moving only those out of position. With A, C in the layout and
        // C, A wanted, C is moved to index 0, and A is then already right at index 1. For a new
        // row removeWidget does nothing and insertWidget adds it.
        for (int index = 0; index < int(wanted.size()); ++index) {
            QLayoutItem* item = section.rows->itemAt(index);
            if (item && item->widget() == wanted[index]) continue;
            section.rows->removeWidget(wanted[index]);
            section.rows->insertWidget(index, wanted[index]);
        }
    }
    section.shown = std::move(wanted);
}

// Stores both IDs first, because refreshRows reads them to mark the row in use and the selected
// one. A manufacturer absent from inputs.groups keeps its rows as they are; one with an empty
// device list loses them.
void DeviceListView::refresh(const Inputs& inputs) {
    engineDevice_ = inputs.engineDevice;
    selectedID_ = inputs.selectedID;
    for (const auto& [manufacturer, devices] : inputs.groups) {
        Section& section = sections_[manufacturer];
        refreshRows(section, devices);
        const bool showsNote = Texts::showsEmptyNote(manufacturer, devices.empty());
        if (showsNote) {
            const QString note = q(Texts::emptyNote(manufacturer, inputs.availability));
            if (section.emptyNote->text() != note) section.emptyNote->setText(note);
        }
        // isVisibleTo gives the note's own shown or hidden state even while the window is hidden,
        // when isVisible would be false throughout.
        if (section.emptyNote->isVisibleTo(section.widget) != showsNote) section.emptyNote->setVisible(showsNote);
        if (manufacturer == CaptureManufacturer::ndi) {
            const Texts::NDIRows ndi = Texts::ndiRows(devices.empty(), inputs.ndiDiscoveryOn, inputs.availability);
            if (ndiStatus_->text() != q(ndi.status)) ndiStatus_->setText(q(ndi.status));
            ndiStatus_->setVisible(!ndi.status.empty());
            ndiExplanation_->setVisible(ndi.offersDiscovery);
            lookForNDI_->setVisible(ndi.offersDiscovery);
        }
    }
    const QString deckLink = q(inputs.deckLinkStrip);
    if (deckLinkStrip_->text() != deckLink) deckLinkStrip_->setText(deckLink);
    const QString aja = q(Texts::ajaStrip(inputs.availability));
    if (ajaStrip_->text() != aja) ajaStrip_->setText(aja);
    const QString url = q(inputs.networkURL);
    // Written only when different, since setText would move the cursor to the end while the
    // operator types.
    if (networkField_->text() != url) networkField_->setText(url);
    networkRow_->show(inputs.network);
}

bool DeviceListView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == networkField_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Returning true stops the key here; passed on, it could also press the default button
            // of a surrounding dialog.
            networkReturnListeners_.emit();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Steps through the rows of all sections as one list, so Down on a section's last row goes to the
// next section that has rows. There is no wrapping: from index 0 a delta of -1 gives -1 and
// nothing happens. Focus moves at once, the highlight with the next refresh.
void DeviceListView::moveSelection(DeviceRow* from, int delta) {
    const std::vector<DeviceRow*> all = rows();
    const auto at = std::find(all.begin(), all.end(), from);
    if (at == all.end()) return;
    const int index = int(at - all.begin()) + delta;
    if (index < 0 || index >= int(all.size())) return;
    DeviceRow* next = all[size_t(index)];
    next->setFocus(Qt::OtherFocusReason);
    scroll_->ensureWidgetVisible(next);
    selectListeners_.emit(next->info().id);
}

void DeviceListView::focusNetworkRow() {
    QScrollBar* bar = scroll_->verticalScrollBar();
    const QPoint inContent = networkRow_->mapTo(scroll_->widget(), QPoint(0, 0));
    // Puts the middle of the row in the middle of the viewport. A row at 900, 40 high, in a
    // viewport of 500 gives 900 + 20 - 250 = 670; the clamp keeps rows near either end within the
    // scroll range.
    const int target = std::clamp(inContent.y() + networkRow_->height() / 2 - scroll_->viewport()->height() / 2,
                                  bar->minimum(), bar->maximum());
    if (AccessibilitySettings::current().reduceMotion() || !isVisible()) {
        bar->setValue(target);
    } else {
        // With no start value set, the animation begins at the bar's present position; it deletes
        // itself when it ends.
        auto* animation = new QPropertyAnimation(bar, "value", this);
        animation->setDuration(250);
        animation->setEndValue(target);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    networkField_->setFocus(Qt::OtherFocusReason);
}

// Returns null, and so no menu opens, unless the row is an SRT input, srtSettingFor is set and it
// finds a setting for the ID.
QMenu* DeviceListView::contextMenu(DeviceRow* row) {
    if (!row || row->info().id.manufacturer != CaptureManufacturer::srt || !srtSettingFor) return nullptr;
    const std::optional<SRTInputSetting> setting = srtSettingFor(row->info().id);
    if (!setting) return nullptr;
    delete menu_;
    menu_ = new QMenu(this);
    menu_->setAttribute(Qt::WA_DeleteOnClose);
    QAction* edit = menu_->addAction("Edit SRT Input\u2026");
    // The action holds its own copy of the setting, so it does not depend on the row or the local
    // value still existing when it is chosen.
    connect(edit, &QAction::triggered, this, [this, setting = *setting] {
        editSRTListeners_.emit(setting);
    });
    QAction* remove = menu_->addAction("Delete SRT Input");
    remove->setObjectName("destructive");
    // The destructive item in the role's ink.
    remove->setIcon(QIcon(SymbolIcon::pixmap("minus.circle", 14, Theme::color(Theme::Role::destructive))));
    connect(remove, &QAction::triggered, this, [this, id = setting->id] {
        deleteSRTListeners_.emit(id);
    });
    return menu_;
}

// The order on screen from top to bottom, which moveSelection needs to find a row's neighbours.
std::vector<DeviceRow*> DeviceListView::rows() const {
    std::vector<DeviceRow*> all;
    for (CaptureManufacturer manufacturer : allCaptureManufacturers) {
        const auto found = sections_.find(manufacturer);
        if (found != sections_.end()) all.insert(all.end(), found->second.shown.begin(), found->second.shown.end());
    }
    return all;
}

DeviceRow* DeviceListView::row(const CaptureDeviceID& id) const {
    for (DeviceRow* candidate : rows())
        if (candidate->info().id == id) return candidate;
    return nullptr;
}

// These three use at(), which throws for a manufacturer that has no section instead of adding an
// empty one.
QWidget* DeviceListView::section(CaptureManufacturer manufacturer) const { return sections_.at(manufacturer).widget; }
QLabel* DeviceListView::sectionTitle(CaptureManufacturer manufacturer) const { return sections_.at(manufacturer).title; }
QLabel* DeviceListView::emptyNote(CaptureManufacturer manufacturer) const {
    return sections_.at(manufacturer).emptyNote;
}

}  // namespace velmorant
