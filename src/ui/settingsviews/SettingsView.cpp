/*
 * Shows the settings as a sidebar of sections beside one page at a time. The stored section key
 * drives the display: a sidebar click or select() only writes the key, its observer calls
 * follow(), and showSection() then moves the sidebar row and swaps the page. Pages come from a
 * process-wide table of factories that setPage() can extend, with a placeholder for a section that
 * has none.
 */
#include "ui/settingsviews/SettingsView.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "app/WindowRegistry.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsKeyChanges.h"
#include "settings/SettingsReaders.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/settingsviews/CaptureSettings.h"
#include "ui/settingsviews/GeneralSettings.h"

namespace velmorant {

namespace {

/// The view each section will show, named on its placeholder until it is built.
const char* viewName(SettingsSection section) {
    switch (section) {
        case SettingsSection::general: return "GeneralSettings";
        case SettingsSection::capture: return "CaptureSettings";
        case SettingsSection::programDelay: return "ProgramDelaySettings";
        case SettingsSection::replay: return "ReplaySettings";
        case SettingsSection::recording: return "RecordingSettings";
        case SettingsSection::streaming: return "StreamingSettings";
        case SettingsSection::outputs: return "OutputSettings";
        case SettingsSection::media: return "MediaSettings";
        case SettingsSection::audio: return "AudioSettings";
        case SettingsSection::keyboard: return "KeyboardSettings";
        case SettingsSection::storage: return "StorageSettings";
        case SettingsSection::appearance: return "AppearanceSettings";
        case SettingsSection::diagnostics: return "DiagnosticsSettings";
        case SettingsSection::updates: return "UpdateSettings";
    }
    // Reached only by a value that is none of the enumerators.
    return "";
}

// Created on first use, so setPage() works no matter how early it is called. The table is shared
// by all views and changed without a lock.
std::map<SettingsSection, SettingsView::PageFactory>& pages() {
    static std::map<SettingsSection, SettingsView::PageFactory> table{
        {SettingsSection::general,
         [](AppState& state, const SettingsPageEnvironment&) { return new GeneralSettings(state, state.settings()); }},
        {SettingsSection::capture,
         [](AppState& state, const SettingsPageEnvironment& environment) {
             return new CaptureSettings(state, environment);
         }},
    };
    return table;
}

std::string storedText(const AppSettings& settings) {
    const auto& defaults = settings.defaults();
    // Missing defaults and a value that does not read as text both end in the default section's
    // raw value.
    if (!defaults) return SettingsSections::defaultRawValue;
    return SettingsReaders::text(defaults->object(SettingsSections::storedKey)).value_or(SettingsSections::defaultRawValue);
}

}  // namespace

// An entry holding an empty factory counts as absent. With the table as first filled, `replay` has
// no entry, so its factory makes a placeholder named "ReplaySettings".
SettingsView::PageFactory SettingsView::page(SettingsSection section) {
    if (auto found = pages().find(section); found != pages().end() && found->second) return found->second;
    return [section](AppState&, const SettingsPageEnvironment&) {
        return WindowRegistry::placeholder(QString::fromUtf8(viewName(section)));
    };
}

// Takes effect the next time the section is built; a page already on screen stays.
void SettingsView::setPage(SettingsSection section, PageFactory factory) { pages()[section] = std::move(factory); }

void SettingsView::select(AppSettings& settings, SettingsSection section) {
    if (const auto& defaults = settings.defaults())
        defaults->set(SettingsSections::storedKey, std::string(rawValue(section)));
}

SettingsView::SettingsView(AppState& state, SettingsPageEnvironment environment, QWidget* parent)
    : QWidget(parent), state_(state), environment_(SettingsPageEnvironment::completed(std::move(environment), state.mockProvider)) {
    setFixedSize(width, height);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    layout->addWidget(splitter_);

    sidebar_ = new QListWidget(splitter_);
    sidebar_->setMinimumWidth(sidebarMinimum);
    sidebar_->setMaximumWidth(sidebarMaximum);
    sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
    const QColor ink = Theme::primary(colorSchemeOf(this));
    // Items are added in the order of SettingsSections::all, so a row number doubles as an index
    // into it, both in the click handler and in showSection().
    for (SettingsSection section : SettingsSections::all) {
        auto* item = new QListWidgetItem(QIcon(SymbolIcon::pixmap(symbol(section), 16, ink)),
                                         QString::fromUtf8(label(section).data(), qsizetype(label(section).size())));
        item->setData(Qt::UserRole, QString::fromUtf8(rawValue(section).data(), qsizetype(rawValue(section).size())));
        sidebar_->addItem(item);
    }
    host_ = new QWidget(splitter_);
    auto* hostLayout = new QVBoxLayout(host_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    // The order makes the sidebar index 0 and the host index 1, which the stretch factor and the
    // sizes below rely on.
    splitter_->addWidget(sidebar_);
    splitter_->addWidget(host_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({sidebarIdeal, width - sidebarIdeal});

    // A click stores the section; the key's listener then shows it.
    connect(sidebar_, &QListWidget::currentRowChanged, this, [this](int row) {
        // The signal carries -1 when no row is current, which must not be used as an index.
        if (row < 0 || row >= int(SettingsSections::all.size())) return;
        select(state_.settings(), SettingsSections::all[size_t(row)]);
    });
    if (const auto& defaults = state_.settings().defaults())
        keyConnection_ = DefaultsKeyChanges::observe(*defaults, SettingsSections::storedKey, [this] { follow(); });
    // The observer reports later changes; this call builds the first page.
    follow();
}

SettingsView::~SettingsView() = default;

void SettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window around this view takes its size and its title.
    if (QWidget* top = window(); top != this) {
        // Takes the larger of each dimension: a hint of 900 by 300 around a view of 800 by 600
        // gives 900 by 600. The title is set again because the view may have had no outer window
        // when showSection() ran in the constructor.
        top->setFixedSize(top->sizeHint().expandedTo(size()));
        top->setWindowTitle(windowTitle());
    }
}

void SettingsView::follow() { showSection(velmorant::shownSection(storedText(state_.settings()))); }

void SettingsView::showSection(SettingsSection section) {
    const int row = int(std::find(SettingsSections::all.begin(), SettingsSections::all.end(), section) -
                        SettingsSections::all.begin());
    if (sidebar_->currentRow() != row) {
        // Showing the stored section writes nothing back (an unknown stored text stays as it is).
        const QSignalBlocker quiet(sidebar_);
        sidebar_->setCurrentRow(row);
    }
    // `built_` tells "no page yet" from "this section is already shown"; without it, a first
    // section equal to the initial `shown_` would leave the host empty.
    if (built_ && section == shown_) return;
    built_ = true;
    shown_ = section;
    // The old page goes once control is back in the event loop: it may be the one whose
    // button wrote the key.
    if (page_) {
        // Deletion is deferred, so the old page is hidden and taken out of the layout now to keep
        // it from sharing the host with the new one.
        page_->hide();
        host_->layout()->removeWidget(page_);
        page_->deleteLater();
    }
    page_ = page(section)(state_, environment_);
    // A factory may return null; the lines below need a widget.
    if (!page_) page_ = WindowRegistry::placeholder(QString::fromUtf8(viewName(section)));
    page_->setParent(host_);
    host_->layout()->addWidget(page_);
    // Changing a widget's parent hides it, so it has to be shown explicitly.
    page_->show();
    const QString title = QString::fromUtf8(label(section).data(), qsizetype(label(section).size()));
    setWindowTitle(title);
    if (QWidget* top = window(); top != this) top->setWindowTitle(title);
}

}  // namespace velmorant
