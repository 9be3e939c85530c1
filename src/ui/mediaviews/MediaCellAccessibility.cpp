#include "ui/mediaviews/MediaCellAccessibility.h"

#include <unordered_map>
#include <vector>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWindow>

#include "ui/kit/QtText.h"
#include "ui/mediaviews/MediaBrowser.h"
#include "ui/mediaviews/MediaCells.h"
#include "ui/mediaviews/MediaPoolControls.h"
#include "ui/mediaviews/model/MediaCellTexts.h"
#include "ui/mediaviews/model/MediaPoolModel.h"

namespace velmorant::MediaCellAccessibility {

namespace {

// What the elements of one view share: the view, and the cell of a row in it.
struct Cells {
    QPointer<MediaBrowserView> view;

    MediaPoolModel* model() const { return view ? view->browser().model() : nullptr; }
    bool has(int row) const { return model() && row >= 0 && row < model()->rowCount(); }
    QRectF cell(int row) const { return QRectF(view->visualRect(model()->index(row))); }
    QRect global(const QRectF& inViewport) const {
        return QRect(view->viewport()->mapToGlobal(inViewport.toRect().topLeft()), inViewport.toRect().size());
    }
    QWindow* window() const { return view ? view->window()->windowHandle() : nullptr; }
};

class CellElement;

// Locate… or the add-to-playlist menu of one cell.
class ControlElement final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ControlElement(const Cells& cells, CellElement* cell, int row, MediaCellHit part)
        : cells_(cells), cell_(cell), row_(row), part_(part) {}

    bool isValid() const override { return cells_.has(row_) && !rectInViewport().isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return cells_.window(); }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!cells_.has(row_)) return {};
        const MediaAsset& asset = cells_.model()->asset(row_);
        const bool locate = part_ == MediaCellHit::locate;
        switch (t) {
            case QAccessible::Name: return locate ? "Locate " + q(asset.name) : QString("Add to Playlist");
            case QAccessible::Description:
            case QAccessible::Help:
                return locate ? QString(MediaCellTexts::locateHelp)
                              : q(addToPlaylistHelp(cells_.view->browser().actionTargets(asset).size()));
            default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return cells_.has(row_) ? cells_.global(rectInViewport()) : QRect(); }
    QAccessible::Role role() const override {
        return part_ == MediaCellHit::locate ? QAccessible::Button : QAccessible::ButtonMenu;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.focusable = false;
        if (part_ == MediaCellHit::menu) s.hasPopup = true;
        if (!cells_.has(row_)) s.invalid = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override {
        return part_ == MediaCellHit::menu ? QStringList{showMenuAction(), pressAction()} : QStringList{pressAction()};
    }
    void doAction(const QString& name) override {
        if (cells_.view && actionNames().contains(name)) cells_.view->runPart(row_, part_);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QRectF rectInViewport() const {
        MediaCellDelegate* delegate = cells_.view->browser().delegate();
        return delegate ? delegate->partRect(cells_.cell(row_), cells_.model()->asset(row_), part_) : QRectF();
    }

    Cells cells_;
    CellElement* cell_;
    int row_;
    MediaCellHit part_;
};

// One tile or row: the asset's spoken name, its tallies and hint, its selection, a press.
class CellElement final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    CellElement(const Cells& cells, int row) : cells_(cells), row_(row) {}
    ~CellElement() override {
        for (const auto& [part, id] : controls_)
            if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
    }

    bool isValid() const override { return cells_.has(row_); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return cells_.window(); }
    QAccessibleInterface* parent() const override {
        return cells_.view ? QAccessible::queryAccessibleInterface(cells_.view.data()) : nullptr;
    }
    QAccessibleInterface* child(int index) const override {
        const std::vector<MediaCellHit> shown = parts();
        if (index < 0 || index >= int(shown.size())) return nullptr;
        return control(shown[size_t(index)]);
    }
    int childCount() const override { return int(parts().size()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child) return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c->rect().contains(x, y)) return c;
        return nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (!cells_.has(row_)) return {};
        const QModelIndex index = cells_.model()->index(row_);
        switch (t) {
            case QAccessible::Name: return index.data(Qt::AccessibleTextRole).toString();
            case QAccessible::Description: return index.data(Qt::AccessibleDescriptionRole).toString();
            case QAccessible::Value:
                return QString::fromStdString(MediaCellTexts::tallyWords(cells_.model()->tallies(row_)));
            case QAccessible::Help: return index.data(Qt::ToolTipRole).toString();
            default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return cells_.has(row_) ? cells_.global(cells_.cell(row_)) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!cells_.has(row_)) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.multiSelectable = true;
        s.selected = cells_.model()->isSelected(row_);
        if (!cells_.cell(row_).intersects(QRectF(cells_.view->viewport()->rect()))) s.offscreen = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (cells_.view && name == pressAction()) cells_.view->runPart(row_, MediaCellHit::main);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    std::vector<MediaCellHit> parts() const {
        if (!cells_.has(row_)) return {};
        if (cells_.model()->asset(row_).missing) return {MediaCellHit::locate, MediaCellHit::menu};
        return {MediaCellHit::menu};
    }
    QAccessibleInterface* control(MediaCellHit part) const {
        auto found = controls_.find(part);
        if (found == controls_.end() || !QAccessible::accessibleInterface(found->second))
            found = controls_.insert_or_assign(part, QAccessible::registerAccessibleInterface(new ControlElement(
                                                         cells_, const_cast<CellElement*>(this), row_, part)))
                        .first;
        return QAccessible::accessibleInterface(found->second);
    }

    Cells cells_;
    int row_;
    mutable std::unordered_map<MediaCellHit, QAccessible::Id> controls_;
};

QAccessibleInterface* ControlElement::parent() const { return cell_; }

// The browser's view: a list whose children are its cells.
class ViewElement final : public QAccessibleWidget {
public:
    explicit ViewElement(MediaBrowserView* view) : QAccessibleWidget(view, QAccessible::List), cells_{view} {}
    ~ViewElement() override {
        for (const auto& [row, id] : rows_)
            if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return cells_.model() ? cells_.model()->rowCount() : 0; }
    QAccessibleInterface* child(int index) const override {
        if (!cells_.has(index)) return nullptr;
        auto found = rows_.find(index);
        if (found == rows_.end() || !QAccessible::accessibleInterface(found->second))
            found = rows_.insert_or_assign(index, QAccessible::registerAccessibleInterface(new CellElement(cells_, index)))
                        .first;
        return QAccessible::accessibleInterface(found->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (const auto& [row, id] : rows_)
            if (QAccessible::accessibleInterface(id) == child) return cells_.has(row) ? row : -1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!cells_.view) return nullptr;
        const QModelIndex index = cells_.view->indexAt(cells_.view->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    Cells cells_;
    mutable std::unordered_map<int, QAccessible::Id> rows_;
};

}  // namespace

QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    auto* view = qobject_cast<MediaBrowserView*>(object);
    return view ? new ViewElement(view) : nullptr;
}

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(&interfaceFor);
        return true;
    }();
    (void)installed;
}

}  // namespace velmorant::MediaCellAccessibility
