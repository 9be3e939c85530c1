/*
 * Shows one switcher input's audio settings in a fixed-size sheet and keeps the display in step
 * with the live state. The constructor builds the widgets, subscribes refresh() to the switcher,
 * the engine status and the arrival of engines, then runs it once for the first display. refresh()
 * looks the input up by its id each time, so an input that disappears turns the sheet into a short
 * message and one that returns brings the pages back. The selector and the pages must agree on the
 * page, which setPage() ensures.
 */
#include "ui/mixer/AudioInputSettingsView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/EnginePresence.h"
#include "app/RecordingState.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/AudioSettingsPages.h"
#include "ui/mixer/MixNoteFooter.h"

namespace velmorant {

namespace {

// The order matters twice: a segment's index picks its page from here, while setPage() turns a
// page into an index by casting the enum. Both agree only while each entry sits at its enum value.
constexpr AudioInputSettingsPage allPages[] = {AudioInputSettingsPage::general, AudioInputSettingsPage::eq,
                                               AudioInputSettingsPage::compressor, AudioInputSettingsPage::gate};

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// Returns null when no input has the id. The pointer leads into the given state, so it holds only
// while that state lives unchanged.
const SwitcherInputState* findInput(const SwitcherState& switcher, const Uuid& id) {
    for (const auto& input : switcher.inputs)
        if (input.id == id) return &input;
    return nullptr;
}

}  // namespace

AudioInputSettingsView::AudioInputSettingsView(OperatorActions& actions, SwitchingState& switching,
                                               RecordingState& recording, SwitcherQueries& queries,
                                               EnginePresence& engines, const InputMeterReadings& meters,
                                               Uuid inputID, AudioInputSettingsPage page, QWidget* window)
    : Sheet(window), switching_(switching), recording_(recording), queries_(queries), inputID_(inputID) {
    setFixedSize(660, 460);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 14);
    header->setSpacing(16);
    title_ = new ElidingLabel(this);
    title_->setElideMode(Qt::ElideMiddle);
    title_->setFont(Fonts::headline());
    // The title takes what the fixed parts leave: 660 - 28 for margins - 16 for spacing - 360 for
    // the selector = 256 pixels. A longer name loses its middle, keeping its start and end
    // readable.
    header->addWidget(title_, 1);
    QStringList titles;
    for (const auto each : allPages) titles << QString::fromUtf8(toString(each).data(), qsizetype(toString(each).size()));
    selector_ = new SegmentedControl(titles, this);
    selector_->setAccessibleName("Page");
    selector_->setFixedWidth(360);
    // pages_ is still null here; it is created below, and setPage() is called only after that.
    connections_.push_back(selector_->connectChange([this](int index) {
        // An index outside the array, such as -1 for no selection, leaves the page as it is.
        if (index >= 0 && index < int(std::size(allPages))) pages_->setPage(allPages[index]);
    }));
    header->addWidget(selector_);
    layout->addLayout(header);
    layout->addWidget(divider(this));

    auto* content = new QVBoxLayout;
    content->setContentsMargins(16, 16, 16, 16);
    missing_ = new QLabel("This input is no longer in the switcher.", this);
    followInk(missing_, [](const QWidget* where) { return Theme::secondary(colorSchemeOf(where)); });
    content->addWidget(missing_, 0, Qt::AlignTop | Qt::AlignLeft);
    pages_ = new AudioSettingsPage(actions, meters, this);
    content->addWidget(pages_, 1);
    layout->addLayout(content, 1);
    layout->addWidget(divider(this));

    footer_ = new MixNoteFooter(this);
    connect(footer_->doneButton(), &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(footer_);

    setPage(page);
    // Subscribed only now, when every widget that refresh() touches exists.
    connections_.push_back(switching_.switcher.connect([this](const SwitcherState&) { refresh(); }));
    connections_.push_back(recording_.engine.connect([this](const EngineStatus&) { refresh(); }));
    // The engines can arrive with a running switcher, which decides whether the mix applies.
    connections_.push_back(engines.connectEnginesChanged([this] { refresh(); }));
    refresh();
}

QLabel* AudioInputSettingsView::note() const { return footer_->noteText(); }
QPushButton* AudioInputSettingsView::doneButton() const { return footer_->doneButton(); }

AudioInputSettingsPage AudioInputSettingsView::page() const { return pages_->page(); }

void AudioInputSettingsView::setPage(AudioInputSettingsPage page) {
    pages_->setPage(page);
    selector_->setCurrentIndex(int(page));
}

QString AudioInputSettingsView::title() const { return title_->text(); }

void AudioInputSettingsView::refresh() {
    const SwitcherInputState* input = findInput(switching_.switcher(), inputID_);
    title_->setText(QString::fromStdString(
        AudioSettingsTexts::title(input ? std::optional<std::string>(input->name) : std::nullopt)));
    missing_->setVisible(!input);
    pages_->setVisible(input != nullptr);
    // Skipped for a missing input, so the hidden pages keep the last input they were given.
    if (input) pages_->setInput(*input);
    footer_->setNote(AudioSettingsTexts::mixNote(queries_.switcherMixApplies(), recording_.engine().captureState.isActive()));
}

}  // namespace velmorant
