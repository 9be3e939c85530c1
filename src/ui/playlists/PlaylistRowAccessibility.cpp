/*
 * Gives assistive technologies an element for each painted row of a playlist list. Qt asks the
 * factory for an interface to the view and gets a list element, which makes a row element the
 * first time that row is asked for. Both kinds reach the view and its model through a small struct
 * they hold a copy of, and read them afresh on each call, so a row element stores no more about
 * its row than the number. Installing has to wait until the view is constructed, because the
 * factory recognises it by its dynamic type.
 */
#include "ui/playlists/PlaylistRowAccessibility.h"

#include <unordered_map>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWindow>

#include "ui/playlists/PlaylistItemsView.h"

namespace velmorant::PlaylistRowAccessibility {

namespace {

// What the elements of one list share: the list and the rectangle of a row in it.
struct Rows {
    // Turns null when the view is destroyed, so an element that Qt still holds can tell that its
    // list is gone.
    QPointer<PlaylistItemsView> view;

    // Checked at call time because the list may have shrunk since the element was made. The
    // functions below that take a row rely on it having passed.
    bool has(int row) const { return view && row >= 0 && row < view->itemsModel().rowCount(); }
    QModelIndex index(int row) const { return view->itemsModel().index(row); }
    // visualRect answers in viewport coordinates while accessibility expects screen coordinates,
    // hence the mapping through the viewport rather than the view.
    QRect global(int row) const {
        const QRect rect = view->visualRect(index(row));
        return QRect(view->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    QWindow* window() const { return view ? view->window()->windowHandle() : nullptr; }
};

// One row: the item's spoken label, its tallies, its hint, its selection and its actions.
class RowElement final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowElement(const Rows& rows, int row) : rows_(rows), row_(row) {}

    bool isValid() const override { return rows_.has(row_); }
    // A row has no QObject behind it, so Qt can't tie the element's lifetime to one; the list
    // element deletes it instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return rows_.window(); }
    QAccessibleInterface* parent() const override {
        return rows_.view ? QAccessible::queryAccessibleInterface(rows_.view.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        if (!rows_.has(row_)) return {};
        const QModelIndex index = rows_.index(row_);
        switch (t) {
            case QAccessible::Name: return index.data(Qt::AccessibleTextRole).toString();
            case QAccessible::Value: return index.data(PlaylistItemsModel::ValueRole).toString();
            case QAccessible::Description: return index.data(Qt::AccessibleDescriptionRole).toString();
            case QAccessible::Help: return index.data(Qt::ToolTipRole).toString();
            default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return rows_.has(row_) ? rows_.global(row_) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!rows_.has(row_)) {
            s.invalid = true;
            return s;
        }
        s.selectable = !rows_.view->isSnapshot();
        s.selected = rows_.view->selectionModel()->isSelected(rows_.index(row_));
        // A row scrolled out of the viewport still has a rectangle, but one that misses the
        // viewport's.
        if (!rows_.view->visualRect(rows_.index(row_)).intersects(rows_.view->viewport()->rect())) s.offscreen = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: the action interface is the second base, so its address differs from
        // `this`, and a void pointer would lose that adjustment.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return rows_.view ? rows_.view->rowActionNames() : QStringList(); }
    void doAction(const QString& name) override {
        if (rows_.view) rows_.view->runRowAction(row_, name);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    Rows rows_;
    int row_;
};

// The list: its children are its rows.
class ListElement final : public QAccessibleWidget {
public:
    explicit ListElement(PlaylistItemsView* view) : QAccessibleWidget(view, QAccessible::List), rows_{view} {}
    ~ListElement() override {
        // Row elements stay registered with Qt until deleted by id. An id whose element is already
        // gone is passed over.
        for (const auto& [row, id] : made_)
            if (QAccessible::accessibleInterface(id)) QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return rows_.view ? rows_.view->itemsModel().rowCount() : 0; }
    // Elements go by row number, not by item: after a reorder, the element of row 2 speaks for
    // whichever item is now there.
    QAccessibleInterface* child(int index) const override {
        if (!rows_.has(index)) return nullptr;
        auto found = made_.find(index);
        // Reuses the registered element so that a row keeps one identity between calls. When Qt no
        // longer knows the stored id, a new element replaces it under the same row.
        if (found == made_.end() || !QAccessible::accessibleInterface(found->second))
            found = made_.insert_or_assign(index, QAccessible::registerAccessibleInterface(new RowElement(rows_, index)))
                        .first;
        return QAccessible::accessibleInterface(found->second);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Only elements made by `child` can match. If the list shrinks from five rows to three,
        // the element made for row 4 answers −1.
        for (const auto& [row, id] : made_)
            if (QAccessible::accessibleInterface(id) == child) return rows_.has(row) ? row : -1;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        if (!rows_.view) return nullptr;
        // The point arrives in screen coordinates, and indexAt wants viewport ones.
        const QModelIndex index = rows_.view->indexAt(rows_.view->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }

private:
    Rows rows_;
    mutable std::unordered_map<int, QAccessible::Id> made_;
};

}  // namespace

QAccessibleInterface* interfaceFor(const QString&, QObject* object) {
    // Null for other objects lets Qt go on to its other factories.
    auto* view = dynamic_cast<PlaylistItemsView*>(object);
    return view ? new ListElement(view) : nullptr;
}

void install(PlaylistItemsView* view) {
    // The static's initialiser runs on the first call alone, so later views don't add the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(&interfaceFor);
        return true;
    }();
    (void)installed;
    // The query returns the cached interface or makes one. A ListElement may stay; anything else
    // is deleted so that the next query reaches the factory.
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(view);
        made && !dynamic_cast<ListElement*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

}  // namespace velmorant::PlaylistRowAccessibility
