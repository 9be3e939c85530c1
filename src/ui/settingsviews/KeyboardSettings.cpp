/*
 * Builds the Space toggle and, below it, one section of read-only rows for each group it is given.
 * The groups are moved into the page and turned into rows once, in the constructor; after that
 * only the toggle changes. Its flag is written to the key store on a click and read back through
 * spaceAlwaysPlays() whenever the observed key changes.
 */
#include "ui/settingsviews/KeyboardSettings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "settings/AppSettings.h"
#include "settings/DefaultsKeyChanges.h"
#include "settings/SettingsReaders.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/settingsviews/SettingsControls.h"
#include "ui/kit/QtText.h"

namespace velmorant {

// ---- A row

KeyRowView::KeyRowView(const KeyRow& row, QWidget* parent) : QWidget(parent) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 2, 0, 2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    action_ = new QLabel(q(row.action), this);
    action_->setWordWrap(true);
    texts->addWidget(action_);
    // With an empty note context_ keeps its null default and the row stays one line high, so code
    // that uses the label has to test it first.
    if (!row.context.empty()) {
        context_ = new QLabel(q(row.context), this);
        context_->setWordWrap(true);
        QFont small = context_->font();
        // One point below the label's own size, so the note follows the application font: 13
        // becomes 12.
        small.setPointSizeF(small.pointSizeF() - 1);
        context_->setFont(small);
        useSecondaryText(context_);
        texts->addWidget(context_);
    }
    line->addLayout(texts, 1);
    // The keys keep their full size: the texts wrap instead.
    keys_ = new QLabel(q(row.keys), this);
    keys_->setFont(Fonts::text(keys_->font().pointSize()));
    keys_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A fixed width together with the stretch of 1 on the texts gives the spare room to the action
    // and its note.
    keys_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    useSecondaryText(keys_);
    line->addWidget(keys_, 0, Qt::AlignVCenter);
    // One element for assistive technology: the inner texts are not read on their own.
    setAccessibleName(q(row.action + ", " + row.keys));
    setAccessibleDescription(q(row.context));
    // The list holds context_ even when the row has no note, hence the null test.
    for (QLabel* label : {action_, context_, keys_})
        if (label) label->setAccessibleName(QString());
}

// ---- The page

bool KeyboardSettings::spaceAlwaysPlays(const AppSettings& settings) {
    // With no store, or no readable flag under the key, the answer is spaceAlwaysPlaysDefault.
    // Being static, this lets other code read the flag with the same fallback as the page.
    const auto& defaults = settings.defaults();
    if (!defaults) return spaceAlwaysPlaysDefault;
    return SettingsReaders::flag(defaults->object(spaceAlwaysPlaysKey)).value_or(spaceAlwaysPlaysDefault);
}

KeyboardSettings::KeyboardSettings(AppSettings& settings, std::vector<KeyboardSettingsModel::Group> sections,
                                   QWidget* parent)
    : QWidget(parent), settings_(settings), sections_(std::move(sections)) {
    // From here on the code must use sections_: the parameter sections has been moved from.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    form_ = new SettingsForm(this);
    layout->addWidget(form_);

    SettingsGroup* space = form_->addSection(
        {}, QStringLiteral("Space presses the focused button unless this is on. K pauses and L plays from anywhere."));
    space_ = addToggle(space, QStringLiteral("Space always plays and pauses"), {}, [this](bool on) {
        // Without a store the click is not saved, and refresh() would show the default again.
        if (const auto& defaults = settings_.defaults()) defaults->set(spaceAlwaysPlaysKey, on);
    });

    const QString lastFooter = QString::fromStdString(
        "Single keys work while the deck window is key. While you type in a field they type text; press Esc to "
        "return to deck keys. Delete never removes from the timeline while a list has focus; click the timeline "
        "first. " +
        shortcutText("Ctrl+M") + " adds a marker, and outside a text field " + shortcutText("Ctrl+Z") +
        " undoes the last edit. " + shortcutText("Ctrl+/") + " opens the Keyboard Shortcuts window.");
    for (size_t i = 0; i < sections_.size(); ++i) {
        // The long footer goes under the last group only. With three groups, i = 2 gives 2 + 1 ==
        // 3 and that one gets it; with no groups the loop does not run and the footer is not
        // shown.
        const bool last = i + 1 == sections_.size();
        SettingsGroup* group = form_->addSection(q(sections_[i].title), last ? lastFooter : QString());
        for (const KeyRow& row : sections_[i].rows) {
            // rows_ keeps the rows in display order across all groups, without marking where one
            // group ends.
            rows_.push_back(new KeyRowView(row));
            group->addRow(rows_.back());
        }
    }

    if (const auto& defaults = settings_.defaults())
        connection_ = DefaultsKeyChanges::observe(*defaults, spaceAlwaysPlaysKey, [this] { refresh(); });
    // Gives the toggle its first value; it is needed even without a store, when no observer was
    // set up above.
    refresh();
}

KeyboardSettings::~KeyboardSettings() = default;

void KeyboardSettings::refresh() { showToggle(space_, spaceAlwaysPlays(settings_)); }

}  // namespace velmorant
