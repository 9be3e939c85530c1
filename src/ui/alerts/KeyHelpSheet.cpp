/*
 * Lays out the shortcut window: a search field, a scrolling list of grouped key rows, and a note
 * that stays below it. Every change of the search text filters the full set of groups again and
 * replaces the whole list widget, so rows are never edited in place. When the filter leaves
 * nothing, a label laid over the scroll area says so. Showing, hiding and destroying the sheet
 * write one process-wide flag, which is how the rest of the program learns whether the reference
 * is open.
 */
#include "ui/alerts/KeyHelpSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/QtText.h"
#include "ui/kit/SettingsRows.h"

namespace velmorant {

namespace {

// rebuild() compares this with each group's context to find the section that gets the footer, so
// the text must match that context exactly.
constexpr const char* notOnScreen = "Not on Screen";
constexpr const char* notOnScreenFooter =
    "These keys have no button on the deck. Each also has the menu item named beside it.";
constexpr const char* bottomNote =
    "This window can stay open while you work. Single keys work while the deck window is key. While you type in a "
    "field they type text; press Esc to return to deck keys. Delete never removes from the timeline while a list has "
    "focus; click the timeline first. With Full Keyboard Access on, Tab, Space and the arrow keys move between and "
    "press controls; Ctrl+Alt+T switches mode.";

// The parent owns the label. Row contexts, the section footer and the bottom note all come from
// here, so they share one look.
QLabel* secondaryLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Fonts::caption());
    label->setWordWrap(true);
    useSecondaryText(label);
    return label;
}

}  // namespace

KeyHelpWindowState& KeyHelpWindowState::shared() {
    // Because it is never deleted, a sheet destroyed late in shutdown can still write isOpen.
    static KeyHelpWindowState* state = new KeyHelpWindowState;  // lives as long as the process
    return *state;
}

const char* KeyHelpSheet::notOnScreenContext() { return notOnScreen; }

const char* KeyHelpSheet::notOnScreenNote() { return notOnScreenFooter; }

KeyHelpSheet::KeyHelpSheet(std::vector<KeyGroup> groups, QWidget* parent) : QWidget(parent), groups_(std::move(groups)) {
    setObjectName("KeyHelpSheet");
    setMinimumSize(480, 360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText("Search Shortcuts");
    search_->setClearButtonEnabled(true);
    column->addWidget(search_);
    scroll_ = new QScrollArea(this);
    // Lets the content follow the viewport's width, which the word-wrapped labels need to wrap at
    // the right place.
    scroll_->setWidgetResizable(true);
    // The list wraps to the window's width; nothing lies beyond it to scroll to.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFrameShape(QFrame::NoFrame);
    column->addWidget(scroll_, 1);
    // A child of the scroll area, not of the list inside it, so it survives each rebuild() that
    // throws the list away.
    placeholder_ = new QLabel(scroll_);
    placeholder_->setAlignment(Qt::AlignCenter);
    placeholder_->setWordWrap(true);
    // It names the query as typed, whatever characters it holds.
    placeholder_->setTextFormat(Qt::PlainText);
    placeholder_->hide();
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* note = secondaryLabel(bottomNote, this);
    note->setContentsMargins(16, 12, 16, 12);
    column->addWidget(note);

    // rebuild() uses scroll_ and placeholder_, so this connection and the first call below must
    // come after both have been made.
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // With window scope Esc works whichever widget in the window has the focus, and the handler
    // closes the top-level window around the sheet.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { window()->close(); });
    rebuild();
}

// A sheet destroyed while visible would not reach its own hideEvent(), since this part of the
// object is gone when QWidget's destructor hides it; the flag is therefore cleared here too.
KeyHelpSheet::~KeyHelpSheet() { KeyHelpWindowState::shared().isOpen.set(false); }

void KeyHelpSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    KeyHelpWindowState::shared().isOpen.set(true);
}

void KeyHelpSheet::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    KeyHelpWindowState::shared().isOpen.set(false);
}

void KeyHelpSheet::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The placeholder lies over the list, centred in it, whatever its size.
    placeholder_->setGeometry(scroll_->rect());
}

void KeyHelpSheet::rebuild() {
    // Filters the untouched groups_, not the last result, so shortening the query brings rows
    // back.
    shown_ = KeyHelpRules::filtered(groups_, search_->text());
    // takeWidget() hands ownership to the caller, so the old list has to be deleted here. It
    // returns null on the first call, when there is no list yet.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    // Has no parent until setWidget() below gives it to the scroll area, which happens only after
    // its layout is filled.
    content_ = new QWidget;
    auto* list = new QVBoxLayout(content_);
    list->setContentsMargins(16, 8, 16, 8);
    list->setSpacing(4);
    for (const KeyGroup& group : shown_) {
        auto* header = new QLabel(q(group.context), content_);
        header->setFont(Fonts::headline());
        header->setAccessibleName(q(group.context));
        list->addSpacing(8);
        list->addWidget(header);
        bool alternate = false;
        for (const auto& entry : group.keys) {
            auto* row = new QWidget(content_);
            row->setObjectName("keyRow");
            // Rows alternate their background within each group, as a list with alternating rows.
            row->setAutoFillBackground(true);
            // The flag restarts for each group: rows 1 and 3 get Base, rows 2 and 4 AlternateBase.
            row->setBackgroundRole(alternate ? QPalette::AlternateBase : QPalette::Base);
            alternate = !alternate;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 2, 0, 2);
            line->setSpacing(12);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            auto* action = new QLabel(q(entry.key.action), row);
            action->setWordWrap(true);
            auto* context = secondaryLabel(q(entry.key.context), row);
            // The wrapped texts give way to the key beside them, which then always shows whole.
            for (QLabel* text : {action, context}) {
                // Editing a copy of the label's policy keeps its other settings, such as the
                // height-for-width flag word wrap turns on; a new policy would lose it and wrapped
                // lines could be cut off.
                QSizePolicy policy = text->sizePolicy();
                policy.setHorizontalPolicy(QSizePolicy::Ignored);
                text->setSizePolicy(policy);
                texts->addWidget(text);
            }
            line->addLayout(texts, 1);
            line->addSpacing(8);
            auto* key = new QLabel(KeyHelpRules::keyText(entry.key.key), row);
            key->setFont(Fonts::text(13));
            useSecondaryText(key);
            key->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
            line->addWidget(key, 0, Qt::AlignTop);
            row->setAccessibleName(q(entry.key.action + ", " + entry.key.key));
            row->setAccessibleDescription(q(entry.key.context));
            list->addWidget(row);
        }
        // Sits inside the loop over the shown groups, so the footer disappears together with its
        // section when the query filters that out.
        if (group.context == notOnScreen) list->addWidget(secondaryLabel(notOnScreenFooter, content_));
    }
    // Takes up the spare height, so a short result stays at the top instead of spreading its rows
    // apart.
    list->addStretch(1);
    scroll_->setWidget(content_);
    const bool none = shown_.empty();
    placeholder_->setText(
        none ? QString("No Results for \u201C%1\u201D").arg(KeyHelpRules::trimmedBlanks(search_->text())) : QString());
    placeholder_->setGeometry(scroll_->rect());
    placeholder_->setVisible(none);
    // The viewport is a sibling of this label within the scroll area, so the label has to be on
    // top to be seen.
    if (none) placeholder_->raise();
}

}  // namespace velmorant
