/*
 * Shows a drive summary for the current delay and, when the rules ask for it, a caution with a
 * button that leads to the recording settings. Changes reported by the watch, the settings or the
 * recording state run refresh(), which takes a new estimate, has DelayDriveRowsRules turn it into
 * a ViewState and calls apply() if that differs from the one shown.
 */
#include "ui/settingsviews/DelayDriveRows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/DelayDiskEstimate.h"
#include "app/RecordingState.h"
#include "settings/AppSettings.h"
#include "ui/kit/SettingsRows.h"
#include "ui/settingsviews/model/SettingsSection.h"

namespace velmorant {

DelayDriveRows::DelayDriveRows(AppSettings& settings, RecordingState& recording, const DelayModelWatch& watch,
                               Estimate estimate, std::function<double()> delay, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      recording_(recording),
      estimate_(std::move(estimate)),
      delay_(std::move(delay)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* driveRow = new QHBoxLayout;
    driveRow->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Recording drive"), this);
    summary_ = new QLabel(this);
    summary_->setWordWrap(true);
    summary_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    useSecondaryText(summary_);
    // The buddy link ties the title to the summary, so a screen reader can announce them together.
    title->setBuddy(summary_);
    driveRow->addWidget(title, 0, Qt::AlignTop);
    driveRow->addWidget(summary_, 1);
    column->addLayout(driveRow);

    cautionRow_ = new QWidget(this);
    auto* cautionLine = new QHBoxLayout(cautionRow_);
    cautionLine->setContentsMargins(0, 0, 0, 0);
    cautionLine->setSpacing(8);
    caution_ = new CautionText({}, cautionRow_);
    button_ = new QPushButton(QStringLiteral("Recording Settings\u2026"), cautionRow_);
    cautionLine->addWidget(caution_, 1, Qt::AlignTop);
    cautionLine->addSpacing(8);
    cautionLine->addWidget(button_, 0, Qt::AlignTop);
    column->addWidget(cautionRow_);
    // Hidden until apply() decides, which the refresh() at the end of the constructor brings
    // about.
    cautionRow_->hide();

    connect(button_, &QPushButton::clicked, this, [this] {
        // The settings window follows the key: it switches to the Recording page.
        if (const auto& defaults = settings_.defaults())
            defaults->set(SettingsSections::storedKey, std::string(rawValue(SettingsSection::recording)));
    });

    // This assignment replaces the whole vector, so it must come before the push_back calls; after
    // them it would drop their connections.
    connections_ = watch([this] { refresh(); });
    // The estimate also reads the codec, the reserve and the test format, which the recording
    // setup and a project can change while this page is up.
    connections_.push_back(settings_.bufferDurationSeconds.connect([this](double) { refresh(); }));
    connections_.push_back(settings_.codec.connect([this](const auto&) { refresh(); }));
    connections_.push_back(settings_.minimumFreeSpaceGB.connect([this](double) { refresh(); }));
    connections_.push_back(settings_.mockFormat.connect([this](const auto&) { refresh(); }));
    connections_.push_back(recording_.recordingEstimate.connect([this](const auto&) { refresh(); }));
    refresh();
}

void DelayDriveRows::refresh() {
    // Without a delay function the estimate is made for 0. estimate_ is called unchecked, so the
    // caller must supply one.
    const DelayDiskEstimate estimate = estimate_(delay_ ? delay_() : 0);
    Inputs in;
    in.summary = estimate.summary;
    in.advice = estimate.warning;
    in.delayOn = settings_.programDelayEnabled();
    in.captureActive = recording_.engine().captureState.isActive();
    const ViewState view = DelayDriveRowsRules::derive(in);
    // shown_ is empty before the first refresh, so the first view is applied whatever it holds.
    if (shown_ && *shown_ == view) return;
    apply(view);
    shown_ = view;
}

void DelayDriveRows::apply(const ViewState& view) {
    ++applied_;
    if (summary_->text() != view.summary) summary_->setText(view.summary);
    // Hiding the row takes the caution and its button away together.
    cautionRow_->setVisible(view.showsCaution);
    caution_->setText(view.advice);
    if (button_->toolTip() != view.buttonHelp) button_->setToolTip(view.buttonHelp);
}

}  // namespace velmorant
