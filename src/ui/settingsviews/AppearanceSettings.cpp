/*
 * Shows three stored settings as controls and keeps the two in step in both directions. An
 * operator's click writes the setting; the setting's change signal then runs one refresh that
 * updates all the controls. The same refresh fills the page at first and follows changes made
 * elsewhere. The appearance buttons are tied to their modes by position in `allAppearanceModes`.
 */
#include "ui/settingsviews/AppearanceSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "settings/AppSettings.h"
#include "ui/kit/SettingsRows.h"
#include "ui/settingsviews/SettingsControls.h"

namespace velmorant {

QString AppearanceSettings::segmentTitle(AppearanceMode mode) {
    QString title = QString::fromStdString(std::string(toString(mode)));
    // The check is needed because indexing the first letter of an empty string is out of range.
    if (!title.isEmpty()) title[0] = title[0].toUpper();
    return title;
}

AppearanceSettings::AppearanceSettings(AppSettings& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);
    // The lambdas capture this reference by reference, which binds them to the settings object
    // rather than to the local name, so they work after the constructor returns. The settings must
    // outlive the page.
    AppSettings& s = settings_;

    SettingsGroup* look = form->addSection(
        {}, QStringLiteral("System follows the desktop. Video monitors, meters and the output window stay dark in "
                           "every appearance."));
    // A segmented picker: one exclusive button per appearance, in the setting's order.
    auto* segments = new QWidget;
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    picker_ = new QButtonGroup(this);
    picker_->setExclusive(true);
    for (size_t i = 0; i < allAppearanceModes.size(); ++i) {
        auto* button = new QPushButton(segmentTitle(allAppearanceModes[i]), segments);
        button->setCheckable(true);
        button->setAccessibleName(segmentTitle(allAppearanceModes[i]));
        // The id is the index in `allAppearanceModes`. The click handler and `segment` both turn
        // it back into a mode or button, so all three must use the same numbering.
        picker_->addButton(button, int(i));
        row->addWidget(button);
    }
    // `idClicked` is the operator's: showing the setting again never writes.
    connect(picker_, &QButtonGroup::idClicked, this,
            [&s](int id) { s.appearance.set(allAppearanceModes[size_t(id)]); });
    segments->setAccessibleName(QStringLiteral("Appearance"));
    look->addRow(QStringLiteral("Appearance"), segments);

    SettingsGroup* monitors = form->addSection(QStringLiteral("Monitors"));
    timecode_ = addToggle(monitors, QStringLiteral("Timecode on the monitors"), {},
                          [&s](bool on) { s.showTimecodeOverlay.set(on); });
    safeAreas_ = addToggle(monitors, QStringLiteral("Safe-area guides"), {},
                           [&s](bool on) { s.showSafeAreas.set(on); });

    // Connected only after the controls exist, since `refresh` uses all of them whichever setting
    // changed.
    auto any = [this](const auto&) { refresh(); };
    connections_.push_back(s.appearance.connect(any));
    connections_.push_back(s.showTimecodeOverlay.connect(any));
    connections_.push_back(s.showSafeAreas.connect(any));
    refresh();
}

AppearanceSettings::~AppearanceSettings() = default;

// Gives null for a mode that is not in the list; `refresh` checks for that and leaves the checked
// button as it was.
QAbstractButton* AppearanceSettings::segment(AppearanceMode mode) const {
    for (size_t i = 0; i < allAppearanceModes.size(); ++i)
        if (allAppearanceModes[i] == mode) return picker_->button(int(i));
    return nullptr;
}

void AppearanceSettings::refresh() {
    const AppSettings& s = settings_;
    if (QAbstractButton* shown = segment(s.appearance()); shown && !shown->isChecked()) {
        // Only the group's signals are held back. The button still changes, and the exclusive
        // group still unchecks the previous one.
        const QSignalBlocker quiet(picker_);
        shown->setChecked(true);
    }
    showToggle(timecode_, s.showTimecodeOverlay());
    showToggle(safeAreas_, s.showSafeAreas());
}

}  // namespace velmorant
