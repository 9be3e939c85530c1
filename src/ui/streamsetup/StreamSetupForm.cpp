/*
 * Builds the stream setup pane as a column of sections and keeps it in step with the stream, the
 * presets, the settings and the connection test. Edits to a preset go from the widgets to the form
 * model's draft; when the model reports a change, refreshForm writes the draft back into the same
 * widgets. Status, health, extra streams, behaviour and the last test have refresh functions of
 * their own, so a frequent signal touches a small part of the pane. The write-back causes no new
 * edits, because the handlers listen to Qt signals that fire for the operator's actions, and the
 * bitrate slider, whose signal does not, checks `refreshing_`. The stream key takes a separate
 * path: it is held in the model's key field and committed on a pause, on focus loss, on Return, at
 * Go Live and on destruction.
 */
#include "ui/streamsetup/StreamSetupForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QEasingCurve>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <fmt/format.h>

#include "app/Clocks.h"
#include "app/StreamingState.h"
#include "app/StreamsModel.h"
#include "control/OperatorActions.h"
#include "ingest/srt/SRTListenerHandshake.h"
#include "settings/AppSettings.h"
#include "streaming/SRTOptions.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/DisplayTitles.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/InspectorPane.h"
#include "ui/kit/ProminentStyle.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/streamsetup/model/StreamFormModel.h"
#include "ui/streamsetup/model/StreamFormRules.h"
#include "ui/streamsetup/StreamStatusViews.h"
#include "ui/streamsetup/SymbolLine.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

// Compares first because the refresh functions run often, up to the rate of the stream status; an
// unchanged text then costs no new layout or repaint.
void setText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}
void setText(QLineEdit* field, const QString& text) {
    // Only a differing text is written back, so the cursor stays where the operator types.
    if (field->text() != text) field->setText(text);
}
void setTip(QWidget* widget, const QString& tip) {
    if (widget->toolTip() != tip) widget->setToolTip(tip);
}
// A value that is not among the items gives -1 from findData, which clears the selection instead
// of showing a wrong entry: a keyframe interval of 3 s, with 1, 2 and 4 offered, leaves the picker
// blank. Setting the index from code does not emit `activated`, so the draft stays as it is.
void selectData(QComboBox* picker, const QVariant& value) {
    const int index = picker->findData(value);
    if (picker->currentIndex() != index) picker->setCurrentIndex(index);
}

QColor secondaryOf(const QWidget* where) { return Theme::secondary(colorSchemeOf(where)); }


// Small wrapped text in the secondary ink, taken from the parent's colour scheme. The text may be
// empty at first: the key section makes two such captions that refreshForm fills later.
QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Fonts::caption());
    label->setWordWrap(true);
    paintRoleText(label, std::nullopt, secondaryOf(parent));
    return label;
}

/// A section: a header, its content, an optional footer.
struct Section {
    // Plain pointers for use while building: the widgets belong to their Qt parents, so a Section
    // can be dropped once its content is added.
    QWidget* box;
    QVBoxLayout* content;
    QLabel* header;
};
// The header is already the first row of the returned layout, so whatever the caller adds comes
// below it. The header is handed out as well because the key section renames its own between
// "Stream Key" and "Passphrase".
Section section(const QString& title, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    auto* header = new QLabel(title, box);
    header->setFont(Fonts::headline());
    layout->addWidget(header);
    return {box, layout, header};
}

// The form sits in a holder widget without margins, so it lines up with the section's header.
// Fields that can grow take the full width whatever the platform style prefers.
QFormLayout* formIn(QVBoxLayout* content, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* form = new QFormLayout(holder);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    content->addWidget(holder);
    return form;
}

// Installs the layout on `box`, so `box` must not have one yet: Qt refuses a second layout on the
// same widget.
QHBoxLayout* rowIn(QWidget* box, int spacing) {
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

// The height is the item's data and what the picker is matched by; the width is derived from it
// when the operator chooses.
constexpr std::pair<const char*, int64_t> resolutions[] = {{"720p", 720}, {"1080p", 1080}, {"1440p", 1440}, {"2160p (4K)", 2160}};
// Frame duration and timescale: 1001/24000 s per frame is 23.976 frames per second, 1/25 is 25.
// The picker is filled in this order and its handler indexes this table with the chosen row, so an
// entry added to one must be in the other at the same place.
constexpr std::pair<int32_t, int32_t> frameRates[] = {{1001, 24000}, {1, 24},      {1, 25}, {1001, 30000},
                                                      {1, 30},       {1, 50},      {1001, 60000}, {1, 60}};
// Bits per second; the picker divides by 1000, so 96000 reads "96 kbps".
constexpr int64_t audioBitrates[] = {96000, 128000, 160000, 192000, 256000};
// Whole seconds, since the label casts them to int: 0.5 would read "0 s".
constexpr double keyframeIntervals[] = {1, 2, 4};
// The row in the picker is the index here, both when a choice is stored and when the stored style
// is looked up.
const TransitionStyle goLiveTransitions[] = {TransitionStyle::cut(), TransitionStyle::fade(0.5),
                                             TransitionStyle::dissolve(0.5), TransitionStyle::dissolve(1)};

// Text key for findData, for example "1001/60000". Both numbers have to match, so 1001/60000 and
// 1/60 remain two different choices although their rates are close.
QString frameRateKey(const FrameRate& rate) { return QString("%1/%2").arg(rate.duration).arg(rate.timescale); }
}  // namespace

// The references are kept and used by the handlers for as long as the form lives, so the objects
// behind them must outlive it. The credentials are moved on to the form model and the form keeps
// none of them.
StreamSetupForm::StreamSetupForm(OperatorActions& actions, AppSettings& settings, StreamingState& streaming,
                                 StreamsModel& streams, Clocks& clocks, CredentialStoreSource credentials,
                                 Environment environment, QWidget* parent)
    : QWidget(parent),
      actions_(actions),
      settings_(settings),
      streaming_(streaming),
      streams_(streams),
      clocks_(clocks),
      environment_(std::move(environment)),
      model_(std::make_unique<StreamFormModel>(actions, settings, streaming, streams, std::move(credentials))) {
    setObjectName("StreamSetupForm");
    setAccessibleName("Stream setup and status");
    // Comes before the first connection because the refresh functions use the widgets without
    // checking that they exist.
    build();
    // Connected before load(), so that a change reported while loading already finds its listener.
    modelChanges_ = model_->connectChange([this] { refreshForm(); });

    // Status, health and the extra streams follow each report of the stream; the form itself goes
    // through the comparison further down.
    connections_.push_back(streaming_.stream.connect([this](const StreamStatus& status) {
        refreshStatus();
        refreshHealth();
        refreshAlso();
        // The form reads only whether the stream runs and whether a key is stored: the 20 Hz
        // republish of the figures leaves it alone.
        const std::pair<StreamState::Kind, bool> facts{status.state.kind, status.hasKey};
        // Example: a new bitrate figure in a running stream leaves both facts equal and stops
        // here, while a key being stored turns `hasKey` and lets the key row and the buttons
        // follow.
        if (facts == formStreamFacts_) return;
        formStreamFacts_ = facts;
        refreshForm();
    }));
    // A hidden pane reads the health copy inside the slow stream status only.
    connections_.push_back(streaming_.streamHealth.connect([this](const auto&) {
        if (active_) refreshHealth();
    }));
    // The running time comes from its own clock field, so the status row advances between two
    // stream reports. While the pane is hidden the tick is ignored; setActive catches up.
    connections_.push_back(clocks_.connect(ClocksSnapshot::Field::streamElapsedSeconds, [this] {
        if (active_) refreshStatus();
    }));
    connections_.push_back(streaming_.extraStreams.connect([this](const auto&) { refreshAlso(); }));
    connections_.push_back(streaming_.streamPresets.connect([this](const auto&) { refreshForm(); }));
    // A test that starts or ends changes both the result line and the Test Connection button, and
    // the button is refreshed by refreshForm.
    connections_.push_back(streams_.isTestingStream.connect([this](const auto&) {
        refreshLastTest();
        refreshForm();
    }));
    connections_.push_back(streams_.streamTestResult.connect([this](const auto&) { refreshLastTest(); }));
    connections_.push_back(streams_.streamTestSucceeded.connect([this](const auto&) { refreshLastTest(); }));
    connections_.push_back(settings.autoStartPostShow.connect([this](const auto&) { refreshBehaviour(); }));
    connections_.push_back(settings.stopRecordingAfterStream.connect([this](const auto&) { refreshBehaviour(); }));
    connections_.push_back(settings.confirmBeforeStopStream.connect([this](const auto&) { refreshBehaviour(); }));
    connections_.push_back(settings.goLiveTransition.connect([this](const auto&) { refreshBehaviour(); }));
    // The port line of an SRT listener is checked against these inputs, so a change there can
    // raise or clear a conflict without an edit in this form.
    connections_.push_back(settings.srtInputs.connect([this](const auto&) { refreshForm(); }));

    // Loads the draft first, then fills the pane once by hand: the connections above report later
    // changes, and the widgets need their starting values.
    model_->load();
    refreshStatus();
    refreshHealth();
    refreshAlso();
    refreshBehaviour();
    refreshLastTest();
    refreshForm();
}

StreamSetupForm::~StreamSetupForm() {
    // Leaving the screen commits a changed key as losing focus would.
    modelChanges_.disconnect();
    // The model's change connection is cut just before, so the commit does not refresh a form that
    // is going away. Listeners in `connections_` may still run during it and find their widgets
    // alive: QWidget deletes the children after this body has finished.
    model_->commitKey(false);
    connections_.clear();
}

// Header on top, scrolling sections in the middle, and the bar with the test button below the
// scroll area so that it stays in view. Texts and states that depend on the model are left to the
// refresh functions.
void StreamSetupForm::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    headerWord_ = new QLabel(this);
    headerWord_->setFont(Fonts::callout());
    header_ = new InspectorPaneHeader("Stream", headerWord_, this);
    layout->addWidget(header_);

    scroll_ = new QScrollArea(this);
    // The content follows the width of the pane, which lets the wrapped captions break anew
    // instead of needing a horizontal scroll bar.
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll_);
    auto* sections = new QVBoxLayout(content);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(0);

    // Status.
    Section status = section("Status", content);
    StreamStatusRowsView::Actions actions;
    actions.goLive = [this] {
        // A key typed while offline goes with the Go Live, even before the pause or Return.
        model_->commitKey(true);
        actions_.goLiveRequested();
    };
    actions.endStream = [this] { actions_.endStreamRequested(); };
    actions.reconnect = [this] { actions_.deckReconnectStream(); };
    actions.stop = [this] { actions_.confirmEndStream(); };
    actions.setUp = [this] { showDestination(); };
    statusRows_ = new StreamStatusRowsView(std::move(actions), status.box);
    status.content->addWidget(statusRows_);
    status.content->addWidget(caption(
        "The stream carries Program, whatever is on air: delayed, with your removals, replays and media. "
        "To send the camera with no delay, take Input to Program.",
        status.box));
    sections->addWidget(status.box);

    // Health.
    Section health = section("Health", content);
    healthRows_ = new StreamHealthRowsView(health.box);
    health.content->addWidget(healthRows_);
    sections->addWidget(health.box);

    // Also stream to.
    Section also = section("Also Stream To", content);
    AlsoStreamToView::Actions alsoActions;
    alsoActions.setIncluded = [this](const Uuid& id, bool on) { actions_.setAlsoStream(id, on); };
    alsoActions.start = [this](const Uuid& id) { actions_.startExtraStream(id); };
    alsoActions.stop = [this](const Uuid& id) { actions_.stopExtraStream(id); };
    also_ = new AlsoStreamToView(std::move(alsoActions), also.box);
    also.content->addWidget(also_);
    also.content->addWidget(caption("Each destination streams Program with its own preset and stream key. Go Live "
                                    "starts the ticked ones with the main destination; End Stream ends them all.",
                                    also.box));
    // Kept as a member because refreshAlso hides the whole section, header and caption included,
    // while there are no extra streams.
    alsoSection_ = also.box;
    sections->addWidget(alsoSection_);

    // The section builders create their box under the form; it is then given to `content`, so that
    // it scrolls with the others and is deleted with them.
    destinationSection_ = buildDestinationSection();
    destinationSection_->setParent(content);
    sections->addWidget(destinationSection_);
    keySection_ = buildKeySection();
    keySection_->setParent(content);
    sections->addWidget(keySection_);
    videoSection_ = buildVideoSection();
    videoSection_->setParent(content);
    sections->addWidget(videoSection_);
    QWidget* behaviour = buildBehaviourSection();
    behaviour->setParent(content);
    sections->addWidget(behaviour);
    QWidget* connection = buildConnectionSection();
    connection->setParent(content);
    sections->addWidget(connection);
    sections->addStretch(1);
    // Called after the layout is filled, as QScrollArea expects; from here on the scroll area owns
    // `content`.
    scroll_->setWidget(content);
    layout->addWidget(scroll_, 1);

    auto* bottom = new InspectorBottomBar(this);
    test_ = new QPushButton("Test Connection", bottom);
    bottom->addControl(test_);
    connect(test_, &QPushButton::clicked, this, [this] { model_->testConnection(); });
    layout->addWidget(bottom);
}

// The preset picker and its buttons stand outside `draftRows_`, so a preset can still be chosen
// when there is no draft and the rows below are hidden. Groups that depend on the service are
// widgets of their own, which lets refreshForm show or hide them as a whole.
QWidget* StreamSetupForm::buildDestinationSection() {
    Section s = section("Destination", this);
    QFormLayout* form = formIn(s.content, s.box);

    presetPicker_ = new QComboBox(s.box);
    presetPicker_->setToolTip("Preset. Each preset keeps its own destination, video settings and stream key.");
    form->addRow("Preset", presetPicker_);
    // `activated` fires for a choice by the operator and not when refreshForm rebuilds the list or
    // moves the index. An id that does not parse is ignored and the selection in the model stays.
    connect(presetPicker_, &QComboBox::activated, this, [this](int index) {
        const std::optional<Uuid> id = Uuid::parse(presetPicker_->itemData(index).toString().toStdString());
        if (id) model_->select(*id);
    });

    auto* buttons = new QWidget(s.box);
    QHBoxLayout* buttonRow = rowIn(buttons, 8);
    duplicate_ = new QPushButton("Duplicate", buttons);
    duplicate_->setToolTip("Duplicate. Copies this preset without its stream key.");
    delete_ = new QPushButton("Delete", buttons);
    styleChromeButton(duplicate_, true);
    styleChromeButton(delete_, true);
    buttonRow->addWidget(duplicate_);
    buttonRow->addWidget(delete_);
    buttonRow->addStretch(1);
    form->addRow(buttons);
    connect(duplicate_, &QPushButton::clicked, this, [this] { model_->duplicate(); });
    // Opens a question first; the preset goes when the operator confirms it there.
    connect(delete_, &QPushButton::clicked, this, [this] { askToDelete(); });

    draftRows_ = new QWidget(s.box);
    auto* draftForm = new QFormLayout(draftRows_);
    draftForm->setContentsMargins(0, 0, 0, 0);
    draftForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    s.content->addWidget(draftRows_);

    name_ = new QLineEdit(draftRows_);
    draftForm->addRow("Name", name_);
    // `textEdited`, unlike `textChanged`, does not fire for setText, so writing the draft's name
    // back into the field starts no second edit.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_->editDraft([&](StreamPreset& p) { p.name = text.toStdString(); });
    });

    service_ = new QComboBox(draftRows_);
    // The enum's number is the item's data; the handler casts it back and refreshForm looks the
    // item up by the same int, so the order of the list does not matter.
    for (StreamDestinationKind kind : allStreamDestinationKinds) service_->addItem(destinationLabel(kind), int(kind));
    draftForm->addRow("Service", service_);
    connect(service_, &QComboBox::activated, this, [this](int index) {
        model_->setDestination(StreamDestinationKind(service_->itemData(index).toInt()));
    });

    // SRT: caller or listener.
    srtConnection_ = new QWidget(draftRows_);
    auto* srtConnectionLayout = new QVBoxLayout(srtConnection_);
    srtConnectionLayout->setContentsMargins(0, 0, 0, 0);
    auto* connectionTitle = new QLabel("Connection", srtConnection_);
    caller_ = new QRadioButton("Call the receiver (caller)", srtConnection_);
    listener_ = new QRadioButton("Wait for the receiver to call (listener)", srtConnection_);
    const QString connectionTip =
        "Connection. A caller sends to a receiver that listens (most services and decoders). A listener waits on a "
        "port for the receiver to call this computer (a decoder or service that pulls the stream).";
    for (QWidget* w : std::initializer_list<QWidget*>{connectionTitle, caller_, listener_}) {
        w->setToolTip(connectionTip);
        srtConnectionLayout->addWidget(w);
    }
    connectionChoice_ = new QButtonGroup(srtConnection_);
    // The ids carry the meaning: 1 is the listener, which the handler below turns into
    // setListens(true), and 0 the caller.
    connectionChoice_->addButton(caller_, 0);
    connectionChoice_->addButton(listener_, 1);
    connect(connectionChoice_, &QButtonGroup::idClicked, this, [this](int id) { model_->setListens(id == 1); });
    draftForm->addRow(srtConnection_);

    // The YouTube disclosure, then the server row (RTMP, or an SRT caller's receiver).
    serverDisclosure_ = new QToolButton(draftRows_);
    serverDisclosure_->setText("Server");
    serverDisclosure_->setCheckable(true);
    serverDisclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    serverDisclosure_->setAutoRaise(true);
    draftForm->addRow(serverDisclosure_);
    // `clicked` passes the new checked state and stays silent on setChecked, so opening the group
    // from refreshForm is not taken for the operator's wish.
    connect(serverDisclosure_, &QToolButton::clicked, this, [this](bool open) { model_->setServerExpanded(open); });

    serverBox_ = new QWidget(draftRows_);
    auto* serverLayout = new QFormLayout(serverBox_);
    serverLayout->setContentsMargins(0, 0, 0, 0);
    serverLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    serverTitle_ = new QLabel(serverBox_);
    server_ = new QLineEdit(serverBox_);
    // Ties the label to the field for keyboard and screen reader; it goes on working when
    // refreshForm changes the label between "Receiver" and "Server URL".
    serverTitle_->setBuddy(server_);
    serverLayout->addRow(serverTitle_, server_);
    serverProblem_ = new QLabel(serverBox_);
    serverProblem_->setFont(Fonts::caption());
    serverProblem_->setWordWrap(true);
    serverProblemRow_ = withSymbol(serverProblem_, serverProblemIcon_, serverBox_);
    serverLayout->addRow(serverProblemRow_);
    draftForm->addRow(serverBox_);
    connect(server_, &QLineEdit::textEdited, this, [this](const QString& text) { model_->setServerURL(text.toStdString()); });

    listenerRows_ = new QWidget(draftRows_);
    auto* listenerForm = new QFormLayout(listenerRows_);
    listenerForm->setContentsMargins(0, 0, 0, 0);
    // 9000 is a placeholder and not a value: an empty field means that no port is set. The raw
    // text goes to the model, which receives unfinished or invalid input as well.
    port_ = new QLineEdit(listenerRows_);
    port_->setPlaceholderText("9000");
    port_->setToolTip("Port. The UDP port this computer listens on. The receiver calls srt://<this computer>:<port>.");
    listenerForm->addRow("Port", port_);
    portStatus_ = new QLabel(listenerRows_);
    portStatus_->setFont(Fonts::caption());
    portStatus_->setWordWrap(true);
    // Lets the operator select the call line with the mouse and copy it for the receiver's side.
    portStatus_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    listenerForm->addRow(withSymbol(portStatus_, portStatusIcon_, listenerRows_));
    draftForm->addRow(listenerRows_);
    connect(port_, &QLineEdit::textEdited, this, [this](const QString& text) { model_->setListenPortText(text); });

    srtOptions_ = new QWidget(draftRows_);
    auto* optionsForm = new QFormLayout(srtOptions_);
    optionsForm->setContentsMargins(0, 0, 0, 0);
    streamID_ = new QLineEdit(srtOptions_);
    streamID_->setPlaceholderText("Optional");
    streamID_->setToolTip("Stream ID. Some receivers and services route or check the stream by it (for example "
                          "#!::r=live/show,m=publish). Leave it empty when the receiver doesn't ask for one.");
    optionsForm->addRow("Stream ID", streamID_);
    connect(streamID_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_->editDraft([&](StreamPreset& p) { p.srtStreamID = text.toStdString(); });
    });
    latency_ = new QComboBox(srtOptions_);
    // Stored as qlonglong because QVariant has a constructor for it, and refreshForm looks the
    // value up as the same type. A latency outside the offered list shows as no selection and
    // stays in the draft until another one is chosen.
    for (int64_t ms : offeredSRTLatenciesMs) latency_->addItem(QString("%1 ms").arg(ms), qlonglong(ms));
    latency_->setToolTip("Latency. How long the receiver waits for lost packets to be sent again. About four times "
                         "the round trip; the larger of the two ends' settings is used.");
    optionsForm->addRow("Latency", latency_);
    connect(latency_, &QComboBox::activated, this, [this](int index) {
        const int64_t ms = latency_->itemData(index).toLongLong();
        model_->editDraft([&](StreamPreset& p) { p.srtLatencyMs = ms; });
    });
    encryption_ = new QComboBox(srtOptions_);
    // The data is the key length in bytes: 16 bytes are 128 bits, 24 are 192 and 32 are 256. The
    // draft stores the bytes.
    encryption_->addItem("AES-128", 16);
    encryption_->addItem("AES-192", 24);
    encryption_->addItem("AES-256", 32);
    encryption_->setToolTip("Encryption. The key length used with the passphrase. Without a passphrase the stream is "
                            "sent unencrypted.");
    optionsForm->addRow("Encryption", encryption_);
    connect(encryption_, &QComboBox::activated, this, [this](int index) {
        const int64_t bytes = encryption_->itemData(index).toLongLong();
        model_->editDraft([&](StreamPreset& p) { p.srtKeyLength = bytes; });
    });
    draftForm->addRow(srtOptions_);

    eventName_ = new QLineEdit(draftRows_);
    eventName_->setPlaceholderText("Optional");
    draftForm->addRow("Event name", eventName_);
    connect(eventName_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_->editDraft([&](StreamPreset& p) { p.eventName = text.toStdString(); });
    });

    // The button stays in place and is enabled or disabled, while the label beside it comes and
    // goes with unsaved changes. The video section repeats the pair further down and hides its
    // whole row instead.
    auto* saveRow = new QWidget(draftRows_);
    QHBoxLayout* saveLayout = rowIn(saveRow, 8);
    unsaved_ = new QLabel("Unsaved changes", saveRow);
    paintRoleText(unsaved_, std::nullopt, secondaryOf(this));
    save_ = new QPushButton("Save Changes", saveRow);
    save_->setDefault(true);
    setBorderedProminent(save_, true, {}, {}, 12);
    saveLayout->addWidget(unsaved_);
    saveLayout->addStretch(1);
    saveLayout->addWidget(save_);
    draftForm->addRow(saveRow);
    connect(save_, &QPushButton::clicked, this, [this] { model_->save(); });
    return s.box;
}

// The key is committed in two ways. Return and Go Live pass true, which forces it; a pause in
// typing, loss of focus and the destructor pass false. While a stream is active the caption asks
// for Return, so keep the two apart when adding another trigger.
QWidget* StreamSetupForm::buildKeySection() {
    Section s = section("Stream Key", this);
    keyHeader_ = s.header;
    auto* entry = new QWidget(s.box);
    QHBoxLayout* entryRow = rowIn(entry, 8);
    keyTitle_ = new QLabel(entry);
    key_ = new QLineEdit(entry);
    key_->setEchoMode(QLineEdit::Password);
    keyTitle_->setBuddy(key_);
    reveal_ = new QToolButton(entry);
    reveal_->setAutoRaise(true);
    reveal_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    entryRow->addWidget(keyTitle_);
    entryRow->addWidget(key_, 1);
    entryRow->addWidget(reveal_);
    s.content->addWidget(entry);

    // Single shot and restarted by each edit, so it fires once, after the last keystroke of a
    // burst, and not for every character of the key.
    keyPause_ = new QTimer(this);
    keyPause_->setSingleShot(true);
    keyPause_->setTimerType(Qt::PreciseTimer);
    keyPause_->setInterval(keyPauseMs);
    connect(keyPause_, &QTimer::timeout, this, [this] { model_->commitKey(false); });
    connect(key_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The model receives the text before the pause starts, so whichever commit comes first, by
        // pause, focus loss, Return or Go Live, works on what the field shows.
        model_->setKeyField(text.toStdString());
        keyPause_->start();
    });
    // Return, not editingFinished: that one fires on focus loss too, which must not force.
    connect(key_, &QLineEdit::returnPressed, this, [this] { model_->commitKey(true); });
    // Focus loss is caught as an event in eventFilter, because the line edit's own signal for it,
    // editingFinished, fires on Return as well.
    key_->installEventFilter(this);
    connect(reveal_, &QToolButton::clicked, this, [this] {
        // Read before the model changes and restored after it, so an operator who was typing can
        // go on after showing or hiding the key.
        const bool hadFocus = key_->hasFocus();
        model_->setShowKey(!model_->showKey());
        if (hadFocus) key_->setFocus();
    });

    auto* keyRow = new QWidget(s.box);
    QHBoxLayout* keyRowLayout = rowIn(keyRow, 6);
    keyRowLayout->addWidget(new QLabel("Key", keyRow));
    keyRowLayout->addStretch(1);
    keyStatus_ = new QLabel(keyRow);
    keyRowLayout->addWidget(withSymbol(keyStatus_, keyIcon_, keyRow));
    s.content->addWidget(keyRow);

    // The text is fixed; refreshForm shows the row for an SRT passphrase whose length the rules
    // warn about.
    lengthWarning_ = new QLabel("An SRT passphrase is 10 to 79 characters.", s.box);
    lengthWarning_->setFont(Fonts::caption());
    paintRoleText(lengthWarning_, Theme::Role::destructive, {});
    lengthWarningRow_ = withSymbol(lengthWarning_, lengthWarningIcon_, s.box);
    s.content->addWidget(lengthWarningRow_);
    keyReadFailure_ = caption({}, s.box);
    s.content->addWidget(keyReadFailure_);
    liveCaption_ = caption("Key changes apply to the next stream. Press Return to save a new key.", s.box);
    s.content->addWidget(liveCaption_);
    storageCaption_ = caption({}, s.box);
    s.content->addWidget(storageCaption_);

    youTubeFooter_ = new QWidget(s.box);
    auto* footer = new QVBoxLayout(youTubeFooter_);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->setSpacing(4);
    footer->addWidget(caption("In YouTube Studio choose Create › Go Live › Stream, copy the stream key and paste it here.",
                              youTubeFooter_));
    studioLink_ = new QPushButton("Open YouTube Studio", youTubeFooter_);
    studioLink_->setFlat(true);
    studioLink_->setCursor(Qt::PointingHandCursor);
    studioLink_->setStyleSheet("QPushButton { color: palette(link); text-align: left; border: none; }");
    footer->addWidget(studioLink_, 0, Qt::AlignLeft);
    s.content->addWidget(youTubeFooter_);
    connect(studioLink_, &QPushButton::clicked, this, [this] {
        // A handler supplied through the environment takes the link; without one it goes to the
        // desktop's browser.
        if (environment_.openUrl) environment_.openUrl(youTubeStudioURL);
        else QDesktopServices::openUrl(QUrl(youTubeStudioURL));
    });
    return s.box;
}

// Everything here edits the draft alone, and the preset changes when the operator saves. The save
// row is repeated in this section because the other one may be scrolled out of view.
QWidget* StreamSetupForm::buildVideoSection() {
    Section s = section("Video", this);
    QFormLayout* form = formIn(s.content, s.box);

    resolution_ = new QComboBox(s.box);
    for (const auto& [label, height] : resolutions) resolution_->addItem(label, qlonglong(height));
    form->addRow("Resolution", resolution_);
    connect(resolution_, &QComboBox::activated, this, [this](int index) {
        const int64_t height = resolution_->itemData(index).toLongLong();
        // Height and width change in a single edit, so the draft does not pass through a state
        // with the new height and the old width.
        model_->editDraft([&](StreamPreset& p) {
            p.height = height;
            p.width = StreamFormRules::widthForHeight(height);
        });
    });

    frameRate_ = new QComboBox(s.box);
    for (const auto& [duration, timescale] : frameRates) {
        const FrameRate rate(duration, timescale);
        frameRate_->addItem(q(streamFrameRateText(rate)), frameRateKey(rate));
    }
    form->addRow("Frame rate", frameRate_);
    connect(frameRate_, &QComboBox::activated, this, [this](int index) {
        // The row is used as the index into the table, which holds because the loop above added
        // the items in the table's order and nothing is added or sorted later.
        const auto [duration, timescale] = frameRates[size_t(index)];
        model_->editDraft([&](StreamPreset& p) { p.frameRate = FrameRate(duration, timescale); });
    });

    auto* bitrateRow = new QWidget(s.box);
    QHBoxLayout* bitrateLayout = rowIn(bitrateRow, 8);
    // Half-megabit steps: 2…80 stands for 1…40 Mbps.
    bitrate_ = new QSlider(Qt::Horizontal, bitrateRow);
    // One arrow key moves by 0.5 Mbps and a page step by 1 Mbps. Position 12 stands for 6 Mbps.
    bitrate_->setRange(2, 80);
    bitrate_->setSingleStep(1);
    bitrate_->setPageStep(2);
    bitrateText_ = new QLabel(bitrateRow);
    bitrateText_->setFont(Fonts::callout());
    // Keeps the slider from changing its length while the figure gains or loses a digit.
    bitrateText_->setMinimumWidth(64);
    bitrateText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bitrateLayout->addWidget(bitrate_, 1);
    bitrateLayout->addWidget(bitrateText_);
    form->addRow("Video bitrate", bitrateRow);
    connect(bitrate_, &QSlider::valueChanged, this, [this](int halves) {
        // `valueChanged` also fires for setValue. Without this test, showing a draft of 6,200,000
        // bit/s would move the slider to 12 and write 6,000,000 back, so merely looking at a
        // preset would alter it.
        if (refreshing_) return;
        // 13 half steps give 6,500,000 bit/s.
        model_->editDraft([&](StreamPreset& p) { p.videoBitrate = int64_t(halves) * 500'000; });
    });

    audio_ = new QComboBox(s.box);
    for (int64_t bits : audioBitrates) audio_->addItem(QString("%1 kbps").arg(bits / 1000), qlonglong(bits));
    form->addRow("Audio bitrate", audio_);
    connect(audio_, &QComboBox::activated, this, [this](int index) {
        const int64_t bits = audio_->itemData(index).toLongLong();
        model_->editDraft([&](StreamPreset& p) { p.audioBitrate = bits; });
    });

    keyframe_ = new QComboBox(s.box);
    for (double seconds : keyframeIntervals) keyframe_->addItem(QString("%1 s").arg(int(seconds)), seconds);
    form->addRow("Keyframe interval", keyframe_);
    connect(keyframe_, &QComboBox::activated, this, [this](int index) {
        const double seconds = keyframe_->itemData(index).toDouble();
        model_->editDraft([&](StreamPreset& p) { p.keyframeIntervalSeconds = seconds; });
    });

    hardware_ = new QCheckBox("Hardware encoding (the video encoder)", s.box);
    form->addRow(hardware_);
    // `clicked` and not `toggled`: the latter would fire for refreshForm's setChecked too.
    connect(hardware_, &QCheckBox::clicked, this, [this](bool on) {
        model_->editDraft([&](StreamPreset& p) { p.hardwareEncoding = on; });
    });
    form->addRow(caption("YouTube recommends 1080p60 at 6–9 Mbps, 4K60 at 20–51 Mbps, keyframes every 2 s.", s.box));

    videoSaveRow_ = new QWidget(s.box);
    QHBoxLayout* saveLayout = rowIn(videoSaveRow_, 8);
    auto* unsaved = new QLabel("Unsaved changes", videoSaveRow_);
    paintRoleText(unsaved, std::nullopt, secondaryOf(this));
    videoSave_ = new QPushButton("Save Changes", videoSaveRow_);
    setBorderedProminent(videoSave_, true, {}, {}, 12);
    saveLayout->addWidget(unsaved);
    saveLayout->addStretch(1);
    saveLayout->addWidget(videoSave_);
    form->addRow(videoSaveRow_);
    connect(videoSave_, &QPushButton::clicked, this, [this] { model_->save(); });
    return s.box;
}

QWidget* StreamSetupForm::buildBehaviourSection() {
    Section s = section("Behaviour", this);
    QFormLayout* form = formIn(s.content, s.box);
    // The handlers capture this reference, which names the application's settings object and not a
    // local copy, so it stays valid after this function returns. The settings must outlive the
    // form. A value set here comes back through the connections of the constructor and
    // refreshBehaviour.
    AppSettings& settings = settings_;
    postShow_ = new QCheckBox("Play the post-show when the stream ends", s.box);
    stopRecording_ = new QCheckBox("Stop recording when the stream ends", s.box);
    askBeforeEnding_ = new QCheckBox("Ask before ending a stream", s.box);
    form->addRow(postShow_);
    form->addRow(stopRecording_);
    form->addRow(askBeforeEnding_);
    // Written at once: these are the application's settings, not the preset's.
    connect(postShow_, &QCheckBox::clicked, this, [&settings](bool on) { settings.autoStartPostShow.set(on); });
    connect(stopRecording_, &QCheckBox::clicked, this, [&settings](bool on) { settings.stopRecordingAfterStream.set(on); });
    connect(askBeforeEnding_, &QCheckBox::clicked, this, [&settings](bool on) { settings.confirmBeforeStopStream.set(on); });
    transition_ = new QComboBox(s.box);
    for (const TransitionStyle& style : goLiveTransitions) transition_->addItem(q(title(style)));
    form->addRow("Transition at Go Live", transition_);
    connect(transition_, &QComboBox::activated, this, [&settings](int index) {
        settings.goLiveTransition.set(goLiveTransitions[size_t(index)]);
    });
    return s.box;
}

QWidget* StreamSetupForm::buildConnectionSection() {
    Section s = section("Connection", this);
    auto* row = new QWidget(s.box);
    QHBoxLayout* layout = rowIn(row, 6);
    layout->addWidget(new QLabel("Last Test", row));
    layout->addStretch(1);
    lastTestProgress_ = new QProgressBar(row);
    // An empty range makes Qt show a moving busy bar, as a test reports no progress to measure.
    lastTestProgress_->setRange(0, 0);
    lastTestProgress_->setMaximumWidth(48);
    lastTestProgress_->setTextVisible(false);
    lastTestIcon_ = new QLabel(row);
    lastTestText_ = new QLabel(row);
    lastTestText_->setWordWrap(true);
    // A server's own words, as it sent them: never drawn as markup.
    lastTestText_->setTextFormat(Qt::PlainText);
    layout->addWidget(lastTestProgress_);
    layout->addWidget(lastTestIcon_);
    layout->addWidget(lastTestText_);
    s.content->addWidget(row);
    return s.box;
}

// ---- Refreshing.

void StreamSetupForm::refreshStatus() {
    // With a hidden pane the time is given as 0 and `active_` goes into derive as well, so the
    // header's word can leave the time out. The word and its colour come from the same derived
    // state as the rows and cannot disagree with them.
    const StreamStatus& status = streaming_.stream();
    // A hidden pane reads no clock: its word is plain "Live".
    const double elapsed = active_ ? clocks_.streamElapsedSeconds() : 0;
    const StreamStatusRowsState derived = StreamStatusRowsState::derive(status, elapsed, active_);
    statusRows_->show(derived);
    setText(headerWord_, q(derived.word));
    paintRoleText(headerWord_, derived.wordRole, secondaryOf(this));
}

void StreamSetupForm::refreshHealth() {
    const StreamStatus& status = streaming_.stream();
    // A visible pane takes the current health, a hidden one the copy inside the stream status.
    // setActive calls this again so that the source changes with the visibility.
    healthRows_->show(StreamHealthRowsState::derive(status.state, active_ ? streaming_.streamHealth() : status.health));
}

// The rows depend on the main stream's state as well as on the extra streams, which is why the
// stream's own signal calls this too.
void StreamSetupForm::refreshAlso() {
    const auto& extras = streaming_.extraStreams();
    alsoSection_->setVisible(!extras.empty());
    also_->show(AlsoStreamToRow::derive(extras, streaming_.stream().state));
}

void StreamSetupForm::refreshBehaviour() {
    const AppSettings& settings = settings_;
    // The widgets are compared and then set; setChecked emits no `clicked`, so showing a setting
    // does not store it again.
    if (postShow_->isChecked() != settings.autoStartPostShow()) postShow_->setChecked(settings.autoStartPostShow());
    if (stopRecording_->isChecked() != settings.stopRecordingAfterStream())
        stopRecording_->setChecked(settings.stopRecordingAfterStream());
    if (askBeforeEnding_->isChecked() != settings.confirmBeforeStopStream())
        askBeforeEnding_->setChecked(settings.confirmBeforeStopStream());
    // Stays -1 when the stored style is none of those offered, and the picker is then blank while
    // the setting keeps its value. A stored fade(0.5) gives 1.
    int index = -1;
    for (size_t i = 0; i < std::size(goLiveTransitions); ++i)
        if (goLiveTransitions[i] == settings.goLiveTransition()) index = int(i);
    if (transition_->currentIndex() != index) transition_->setCurrentIndex(index);
}

void StreamSetupForm::refreshLastTest() {
    const StreamFormRules::LastTest last =
        StreamFormRules::lastTest(streams_.isTestingStream(), streams_.streamTestResult(),
                                  streams_.streamTestSucceeded());
    using Kind = StreamFormRules::LastTest::Kind;
    lastTestProgress_->setVisible(last.kind == Kind::testing);
    setText(lastTestText_, q(last.text));
    // No test yet and a test under way are painted in the secondary ink; a result, good or bad,
    // gets the primary one.
    paintRoleText(lastTestText_, std::nullopt,
                  last.kind == Kind::testing || last.kind == Kind::none ? secondaryOf(this) : Theme::primary(colorSchemeOf(this)));
    std::string symbol;
    std::optional<Theme::Role> role;
    // Symbol and role are set together. The pixmap code dereferences the role whenever the symbol
    // is not empty, so a new case must set both.
    if (last.kind == Kind::succeeded) symbol = "checkmark.circle.fill", role = Theme::Role::program;
    if (last.kind == Kind::failed) symbol = "xmark.circle.fill", role = Theme::Role::destructive;
    if (symbol != lastTestSymbol_) {
        lastTestSymbol_ = symbol;
        if (symbol.empty()) lastTestIcon_->clear();
        else lastTestIcon_->setPixmap(SymbolIcon::pixmap(symbol, 14, Theme::inkColor(*role, colorSchemeOf(this))));
    }
    lastTestIcon_->setVisible(!symbol.empty());
}

// Writes the model's whole state into the widgets: presets, delete button, draft sections and
// bottom bar. It may be called at any time on the main thread and changes just what differs, so
// the cursor, the selection and an open list are left alone where nothing changed.
void StreamSetupForm::refreshForm() {
    if (refreshing_) return;
    // Does two jobs: a call that comes in while this one runs returns at once, and the bitrate
    // handler ignores the slider's own signal. It is cleared on the last line, so a return placed
    // in between would leave the form frozen and the slider without effect.
    refreshing_ = true;
    const StreamFormModel& m = *model_;
    const std::optional<StreamPreset>& draft = m.draft();
    const StreamStatus& status = streaming_.stream();

    // Presets and their buttons.
    const auto& presets = streaming_.streamPresets();
    // The list is rebuilt when the count, an id, a name or the order differs; swapping two presets
    // counts as a change. Otherwise the items stay, which matters because this runs on each edit
    // of the draft.
    bool samePresets = presetPicker_->count() == int(presets.size());
    for (size_t i = 0; samePresets && i < presets.size(); ++i)
        samePresets = presetPicker_->itemData(int(i)).toString() == q(presets[i].id.toString()) &&
                      presetPicker_->itemText(int(i)) == q(presets[i].name);
    if (!samePresets) {
        presetPicker_->clear();
        for (const StreamPreset& preset : presets) presetPicker_->addItem(q(preset.name), q(preset.id.toString()));
    }
    // The picker follows the stored selection and not the draft, so an unsaved new name appears in
    // the name field but not in the list. With no preset selected the picker is blank.
    const std::optional<StreamPreset> selected = streaming_.selectedPreset(settings_);
    selectData(presetPicker_, selected ? QVariant(q(selected->id.toString())) : QVariant());
    delete_->setEnabled(m.deleteEnabled());
    setTip(delete_, q(m.deleteTooltip()));
    {
        // The destructive ink while it can be pressed, the normal disabled look otherwise. The
        // window's palette is the one it starts from, not the application's: the two differ
        // when the window shows its own appearance. On the dark face the red reads at under 3:1,
        // so in the dark appearance the button's face is a shade darker than the field colour.
        QPalette palette = this->palette();
        if (m.deleteEnabled()) {
            const ColorScheme scheme = colorSchemeOf(this);
            palette.setColor(QPalette::ButtonText, Theme::inkColor(Theme::Role::destructive, scheme));
            if (scheme == ColorScheme::dark) palette.setColor(QPalette::Button, palette.color(QPalette::Base).darker(250));
        }
        // The palette was begun anew from the window's, so when deletion becomes unavailable the
        // red ink and the dark face are dropped here. An equal palette is not set again, which
        // saves a repaint.
        if (delete_->palette() != palette) delete_->setPalette(palette);
    }

    // Without a draft the three parts are hidden and their fields are not touched; the presets
    // above and the test button below are still refreshed.
    draftRows_->setVisible(draft.has_value());
    keySection_->setVisible(draft.has_value());
    videoSection_->setVisible(draft.has_value());
    if (draft) {
        const StreamPreset& p = *draft;
        const bool srt = p.destination == StreamDestinationKind::srt;
        const bool youtube = p.destination == StreamDestinationKind::youtube;
        // Having a port at all is what makes an SRT preset a listener, even if the port is 0. A
        // port left in a preset of another service does not count.
        const bool listens = srt && p.srtListenPort.has_value();
        const bool valid = p.isValidURL();
        setText(name_, q(p.name));
        selectData(service_, int(p.destination));

        // Server rows by destination.
        serverDisclosure_->setVisible(youtube);
        // A YouTube preset with a usable address shows its server row once the operator opens it;
        // an unusable address opens the group by itself.
        const bool serverOpen = m.serverExpanded() || !valid;
        serverDisclosure_->setChecked(serverOpen);
        // An unusable address is never hidden: the group cannot close until it is valid.
        serverDisclosure_->setEnabled(valid);
        serverDisclosure_->setArrowType(serverOpen ? Qt::DownArrow : Qt::RightArrow);
        // An SRT caller shows the receiver's address and a listener has none to show. YouTube
        // shows the row while its group is open, and the remaining services show it throughout.
        serverBox_->setVisible(srt ? !listens : (!youtube || serverOpen));
        setText(serverTitle_, srt ? "Receiver" : "Server URL");
        server_->setPlaceholderText(srt ? "srt://host:port" : "rtmps://…");
        setTip(server_, srt ? "Receiver. The SRT listener this computer calls: srt://host:port. A pasted URL's stream ID "
                              "and latency move to their own fields."
                            : "Server URL. The RTMP ingest address; the stream key goes in its own field.");
        setText(server_, q(p.serverURL));
        serverProblemRow_->setVisible(!valid);
        setText(serverProblem_, q(StreamFormRules::urlProblem(p)));
        paintRoleText(serverProblem_, Theme::Role::destructive, {});
        showSymbol(serverProblemIcon_, "exclamationmark.triangle.fill",
                   Theme::inkColor(Theme::Role::destructive, colorSchemeOf(this)), serverProblem_);

        srtConnection_->setVisible(srt);
        if (srt) {
            // The button group is exclusive, so checking one button clears the other; Qt would not
            // let the checked one be cleared directly.
            QAbstractButton* choice = listens ? static_cast<QAbstractButton*>(listener_) : caller_;
            if (!choice->isChecked()) choice->setChecked(true);
        }
        listenerRows_->setVisible(listens);
        if (listens) {
            const int64_t port = *p.srtListenPort;
            // Port 0 is shown as an empty field, so the placeholder appears instead of a zero;
            // 9000 is shown as typed.
            setText(port_, port == 0 ? QString() : QString::number(port));
            // The rules get the text of the call line as a function and the SRT inputs for the
            // conflict check. Their answer is one text with a kind, and the kind selects the ink
            // below: caution for a conflict, destructive for an invalid port, secondary for the
            // plain call line.
            const StreamFormRules::PortStatus portStatus = StreamFormRules::listenPortStatus(
                p, settings_.srtInputs(),
                [](int port) { return SRTListenerHandshake::callLine("Receivers", port); });
            setText(portStatus_, q(portStatus.text));
            using PortKind = StreamFormRules::PortStatus::Kind;
            const std::optional<Theme::Role> portRole = portStatus.kind == PortKind::conflict ? std::optional(Theme::Role::caution)
                                                        : portStatus.kind == PortKind::invalid ? std::optional(Theme::Role::destructive)
                                                                                               : std::nullopt;
            paintRoleText(portStatus_, portRole, secondaryOf(this));
            // The call line is plain text; a conflict or a bad port carries the warning symbol.
            portStatusIcon_->setVisible(portRole.has_value());
            if (portRole)
                showSymbol(portStatusIcon_, "exclamationmark.triangle.fill", Theme::inkColor(*portRole, colorSchemeOf(this)),
                           portStatus_);
        }
        srtOptions_->setVisible(srt);
        setText(streamID_, q(p.srtStreamID));
        selectData(latency_, qlonglong(p.srtLatencyMs));
        selectData(encryption_, int(p.srtKeyLength));
        setText(eventName_, q(p.eventName));

        const bool dirty = m.isDirty();
        unsaved_->setVisible(dirty);
        save_->setEnabled(m.saveEnabled());
        setTip(save_, q(m.saveTooltip()));
        videoSaveRow_->setVisible(dirty);
        videoSave_->setEnabled(m.saveEnabled());
        setTip(videoSave_, q(m.saveTooltip()));

        // Key section.
        const QString noun = srt ? "Passphrase" : "Stream Key";
        setText(keyHeader_, noun);
        setText(keyTitle_, srt ? "Passphrase" : "Stream key");
        key_->setAccessibleName(srt ? "Passphrase" : "Stream key");
        key_->setPlaceholderText(srt ? "Optional" : "");
        // The echo mode is set when it differs, before the text is compared, so a hidden key is
        // back behind dots before new text enters the field.
        const QLineEdit::EchoMode echo = m.showKey() ? QLineEdit::Normal : QLineEdit::Password;
        if (key_->echoMode() != echo) key_->setEchoMode(echo);
        setText(key_, q(m.keyField()));
        const QString revealText = QString(m.showKey() ? "Hide " : "Show ") + noun;
        reveal_->setText(revealText);
        reveal_->setToolTip(revealText);
        reveal_->setAccessibleName(revealText);
        if (revealShowsKey_ != m.showKey()) {
            revealShowsKey_ = m.showKey();
            reveal_->setIcon(SymbolIcon::pixmap(m.showKey() ? "eye.slash" : "eye", 16, secondaryOf(this)));
        }
        QString keyText;
        const char* keySymbol = "lock.open";
        QColor keyInk = secondaryOf(this);
        // The order decides: a failed read wins over `hasKey`, and "not saved" is what remains.
        // Each branch sets the text, the ink of its symbol and the ink of the label, since the
        // label keeps the colour of the last refresh.
        if (m.keyReadFailure()) {
            // The stream's own read may have failed too: "Not saved" would be a guess.
            keyText = "Could not be read";
            keySymbol = "exclamationmark.triangle.fill";
            keyInk = Theme::inkColor(Theme::Role::caution, colorSchemeOf(this));
            paintRoleText(keyStatus_, Theme::Role::caution, {});
        } else if (status.hasKey) {
            keyText = "Saved in the secret store";
            keySymbol = "lock.fill";
            keyInk = Theme::inkColor(Theme::Role::program, colorSchemeOf(this));
            paintRoleText(keyStatus_, Theme::Role::program, {});
        } else {
            // For SRT a missing passphrase is a valid choice, so the row tells what it means for
            // the stream; for the other services a missing key reads as not saved.
            keyText = srt ? "None: sent unencrypted" : "Not saved";
            paintRoleText(keyStatus_, std::nullopt, secondaryOf(this));
        }
        setText(keyStatus_, keyText);
        keyStatus_->setAccessibleName(keyText);
        showSymbol(keyIcon_, keySymbol, keyInk, keyStatus_);
        // Judges what is in the field now and not what is stored, so the warning follows the
        // typing and applies to SRT alone.
        lengthWarningRow_->setVisible(srt && StreamFormRules::passphraseLengthWarns(q(m.keyField())));
        showSymbol(lengthWarningIcon_, "exclamationmark.triangle.fill",
                   Theme::inkColor(Theme::Role::destructive, colorSchemeOf(this)), lengthWarning_);
        setText(keyReadFailure_, q(m.keyReadFailureText()));
        keyReadFailure_->setVisible(m.keyReadFailure().has_value());
        liveCaption_->setVisible(status.state.isActive());
        setText(storageCaption_, srt ? "The receiver must use the same passphrase. It is kept in the secret store, "
                                       "never in preset files or logs."
                                     : "Keys are kept in the secret store, never in preset files or logs.");
        youTubeFooter_->setVisible(youtube);

        // Video section.
        selectData(resolution_, qlonglong(p.height));
        selectData(frameRate_, frameRateKey(p.frameRate));
        // Rounds to the nearest half megabit and keeps to the slider's range: 6,200,000 gives 12,
        // 6,250,000 gives 13, 0 gives 2 and 100,000,000 gives 80.
        const int halves = int(std::clamp<int64_t>((p.videoBitrate + 250'000) / 500'000, 2, 80));
        if (bitrate_->value() != halves) bitrate_->setValue(halves);
        // Taken from the draft and not from the slider, so a bitrate between two steps or beyond
        // the range is still shown with its real figure.
        const std::string mbps = StreamFormRules::mbpsText(double(p.videoBitrate) / 1'000'000);
        setText(bitrateText_, q(mbps));
        // The slider's own value counts half megabits, which would mislead a screen reader. `{:g}`
        // drops trailing zeros: 6,500,000 is read as "6.5 megabits per second" and 6,000,000 as
        // "6".
        bitrate_->setAccessibleDescription(
            q(fmt::format("{:g} megabits per second", double(p.videoBitrate) / 1'000'000)));
        selectData(audio_, qlonglong(p.audioBitrate));
        selectData(keyframe_, p.keyframeIntervalSeconds);
        if (hardware_->isChecked() != p.hardwareEncoding) hardware_->setChecked(p.hardwareEncoding);
    }

    // The bottom bar.
    test_->setText(q(m.testTitle()));
    test_->setEnabled(m.testEnabled());
    setTip(test_, q(m.testTooltip()));
    refreshing_ = false;
}

// ---- Actions and events.

void StreamSetupForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The inks are computed from the colour scheme and stored in the widgets, so they have to be
    // painted again when the appearance changes. The null tests cover palette events that arrive
    // before the model and the delete button exist.
    if (event->type() == QEvent::PaletteChange && model_ && delete_) refreshForm();
}

// Deleting takes two steps in the model: requestDelete names the preset, then the answer to the
// dialog leads to confirmDelete or cancelDelete. If the model names none, no dialog appears.
void StreamSetupForm::askToDelete() {
    model_->requestDelete();
    const std::optional<StreamPreset>& target = model_->presetToDelete();
    if (!target) return;
    // A question still open is replaced, so at most one is current. deleteLater leaves the old
    // dialog alive until control is back in the event loop, in case it is still handling an event.
    if (deleteDialog_) deleteDialog_->deleteLater();
    deleteDialog_ = new QMessageBox(this);
    deleteDialog_->setIcon(QMessageBox::Warning);
    deleteDialog_->setText(q("Delete “" + target->name + "”?"));
    deleteDialog_->setInformativeText(q(model_->deleteMessage()));
    QPushButton* confirm = deleteDialog_->addButton("Delete", QMessageBox::DestructiveRole);
    deleteDialog_->addButton(QMessageBox::Cancel);
    QMessageBox* dialog = deleteDialog_;
    // Any way of closing other than the Delete button, Escape included, counts as a cancel, so the
    // model is not left with a pending request. The dialog is captured by itself because the
    // member may point to a newer one by then.
    connect(dialog, &QMessageBox::finished, this, [this, dialog, confirm] {
        if (dialog->clickedButton() == confirm) model_->confirmDelete();
        else model_->cancelDelete();
        // Clears the member if it still points to this dialog; a later one that has taken its
        // place is kept.
        if (deleteDialog_ == dialog) deleteDialog_ = nullptr;
        dialog->deleteLater();
    });
    // Returns at once and blocks just this window; the answer arrives in the handler above. Code
    // added after this line would run before the operator has decided.
    deleteDialog_->open();
}

void StreamSetupForm::showDestination() {
    QScrollBar* bar = scroll_->verticalScrollBar();
    // The section's y is measured in the scrolled content, the same scale as the bar's value. It
    // is limited to what the bar can reach: with the section at 900 and a maximum of 700 the pane
    // scrolls to 700.
    const int target = std::min(destinationSection_->y(), bar->maximum());
    // With reduced motion the pane jumps straight to the place; otherwise it glides there in a
    // quarter of a second.
    if (AccessibilitySettings::current().reduceMotion()) {
        bar->setValue(target);
        return;
    }
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(bar->value());
    animation->setEndValue(target);
    // The animation deletes itself when it ends, so repeated calls do not pile up children of the
    // form.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// `active_` is set before the two refreshes because both read it to choose their source. They run
// when the pane is hidden too, which takes the running time out of the header's word.
void StreamSetupForm::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    model_->setActive(active);
    refreshStatus();
    refreshHealth();
}

bool StreamSetupForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == key_ && event->type() == QEvent::FocusOut) {
        // The timer is stopped first, so the same key is not committed a second time when the
        // pause runs out. The event is then passed on, as the field needs it to end its own
        // editing.
        keyPause_->stop();
        model_->commitKey(false);
    }
    return QWidget::eventFilter(watched, event);
}

// Does now what the timer would do at the end of the pause and tells whether there was one to
// bring forward. Without a running pause nothing is committed and the result is false.
bool StreamSetupForm::firePendingKeyPause() {
    if (!keyPause_->isActive()) return false;
    keyPause_->stop();
    model_->commitKey(false);
    return true;
}

}  // namespace velmorant
