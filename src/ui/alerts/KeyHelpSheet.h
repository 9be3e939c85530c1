#pragma once
// The keyboard shortcut reference: every deck key grouped by section, searchable by what a key
// does, where it works or its key text. The content of the "keys" window; Esc closes the window.
// `KeyHelpWindowState` tells the menus and the deck keys whether it is open. Main thread only.
#include <QString>
#include <QWidget>

#include "base/ModelProperty.h"
#include "control/KeyHelpGroups.h"
#include "ui/alerts/model/KeyHelpRules.h"

class QLabel;
class QLineEdit;
class QScrollArea;

namespace velmorant {

class KeyHelpWindowState {
public:
    static KeyHelpWindowState& shared();
    /// The reference is on screen; a write of the same value announces nothing.
    ModelProperty<bool> isOpen{false};
};

class KeyHelpSheet final : public QWidget {
public:
    using KeyGroup = KeyHelpGroups::KeyGroup;

    static std::vector<KeyGroup> group(const std::vector<DeckKey>& table) { return KeyHelpGroups::group(table); }
    static std::vector<std::string> glyphs(const std::string& key) { return KeyHelpGroups::glyphs(key); }
    /// The section of keys without a button on the deck, and the note listed under its rows.
    static const char* notOnScreenContext();
    static const char* notOnScreenNote();

    explicit KeyHelpSheet(std::vector<KeyGroup> groups, QWidget* parent = nullptr);
    ~KeyHelpSheet() override;

    QLineEdit* searchField() const { return search_; }
    /// The groups shown for the current query.
    const std::vector<KeyGroup>& shownGroups() const { return shown_; }
    /// The no-results placeholder (visible to its window while nothing matches).
    QLabel* placeholder() const { return placeholder_; }
    QWidget* listContent() const { return content_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    const std::vector<KeyGroup> groups_;
    std::vector<KeyGroup> shown_;
    QLineEdit* search_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    QLabel* placeholder_;
};

}  // namespace velmorant
