/*
 * Shows the installed version, the automatic update controls and the release notes, and replaces
 * its whole body when what it should show has changed. inputs() collects the facts,
 * deriveUpdateSettings() turns them into content, and refresh() compares that content with the
 * last one before build() makes a new body from it. The update controller may be absent, so it is
 * fetched anew and checked at each use.
 */
#include "ui/settingsviews/UpdateSettingsPage.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UpdateController.h"
#include "app/UpdateState.h"
#include "app/UpdateWiring.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/ToggleSwitch.h"

namespace velmorant {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

QLabel* label(const QString& text, const char* name, QWidget* parent) {
    auto* result = new QLabel(text, parent);
    result->setObjectName(name);
    return result;
}

void secondary(QLabel* label) {
    // The colour is given as a function of the widget instead of a fixed value, so it can be
    // worked out for whichever colour scheme the widget is in.
    followInk(label, [](const QWidget* where) { return Theme::secondary(colorSchemeOf(where)); });
}

QLabel* header(const char* text, QWidget* parent) {
    auto* result = new QLabel(text, parent);
    result->setFont(Fonts::headline());
    result->setAccessibleName(text);
    return result;
}

/// A symbol and a text beside it, both in the caution ink.
QWidget* cautionLine(std::string_view symbol, const std::string& text, const char* name, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(name);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(SymbolIcon::text(symbol), line);
    // The symbol is sized from the line's own font height, so it matches one line of the text
    // beside it.
    icon->setFont(SymbolIcon::font(QFontMetrics(line->font()).height()));
    auto* words = label(qt(text), "text", line);
    words->setWordWrap(true);
    for (QLabel* part : {icon, words}) RoleInk{Theme::Role::caution}.apply(part);
    // Top alignment keeps the symbol beside the first line when the words wrap.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(words, 1);
    return line;
}

}  // namespace

UpdateSettingsPage::UpdateSettingsPage(AppSettings& settings, UpdateState& updates, std::vector<ReleaseNote> notes,
                                       QWidget* parent)
    : QWidget(parent), settings_(settings), updates_(updates), notes_(std::move(notes)) {
    setObjectName("Updates");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    model_.add(updates_.updateController.connect([this](const auto&) { refresh(); }));
    model_.add(updates_.deferredUpdateVersion.connect([this](const auto&) { refresh(); }));
    // Builds the first body, so the page has its rows before it is ever shown.
    refresh();
}

// Gathers the facts for the rules from its arguments and from the installed version functions,
// without reading the page's own members.
UpdateSettingsInput UpdateSettingsPage::inputs(const AppSettings& settings, const UpdateState& updates,
                                               const std::vector<ReleaseNote>& notes) {
    UpdateSettingsInput input;
    const std::string shortVersion = installedShortVersion(), build = installedBuildVersion();
    // An empty version or build is passed on as absent rather than as empty text, so the rules can
    // tell that it is missing.
    input.installed = installedVersionText(shortVersion.empty() ? std::nullopt : std::optional(shortVersion),
                                           build.empty() ? std::nullopt : std::optional(build));
    input.feedURL = updateFeedURL(*settings.defaults());
    input.deferredVersion = updates.deferredUpdateVersion();
    // Without a controller the start error and the last check keep the input's initial values.
    // With one, lastChecked is still left unset until the updater has a date to give.
    if (const auto& controller = updates.updateController()) {
        input.hasController = true;
        input.startError = controller->startError();
        if (auto date = controller->updater().lastUpdateCheckDate()) input.lastChecked = lastCheckedText(*date);
    }
    input.notes = notes;
    return input;
}

// Converts the moment to local time through milliseconds since the epoch. The order of the date is
// fixed by its pattern, while the month's name and the time follow the default locale: 14:05 reads
// as 2:05 PM in US English.
std::string UpdateSettingsPage::lastCheckedText(Date date) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime();
    const QLocale locale;
    return (locale.toString(local.date(), "MMM d, yyyy") + ", " + locale.toString(local.time(), QLocale::ShortFormat))
        .toStdString();
}

void UpdateSettingsPage::refresh() {
    const auto& controller = updates_.updateController();
    // The switch's value isn't among the inputs, so it is read and compared separately; otherwise
    // a value changed elsewhere would leave the switch showing the old one. It counts as on when
    // there is no controller.
    const bool automatic = controller ? controller->updater().automaticallyChecksForUpdates() : true;
    UpdateSettingsContent content = deriveUpdateSettings(inputs(settings_, updates_, notes_));
    // A null body_ means nothing has been built yet, so the first call always builds. Later calls
    // stop here when neither the content nor the switch has changed, which keeps the present
    // widgets.
    if (body_ && content == content_ && automatic == automatic_) return;
    // Both members must be set before build(), which takes what it shows from them.
    content_ = std::move(content);
    automatic_ = automatic;
    // The old rows may be in the middle of their own signal (the check button's click can end
    // in an update held back, which redraws the page): they go once control returns.
    if (body_) {
        // Until the deletion runs, the old body is still a child of the page and sits in its
        // layout. Hiding it keeps it from taking space beside the new one, but a search by object
        // name can still find its rows.
        body_->hide();
        body_->deleteLater();
    }
    body_ = build();
    layout()->addWidget(body_);
    // A child made under a parent that is already on screen starts out hidden, so it has to be
    // shown explicitly.
    body_->show();
}

// The date of the last check and the automatic flag have no connection of their own here. Reading
// them again on each showing picks up what changed while the page was hidden.
void UpdateSettingsPage::showEvent(QShowEvent* event) {
    refresh();
    QWidget::showEvent(event);
}

// Everything made here hangs from body, so deleting that one widget clears the whole page. The
// handlers are tied to the page instead and reach the controller through updates_.
QWidget* UpdateSettingsPage::build() {
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The section without a header.
    auto* facts = new QFormLayout;
    facts->addRow("Installed", label(qt(content_.installed), "installed", body));
    // Rows without a value are left out, not shown blank.
    if (content_.feedHost) facts->addRow("Update feed", label(qt(*content_.feedHost), "updateFeed", body));
    if (content_.lastChecked) facts->addRow("Last checked", label(qt(*content_.lastChecked), "lastChecked", body));
    column->addLayout(facts);
    if (content_.waitingLine) column->addWidget(cautionLine("clock", *content_.waitingLine, "waiting", body));

    column->addSpacing(8);
    column->addWidget(header(UpdateSettingsContent::automaticHeader, body));
    // Only the controls case offers the switch and the button; the other two explain in text why
    // they are not there, as a quiet line or as a caution.
    switch (content_.automaticSection) {
        case UpdateSettingsContent::AutomaticSection::turnedOff: {
            QLabel* text = label(qt(content_.automaticText), "automaticText", body);
            secondary(text);
            column->addWidget(text);
            break;
        }
        case UpdateSettingsContent::AutomaticSection::unavailable:
            column->addWidget(cautionLine("exclamationmark.triangle.fill", content_.automaticText, "automaticText", body));
            break;
        case UpdateSettingsContent::AutomaticSection::controls: {
            auto* row = new QHBoxLayout;
            auto* toggle = new ToggleSwitch(body);
            toggle->setObjectName("automatic");
            toggle->setAccessibleName(UpdateSettingsContent::toggleTitle);
            // Set before the signal is connected, so showing the current value doesn't write it
            // back to the updater.
            toggle->setChecked(automatic_);
            connect(toggle, &ToggleSwitch::toggled, this, [this](bool on) {
                // Recording the new value here as well lets the next refresh() find the updater
                // and automatic_ equal, so a flip of the switch doesn't by itself rebuild the page
                // and replace the switch.
                automatic_ = on;
                if (const auto& controller = updates_.updateController())
                    controller->updater().setAutomaticallyChecksForUpdates(on);
            });
            row->addWidget(new QLabel(UpdateSettingsContent::toggleTitle, body));
            row->addStretch(1);
            row->addWidget(toggle);
            column->addLayout(row);
            auto* check = new QPushButton(UpdateSettingsContent::checkTitle, body);
            check->setObjectName("checkForUpdates");
            check->setToolTip(UpdateSettingsContent::checkHelp);
            // The controller is looked up at the click, not captured when the button is built,
            // because it may have changed or gone since.
            connect(check, &QPushButton::clicked, this, [this] {
                if (const auto& controller = updates_.updateController()) controller->checkForUpdates();
            });
            column->addWidget(check, 0, Qt::AlignLeft);
            break;
        }
    }
    if (content_.footer) {
        QLabel* footer = label(qt(*content_.footer), "footer", body);
        footer->setFont(Fonts::callout());
        footer->setWordWrap(true);
        secondary(footer);
        column->addWidget(footer);
    }

    column->addSpacing(8);
    column->addWidget(header(UpdateSettingsContent::notesHeader, body));
    // The object names repeat from one release to the next, so a search for "version", "date" or
    // "note" has to start from a single "release" entry to get that release's labels.
    for (const UpdateSettingsContent::NoteRow& note : content_.noteRows) {
        auto* entry = new QWidget(body);
        entry->setObjectName("release");
        auto* lines = new QVBoxLayout(entry);
        lines->setContentsMargins(0, 4, 0, 4);
        lines->setSpacing(4);
        auto* first = new QHBoxLayout;
        QLabel* version = label(qt(note.version), "version", entry);
        version->setFont(Fonts::headline());
        QLabel* date = label(qt(note.date), "date", entry);
        secondary(date);
        first->addWidget(version, 0, Qt::AlignBottom);
        first->addStretch(1);
        first->addWidget(date, 0, Qt::AlignBottom);
        lines->addLayout(first);
        for (const std::string& line : note.lines) {
            QLabel* text = label(qt(line), "note", entry);
            text->setFont(Fonts::callout());
            text->setWordWrap(true);
            lines->addWidget(text);
        }
        column->addWidget(entry);
    }
    // The stretch at the end takes the spare height, so the rows stay together at the top when the
    // page is taller than its content.
    column->addStretch(1);
    return body;
}

}  // namespace velmorant
