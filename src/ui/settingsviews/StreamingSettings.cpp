/*
 * Builds the Streaming page and keeps it in step with the stream's state and the settings. The
 * controls write straight to the settings, and the connections to those settings and to the stream
 * all end in refresh(), which reads everything again, so a change made elsewhere shows the same
 * way as one made here. The destination rows are labels only; the button beneath them leads to the
 * inspector where they are edited.
 */
#include "ui/settingsviews/StreamingSettings.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AlertText.h"
#include "app/DeckSectionState.h"
#include "app/StreamingState.h"
#include "settings/AppSettings.h"
#include "settings/RunMode.h"
#include "ui/kit/model/DisplayTitles.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/settingsviews/GeneralSettings.h"
#include "ui/settingsviews/SettingsControls.h"

namespace velmorant {

// Takes the development flag from the run mode. The other constructor lets the caller choose it,
// so either form of the page can be built in any run.
StreamingSettings::StreamingSettings(AppSettings& settings, StreamingState& streaming, DeckSectionState& sections,
                                     QWidget* parent)
    : StreamingSettings(settings, streaming, sections, RunMode::isTestRun(), parent) {}

StreamingSettings::StreamingSettings(AppSettings& settings, StreamingState& streaming, DeckSectionState& sections,
                                     bool development, QWidget* parent)
    : QWidget(parent), settings_(settings), streaming_(streaming), sections_(sections) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    form_ = new SettingsForm(this);
    layout->addWidget(form_);
    AppSettings& s = settings_;

    SettingsGroup* destination = form_->addSection(QStringLiteral("Destination"));
    preset_ = new QLabel;
    preset_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    destination->addRow(QStringLiteral("Preset"), preset_);
    secretValue_ = new QLabel;
    // addRow is given the title only as text, so its label has to be looked up afterwards, as the
    // one whose buddy is secretValue_. When none matches, secretTitle_ stays null and refresh()
    // leaves the title alone.
    destination->addRow(QStringLiteral("Stream key"), secretValue_);
    // The row's title follows the destination: a key for RTMP, a passphrase for SRT.
    for (QLabel* label : destination->findChildren<QLabel*>())
        if (label->buddy() == secretValue_) secretTitle_ = label;
    inspector_ = new QPushButton(QStringLiteral("Show Stream Inspector"));
    inspector_->setToolTip(QString::fromStdString("Show Stream Inspector (" + shortcutText("Ctrl+Alt+4") +
                                                  "). Set up the destination and stream key on the deck."));
    connect(inspector_, &QPushButton::clicked, this,
            [this] { AlertText::openInspectorLeavingOperatorMode(settings_, sections_, SidebarItem::stream); });
    destination->addRow(inspector_);

    SettingsGroup* carries = form_->addSection(
        QStringLiteral("What Viewers See"),
        QStringLiteral("The stream, the Output Window and Program.mov always carry Program: delayed, with your "
                       "removals, replays and media. To send the camera with no delay, take Input to Program."));
    carries->addRow(QStringLiteral("Stream carries"), new QLabel(QStringLiteral("Program")));

    SettingsGroup* behaviour = form_->addSection(
        QStringLiteral("Behaviour"),
        QStringLiteral("The post-show plays on Program after the stream ends, so online viewers won't see it. To "
                       "stream it, play it before you end the stream."));
    // The toggles are given only a title and a setter here; whether they are checked comes from
    // refresh() at the end of the constructor.
    confirm_ = addToggle(behaviour, QStringLiteral("Ask before ending a stream"), {},
                         [&s](bool on) { s.confirmBeforeStopStream.set(on); });
    postShow_ = addToggle(behaviour, QStringLiteral("Play the post-show when the stream ends"), {},
                          [&s](bool on) { s.autoStartPostShow.set(on); });
    stopRecording_ = addToggle(behaviour, QStringLiteral("Stop recording when the stream ends"), {},
                               [&s](bool on) { s.stopRecordingAfterStream.set(on); });
    // The same four transitions the General page offers for Program.
    std::vector<SettingsPicker<TransitionStyle>::Entry> entries;
    // Each entry pairs the title to show with the style to store. The list is moved into the
    // picker and must not be used after that.
    for (const TransitionStyle& style : GeneralSettings::transitionPresets())
        entries.push_back({QString::fromStdString(title(style)), style});
    // The picker hands back the whole style, not an index, and refresh() gives the stored style
    // back to it through showValue().
    transition_ = new SettingsPicker<TransitionStyle>(QStringLiteral("Transition at Go Live"), std::move(entries),
                                                      [&s](const TransitionStyle& style) { s.goLiveTransition.set(style); });
    behaviour->addRow(QStringLiteral("Transition at Go Live"), transition_);

    // Without this section mock_ keeps its null initial value, which refresh() checks before using
    // it.
    if (development) {
        SettingsGroup* mock = form_->addSection(
            QStringLiteral("Development"),
            QStringLiteral("With mock streaming, Go Live simulates a connection and reports health without sending "
                           "anything."));
        mock_ = addToggle(mock, QStringLiteral("Use mock streaming (no network)"), {},
                          [&s](bool on) { s.useMockStreaming.set(on); });
    }

    // The same handler serves the stream, the switches and the transition, because refresh() reads
    // the current values itself. The mock setting is followed even when its toggle is absent; the
    // refresh then simply has no box to set for it.
    auto any = [this](const auto&) { refresh(); };
    connections_.push_back(streaming_.stream.connect(any));
    connections_.push_back(s.confirmBeforeStopStream.connect(any));
    connections_.push_back(s.autoStartPostShow.connect(any));
    connections_.push_back(s.stopRecordingAfterStream.connect(any));
    connections_.push_back(s.goLiveTransition.connect(any));
    connections_.push_back(s.useMockStreaming.connect(any));
    // This must stay last: preset_, secretValue_, transition_ and the three behaviour toggles have
    // no initial value in the class, and refresh() uses them without a check.
    refresh();
}

StreamingSettings::~StreamingSettings() = default;

// Finds a box by its exact title, the first match winning, and returns null when there is none.
// Asking for "Use mock streaming (no network)" gives null on a page built without the development
// section.
QCheckBox* StreamingSettings::toggle(const QString& title) const {
    for (QCheckBox* box : findChildren<QCheckBox*>())
        if (box->text() == title) return box;
    return nullptr;
}

// The stream's texts pass through the rules, while the switches and the transition come directly
// from the settings. A click on a toggle comes back here too: its setter stores the value, the
// setting's connection calls refresh(), and showToggle() receives the value just stored.
void StreamingSettings::refresh() {
    const StreamingSettingsRules::ViewState view = StreamingSettingsRules::derive(streaming_.stream());
    if (preset_->text() != view.preset) preset_->setText(view.preset);
    if (secretTitle_ && secretTitle_->text() != view.secretTitle) secretTitle_->setText(view.secretTitle);
    if (secretValue_->text() != view.secretValue) secretValue_->setText(view.secretValue);
    const AppSettings& s = settings_;
    showToggle(confirm_, s.confirmBeforeStopStream());
    showToggle(postShow_, s.autoStartPostShow());
    showToggle(stopRecording_, s.stopRecordingAfterStream());
    if (mock_) showToggle(mock_, s.useMockStreaming());
    transition_->showValue(s.goLiveTransition());
}

}  // namespace velmorant
