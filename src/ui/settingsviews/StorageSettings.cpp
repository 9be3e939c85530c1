/*
 * Builds the Storage page's widgets once, then keeps them in step with the model. News of the
 * engine status, the engines' presence, the recording root or the clip folder leads to update(),
 * which gathers the inputs, lets StorageSettingsRules derive the texts and touches only the
 * widgets that differ. The free-space field stands outside that path and is refreshed by its own
 * connection. The buttons don't set the rows themselves: they write settings or call out, and the
 * rows follow through the connections.
 */
#include "ui/settingsviews/StorageSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/EnginePresence.h"
#include "app/ModelProperty.h"
#include "app/RecordingState.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/settingsviews/model/SettingsSection.h"

namespace velmorant {

namespace {

/// A folder's path on one line, its middle elided when it does not fit.
ElidingLabel* pathLabel(QWidget* parent) {
    auto* label = new ElidingLabel(parent);
    label->setElideMode(Qt::ElideMiddle);
    label->setMinimumWidth(80);
    // Ignored makes the layout disregard the text's own width, so a long path can't push the page
    // wider; the minimum of 80 keeps part of it in view.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    useSecondaryText(label);
    return label;
}

// Only the first item gets stretch, so in a row of path and button the path takes the spare width
// and the button keeps its own. With an empty list the loop body never runs and begin() is not
// dereferenced.
QWidget* rowOf(QWidget* parent, std::initializer_list<QWidget*> items) {
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    for (QWidget* item : items) line->addWidget(item, item == *items.begin() ? 1 : 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

StorageSettings::StorageSettings(OperatorActions& actions, AppSettings& settings, RecordingState& recording,
                                 EnginePresence& engines,
                                 const SettingsPageEnvironment& environment, QWidget* parent)
    : QWidget(parent),
      actions_(actions),
      settings_(settings),
      recording_(recording),
      engines_(engines),
      environment_(SettingsPageEnvironment::completed(environment)) {
    setObjectName(QStringLiteral("StorageSettings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);
    // The lambda below that captures s by reference refers to the settings object, not to this
    // local name, so it stays valid after the constructor returns, for as long as the settings
    // live.
    AppSettings& s = settings_;

    SettingsGroup* drive = form->addSection(QStringLiteral("Recording Drive"),
                                            QStringLiteral("Choose where Velmorant Vazaro records in Settings \u203A Recording."));
    volume_ = new QLabel(this);
    drive->addRow(QStringLiteral("Volume"), volume_);
    free_ = new QLabel(this);
    free_->setFont(Fonts::text(font().pointSizeF()));  // tabular digits
    drive->addRow(QStringLiteral("Free"), free_);
    recordTo_ = pathLabel(this);
    recordingSettings_ = new QPushButton(QStringLiteral("Recording Settings\u2026"), this);
    recordingSettings_->setToolTip(
        QStringLiteral("Recording Settings. Choose the drive, the codec and how much recording to keep."));
    drive->addRow(QStringLiteral("Record to"), rowOf(this, {recordTo_, recordingSettings_}));
    testWriteSpeed_ = new QPushButton(QStringLiteral("Test Write Speed"), this);
    testWriteSpeed_->setToolTip(QStringLiteral("Test Write Speed. Measures how fast the recording drive writes."));
    // The stretch after the button takes the rest of the row, which keeps the button at its
    // natural width on the left.
    auto* testRow = new QWidget(this);
    auto* testLine = new QHBoxLayout(testRow);
    testLine->setContentsMargins(0, 0, 0, 0);
    testLine->addWidget(testWriteSpeed_);
    testLine->addStretch(1);
    drive->addRow(testRow);

    SettingsGroup* clips = form->addSection(QStringLiteral("Clips"));
    const QString clipTitle = QStringLiteral("Clip folder");
    clipFolder_ = pathLabel(this);
    chooseClipFolder_ = new QPushButton(QStringLiteral("Choose\u2026"), this);
    chooseClipFolder_->setToolTip(QStringLiteral("Choose a different folder."));
    showClipFolder_ = new QToolButton(this);
    showClipFolder_->setAutoRaise(true);
    showClipFolder_->setText(SymbolIcon::text("folder"));
    showClipFolder_->setFont(SymbolIcon::font(16));
    showClipFolder_->setToolTip(QStringLiteral("Show in File Manager"));
    // The button shows only a symbol, so its meaning has to be given in words: "Clip folder"
    // becomes "Show clip folder in the file manager".
    showClipFolder_->setAccessibleName(QStringLiteral("Show ") + clipTitle.toLower() +
                                       QStringLiteral(" in the file manager"));
    clips->addRow(clipTitle, rowOf(this, {clipFolder_, chooseClipFolder_, showClipFolder_}));

    SettingsGroup* space = form->addSection(
        QStringLiteral("Free Space"),
        QStringLiteral("Velmorant Vazaro keeps this much free on the recording drive and counts it out of the time left. "
                       "Below it, new segments stop and you're warned; the input keeps running."));
    // The typed number goes through the clamp before it is stored, so the value kept can differ
    // from the one typed. The getter reads the setting again each time, which is how the row picks
    // up the clamped number.
    minimumFree_ = new NumberRow(
        QStringLiteral("Minimum free space"), [&s] { return s.minimumFreeSpaceGB(); },
        [this](double typed) {
            settings_.minimumFreeSpaceGB.set(StorageSettingsRules::clampedFreeSpace(typed));
        },
        QStringLiteral("GB"), 80);
    space->addRow(QStringLiteral("Minimum free space"), minimumFree_);

    // Without a defaults store the click does nothing.
    connect(recordingSettings_, &QPushButton::clicked, this, [this] {
        // The settings window follows the stored page: it switches to the Recording page.
        if (const auto& defaults = settings_.defaults())
            defaults->set(SettingsSections::storedKey, std::string(rawValue(SettingsSection::recording)));
    });
    connect(testWriteSpeed_, &QPushButton::clicked, this, [this] {
        actions_.testWriteSpeed();
    });
    // The path label isn't set here. Storing the folder reaches it through the clipDirectoryURL
    // connection, the same way as a change made elsewhere.
    connect(chooseClipFolder_, &QPushButton::clicked, this, [this] {
        if (!environment_.chooseFolder) return;
        // A cancelled choice changes nothing.
        if (auto chosen = environment_.chooseFolder(settings_.clipDirectoryURL(), this))
            settings_.clipDirectoryURL.set(*chosen);
    });
    connect(showClipFolder_, &QToolButton::clicked, this, [this] {
        if (environment_.openFolder) environment_.openFolder(settings_.clipDirectoryURL());
    });

    // One generic handler fits signals of different value types, because update() ignores the
    // value passed and reads the whole model again.
    auto any = [this](const auto&) { update(); };
    connections_.push_back(recording_.engine.connect(any));
    connections_.push_back(engines_.connectEnginesChanged([this] { update(); }));
    connections_.push_back(s.recordingRootURL.connect(any));
    connections_.push_back(s.clipDirectoryURL.connect(any));
    // A refresh while the field has focus would replace a half-typed number, so the change is
    // passed over then.
    connections_.push_back(s.minimumFreeSpaceGB.connect([this](double) {
        if (!minimumFree_->field()->hasFocus()) minimumFree_->refresh();
    }));
    // The first fill comes after all the widgets exist, since update() uses them unchecked.
    update();
}

StorageSettings::~StorageSettings() = default;

void StorageSettings::update() {
    const EngineStatus& engine = recording_.engine();
    const AppSettings& s = settings_;
    StorageSettingsRules::Inputs in;
    in.volumeName = engine.disk.volumeName;
    in.freeBytes = engine.disk.freeBytes;
    in.recordingRoot = s.recordingRootURL();
    in.clipFolder = s.clipDirectoryURL();
    in.hasEngines = engines_.hasEngines();
    StorageSettingsRules::ViewState view = StorageSettingsRules::derive(in);
    // An engine status can change in ways this page doesn't show; an equal view ends the work
    // here. shown_ is empty until the first call has finished, so that call always goes on to fill
    // the widgets.
    if (shown_ && *shown_ == view) return;
    if (volume_->text() != view.volume) volume_->setText(view.volume);
    if (free_->text() != view.free) free_->setText(view.free);
    // The label may elide the middle of the path, so the tooltip carries the whole of it. Both are
    // set together and can't drift apart.
    if (recordTo_->text() != view.recordTo) {
        recordTo_->setText(view.recordTo);
        recordTo_->setToolTip(view.recordTo);
    }
    if (clipFolder_->text() != view.clipFolder) {
        clipFolder_->setText(view.clipFolder);
        clipFolder_->setToolTip(view.clipFolder);
    }
    if (testWriteSpeed_->isEnabled() != view.testEnabled) testWriteSpeed_->setEnabled(view.testEnabled);
    // Moved only now, because the lines above still read view; the next call compares against it.
    shown_ = std::move(view);
}

}  // namespace velmorant
