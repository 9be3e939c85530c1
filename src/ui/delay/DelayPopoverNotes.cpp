/*
 * Shows two live notes under the delay controls and keeps them current by pulling, not by being
 * handed values. Each widget stores a function that works out its present content, and refresh()
 * calls that function and writes the result into the labels. The constructors subscribe refresh()
 * to the model watch and to one further signal, then call it once themselves so that the first
 * text does not wait for a change.
 */
#include "ui/delay/DelayPopoverNotes.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/Clocks.h"
#include "app/DelayDiskEstimate.h"
#include "app/RecordingState.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/DelayDiskEstimateNoteRules.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/SymbolIcon.h"

namespace velmorant {

DelayDiskEstimateNote::DelayDiskEstimateNote(DelayModelWatch watch, AppSettings& settings, const RecordingState& recording,
                                             std::function<DelayDiskEstimate(double)> estimate,
                                             std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      recording_(recording),
      estimate_(std::move(estimate)),
      openSettings_(std::move(openSettings)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    summary_ = new QLabel(this);
    summary_->setWordWrap(true);
    summary_->setFont(Fonts::caption());
    summary_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(summary_);

    // The symbol and the advice share one container, so a single setVisible() in refresh() hides
    // or shows both and the layout closes the gap.
    adviceRow_ = new QWidget(this);
    auto* adviceLine = new QHBoxLayout(adviceRow_);
    adviceLine->setContentsMargins(0, 0, 0, 0);
    adviceLine->setSpacing(4);
    auto* symbol = new QLabel(adviceRow_);
    symbol->setFont(SymbolIcon::font(12));
    symbol->setText(SymbolIcon::text("exclamationmark.triangle.fill"));
    symbol->setAlignment(Qt::AlignTop);
    RoleInk{Theme::Role::caution}.apply(symbol);
    advice_ = new QLabel(adviceRow_);
    advice_->setWordWrap(true);
    advice_->setFont(Fonts::caption());
    RoleInk{Theme::Role::caution}.apply(advice_);
    adviceLine->addWidget(symbol, 0, Qt::AlignTop);
    adviceLine->addWidget(advice_, 1);
    column->addWidget(adviceRow_);

    button_ = new QPushButton(QStringLiteral("Recording Settings\u2026"), this);
    button_->setFont(Fonts::caption());
    column->addWidget(button_, 0, Qt::AlignLeft);
    connect(button_, &QPushButton::clicked, this, [this] {
        // The Settings window opens on the page the key names: write it first.
        if (const auto& defaults = settings_.defaults()) defaults->set("settingsSection", "recording");
        // openSettings_ may be empty; the click then just stores the page.
        if (openSettings_) openSettings_();
    });

    // The assignment replaces the whole vector, so it must come before the push_back: the other
    // way round, the buffer connection would be lost. The labels and the button must exist by now,
    // because refresh() dereferences them.
    connections_ = watch([this] { refresh(); });
    connections_.push_back(settings_.bufferDurationSeconds.connect([this](double) { refresh(); }));
    refresh();
}

// One estimate feeds everything, so the summary and the advice cannot disagree. A warning decides
// whether the advice row and the button show at all.
void DelayDiskEstimateNote::refresh() {
    const DelayDiskEstimate e = estimate_(settings_.programDelaySeconds());
    const QString summary = QString::fromStdString(e.summary);
    if (summary_->text() != summary) summary_->setText(summary);
    adviceRow_->setVisible(e.warning.has_value());
    button_->setVisible(e.warning.has_value());
    // Without a warning the old advice and tooltip stay in the hidden widgets; the next warning
    // overwrites them.
    if (e.warning) {
        const QString advice = QString::fromStdString(*e.warning);
        if (advice_->text() != advice) advice_->setText(advice);
        // The tooltip depends on whether a capture is active at the time of this refresh, so it
        // can change while the warning stays the same.
        const QString help = QString::fromStdString(DelayDiskEstimateNoteRules::buttonHelp(recording_.engine().captureState.isActive()));
        if (button_->toolTip() != help) button_->setToolTip(help);
    }
}

DelayPopoverStatusLine::DelayPopoverStatusLine(DelayModelWatch watch, Clocks& clocks,
                                               std::function<DelayPopoverStatusLineRules::Inputs()> inputs,
                                               QWidget* parent)
    : QLabel(parent), inputs_(std::move(inputs)) {
    setFont(Fonts::caption());
    connections_ = watch([this] { refresh(); });
    // The text also depends on the delay's frame clock, which can move on when nothing in the
    // watched model changes.
    connections_.push_back(clocks.connect(ClocksSnapshot::Field::delayFrames, [this] { refresh(); }));
    refresh();
}

void DelayPopoverStatusLine::refresh() {
    const QString line = QString::fromStdString(DelayPopoverStatusLineRules::text(inputs_()));
    if (QLabel::text() != line) setText(line);
}

}  // namespace velmorant
