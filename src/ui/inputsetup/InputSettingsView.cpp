/*
 * Builds the settings sheet of one switcher input and keeps it in step with the switcher and the
 * recording engine. The audio page and the notice for a vanished input are made once and then
 * shown or hidden, while the Input page is deleted and made again. A click in the chooser goes to
 * setPage, which swaps the pages and ends in refresh; news from the switcher or the engine goes to
 * refresh directly. refresh looks the input up by its id and decides what is visible.
 */
#include "ui/inputsetup/InputSettingsView.h"

#include <iterator>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/RecordingState.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "ui/inputsetup/InputGeneralPage.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/SettingsRows.h"
#include "ui/mixer/AudioSettingsPages.h"
#include "ui/mixer/model/AudioSettingsRules.h"
#include "ui/mixer/MixNoteFooter.h"

namespace velmorant {

namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// The default also takes in Page::input, which has no audio page of its own. refresh does not ask
// for that one, as it calls this for the other pages alone.
AudioInputSettingsPage audioPageOf(InputSettingsRules::Page page) {
    switch (page) {
        case InputSettingsRules::Page::eq: return AudioInputSettingsPage::eq;
        case InputSettingsRules::Page::compressor: return AudioInputSettingsPage::compressor;
        case InputSettingsRules::Page::gate: return AudioInputSettingsPage::gate;
        default: return AudioInputSettingsPage::general;
    }
}

}  // namespace

InputSettingsView::InputSettingsView(OperatorActions& actions, SwitchingState& switching, RecordingState& recording,
                                     SwitcherQueries& queries, AppSettings& settings,
                                     const InputMeterReadings& meters, MakeInputSourceSection makeSource, Uuid inputID,
                                     Page page, std::function<void()> onSelectInputOne, HandOver handOver,
                                     QWidget* window)
    : Sheet(window),
      actions_(actions),
      switching_(switching),
      recording_(recording),
      queries_(queries),
      settings_(settings),
      makeSource_(std::move(makeSource)),
      inputID_(inputID),
      page_(page),
      onSelectInputOne_(std::move(onSelectInputOne)),
      handOver_(std::move(handOver)) {
    setObjectName("InputSettingsView");
    setFixedSize(680, 600);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QVBoxLayout;
    header->setContentsMargins(14, 14, 14, 14);
    header->setSpacing(10);
    title_ = new ElidingLabel(this);
    title_->setElideMode(Qt::ElideMiddle);
    title_->setFont(Fonts::headline());
    header->addWidget(title_);
    QStringList titles;
    // The titles follow the order of allPages, so a segment's index can be looked up there. The
    // way back uses int(page) as the index, so the enum values and allPages have to keep the same
    // order.
    for (const Page each : InputSettingsRules::allPages) titles << QString::fromStdString(InputSettingsRules::title(each));
    chooser_ = new SegmentedControl(titles, this);
    chooser_->setAccessibleName("Page");
    connections_.add(chooser_->connectChange([this](int index) {
        if (index >= 0 && index < int(std::size(InputSettingsRules::allPages))) setPage(InputSettingsRules::allPages[index]);
    }));
    header->addWidget(chooser_, 0, Qt::AlignHCenter);
    layout->addLayout(header);
    layout->addWidget(divider(this));

    content_ = new QVBoxLayout;
    content_->setContentsMargins(0, 0, 0, 0);
    missing_ = new QLabel("This input is no longer in the switcher.", this);
    useSecondaryText(missing_);
    missing_->setContentsMargins(16, 16, 16, 16);
    content_->addWidget(missing_, 0, Qt::AlignTop | Qt::AlignLeft);
    audioFrame_ = new QWidget(this);
    auto* audioLayout = new QVBoxLayout(audioFrame_);
    audioLayout->setContentsMargins(16, 16, 16, 16);
    audio_ = new AudioSettingsPage(actions_, meters, audioFrame_);
    audioLayout->addWidget(audio_);
    content_->addWidget(audioFrame_, 1);
    layout->addLayout(content_, 1);
    layout->addWidget(divider(this));

    footer_ = new MixNoteFooter(this);
    // accept ends in the virtual done, so this way out commits a typed name too.
    connect(footer_->doneButton(), &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(footer_);

    // If the chooser reports this as a change, setPage sees the page it already has and returns.
    chooser_->setCurrentIndex(int(page_));
    // The page has to exist before the refresh below, which sets its visibility but does not
    // create it.
    if (page_ == Page::input) rebuildGeneralPage();
    connections_.add(switching_.switcher.connect([this](const SwitcherState&) { refresh(); }));
    connections_.add(recording_.engine.connect([this](const EngineStatus&) { refresh(); }));
    refresh();
}

// general_ is cleared before the lookup, so when the input is gone it stays null; setPage, done
// and refresh test for that.
void InputSettingsView::rebuildGeneralPage() {
    delete general_;
    general_ = nullptr;
    const std::optional<SwitcherInputState> input = switching_.switcherInput(std::optional(inputID_));
    if (!input) return;
    // Input 1's choice closes this sheet first; the opener brings the picker once it is gone.
    auto selectInputOne = [this] {
        // The callback is copied to a local first, so running it after done reads no member of a
        // sheet that may be gone by then.
        const std::function<void()> then = onSelectInputOne_;
        done(QDialog::Rejected);
        if (then) then();
    };
    general_ = new InputGeneralPage(actions_, switching_, recording_, queries_, settings_, *input, makeSource_,
                                    selectInputOne, [this] { done(QDialog::Rejected); }, handOver_, this);
    // Index 1 places the page after the missing text, which the constructor put at 0, and before
    // the audio frame.
    content_->insertWidget(1, general_, 1);
}

// Choosing the page already shown does nothing, so a half-typed name and its page survive. When
// the Input page is left, its name is committed while the page that holds the text still exists.
void InputSettingsView::setPage(Page page) {
    if (page == page_) return;
    if (page_ == Page::input && general_) {
        general_->commitName();
        delete general_;
        general_ = nullptr;
    }
    // page_ changes before the chooser does, so a change reported back by the chooser stops at the
    // equality test above.
    page_ = page;
    chooser_->setCurrentIndex(int(page));
    if (page_ == Page::input) rebuildGeneralPage();
    refresh();
}

void InputSettingsView::done(int result) {
    // Escape and Done both keep a typed name that was not submitted.
    if (general_) general_->commitName();
    Sheet::done(result);
}

QString InputSettingsView::title() const { return title_->text(); }
QWidget* InputSettingsView::infoRow() const { return footer_->noteRow(); }
QLabel* InputSettingsView::infoText() const { return footer_->noteText(); }
QPushButton* InputSettingsView::doneButton() const { return footer_->doneButton(); }

void InputSettingsView::refresh() {
    const std::optional<SwitcherInputState> input = switching_.switcherInput(std::optional(inputID_));
    title_->setText(QString::fromStdString(InputSettingsRules::sheetTitle(input)));
    missing_->setVisible(!input);
    // An Input page whose input has left is hidden, not deleted, so done can still call it.
    if (general_) general_->setVisible(input.has_value() && page_ == Page::input);
    audioFrame_->setVisible(input.has_value() && page_ != Page::input);
    // The audio page is fed just while it is on view; setPage calls refresh after a switch, so it
    // has the current input when it appears.
    if (input && page_ != Page::input) {
        audio_->setInput(*input);
        audio_->setPage(audioPageOf(page_));
    }
    // The Input page has no note. On the audio pages the text depends on whether capture is
    // active, which is why engine changes lead here as well.
    footer_->setNote(page_ == Page::input ? std::nullopt
                                           : AudioSettingsTexts::mixNote(queries_.switcherMixApplies(),
                                                                         recording_.engine().captureState.isActive()));
}

}  // namespace velmorant
