/*
 * Edits the settings of one SRT input, new or stored, in an SRTInputForm and saves them in one go.
 * Handlers for the fields write into form_ and call edited, which forgets the last store failure
 * and lets refresh redraw the rows, the problem text and the confirm button. The form holds the
 * truth, and refresh writes to a text field just where the form differs from it. save checks the
 * form again, hands the setting to OperatorActions and reads the alerts to learn whether the
 * passphrase was refused; the sheet closes if it was not.
 */
#include "ui/inputsetup/SRTInputSheet.h"

#include <algorithm>
#include <set>

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AlertsModel.h"
#include "app/SRTInputActions.h"
#include "app/StreamActions.h"
#include "app/SwitcherQueries.h"
#include "control/OperatorActions.h"
#include "ingest/srt/SRTListenerHandshake.h"
#include "settings/AppSettings.h"
#include "streaming/SRTOptions.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

QLabel* caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Fonts::caption());
    label->setWordWrap(true);
    useSecondaryText(label);
    return label;
}

}  // namespace

SRTInputSheet::SRTInputSheet(OperatorActions& actions, SwitcherQueries& queries, const AppSettings& settings,
                             const AlertsModel& alerts, SRTInputSheetRequest request, QWidget* parent)
    : Sheet(parent), actions_(actions), settings_(settings), alerts_(alerts), request_(std::move(request)) {
    setObjectName("SRTInputSheet");
    setFixedWidth(520);

    // The start values, filled in once.
    std::string passphrase;
    if (request_.setting) {
        // No value here means the stored passphrase could not be read. That is remembered apart
        // from the text, because the field starts out empty in that case and save has to tell this
        // from a passphrase the operator removed.
        const std::optional<std::string> stored = queries.srtPassphrase(*request_.setting);
        passphraseUnreadable_ = !stored;
        passphrase = stored.value_or("");
    }
    // The form is loaded before the widgets are made, since they take their first texts from it.
    form_ = SRTInputForm::load(request_.setting, settings_.srtInputs(), queries.nextFreeSRTPort(), passphrase);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    title_ = new QLabel(request_.setting ? "Edit SRT Input" : "SRT Input", this);
    title_->setFont(Fonts::text(15, QFont::DemiBold));
    column->addWidget(title_);

    auto* group = new SettingsGroup(QString(), this);
    // The group is kept because rows are shown and hidden through it later, by the widget that was
    // added for the row.
    rows_ = group;

    name_ = new QLineEdit(q(form_.name), group);
    name_->setPlaceholderText("Remote camera");
    name_->setAccessibleName("Name");
    group->addRow("Name", name_);

    auto* ways = new QWidget(group);
    auto* waysColumn = new QVBoxLayout(ways);
    waysColumn->setContentsMargins(0, 0, 0, 0);
    listen_ = new QRadioButton("Wait for the sender to call (listener)", ways);
    call_ = new QRadioButton("Call the sender (caller)", ways);
    way_ = new QButtonGroup(this);
    way_->addButton(listen_);
    way_->addButton(call_);
    (form_.way == SRTInputForm::Way::call ? call_ : listen_)->setChecked(true);
    waysColumn->addWidget(listen_);
    waysColumn->addWidget(call_);
    group->addRow("Connection", ways);

    portRow_ = new QWidget(group);
    auto* portColumn = new QVBoxLayout(portRow_);
    portColumn->setContentsMargins(0, 0, 0, 0);
    port_ = new QLineEdit(q(form_.port), portRow_);
    port_->setPlaceholderText("9000");
    port_->setAccessibleName("Port");
    port_->setToolTip("Port. The UDP port this computer listens on. The sender calls srt://<this computer>:<port>.");
    callLine_ = caption(QString(), portRow_);
    // The line can be selected with the mouse, so that it can be copied for the sender.
    callLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    portColumn->addWidget(port_);
    portColumn->addWidget(callLine_);
    group->addRow("Port", portRow_);

    // The field is its own row widget here. The port needs a container instead, because its row
    // also holds the call line.
    addressRow_ = address_ = new QLineEdit(q(form_.address), group);
    address_->setPlaceholderText("srt://host:port");
    address_->setAccessibleName("Sender");
    address_->setToolTip("Sender. The SRT listener this computer calls: srt://host:port. A pasted URL's stream ID and "
                         "latency move to their own fields.");
    group->addRow("Sender", address_);

    latency_ = new QComboBox(group);
    latency_->setAccessibleName("Latency");
    // The number is stored as item data, so the handler reads milliseconds and does not have to
    // parse the label.
    for (int64_t ms : offeredSRTLatenciesMs) latency_->addItem(QString::number(ms) + " ms", qlonglong(ms));
    latency_->setToolTip("Latency. How long lost packets have to come again. About four times the round trip to the "
                         "sender; the larger of the two ends' settings is used.");
    group->addRow("Latency", latency_);

    streamID_ = new QLineEdit(q(form_.streamID), group);
    streamID_->setPlaceholderText("Optional");
    streamID_->setAccessibleName("Stream ID");
    group->addRow("Stream ID", streamID_);

    auto* secretRow = new QWidget(group);
    auto* secretLine = new QHBoxLayout(secretRow);
    secretLine->setContentsMargins(0, 0, 0, 0);
    secretLine->setSpacing(8);
    passphrase_ = new QLineEdit(q(form_.passphrase), secretRow);
    passphrase_->setPlaceholderText("Optional");
    passphrase_->setAccessibleName("Passphrase");
    passphrase_->setEchoMode(QLineEdit::Password);
    showPassphrase_ = new QToolButton(secretRow);
    showPassphrase_->setAutoRaise(true);
    showPassphrase_->setFocusPolicy(Qt::NoFocus);
    secretLine->addWidget(passphrase_, 1);
    secretLine->addWidget(showPassphrase_);
    group->addRow("Passphrase", secretRow);

    unreadable_ = caption(q(unreadableSavedSecretText("passphrase")), group);
    group->addRow(unreadable_);
    rows_->setRowVisible(unreadable_, passphraseUnreadable_);

    problemRow_ = new QWidget(group);
    auto* problemLine = new QHBoxLayout(problemRow_);
    problemLine->setContentsMargins(0, 0, 0, 0);
    problemLine->setSpacing(4);
    auto* problemIcon = new QLabel(problemRow_);
    const QColor destructive = RoleInk{Theme::Role::destructive}.resolve(this);
    problemIcon->setPixmap(SymbolIcon::pixmap("exclamationmark.triangle.fill", 12, destructive));
    problemText_ = new QLabel(problemRow_);
    problemText_->setObjectName("problem");
    problemText_->setFont(Fonts::caption());
    problemText_->setWordWrap(true);
    RoleInk{Theme::Role::destructive}.apply(problemText_);
    problemLine->addWidget(problemIcon, 0, Qt::AlignTop);
    problemLine->addWidget(problemText_, 1);
    group->addRow(problemRow_);

    group->addRow(caption("The sender must use the same passphrase (none: unencrypted). It is kept in the secret store.",
                          group));
    column->addWidget(group);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setAutoDefault(false);
    confirm_ = new QPushButton(request_.setting ? "Save" : request_.addToSwitcher ? "Add Input" : "Add", this);
    // Return saves from the text fields, while Cancel gives up auto-default so that it does not
    // take the key over.
    confirm_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(confirm_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QPushButton::clicked, this, &SRTInputSheet::save);
    // textChanged is also sent for setText. The fields were filled before these connections were
    // made, so the start values do not count as edits.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
        form_.name = text.toStdString();
        edited();
    });
    connect(way_, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* button, bool on) {
        // Going from one way to the other sends two signals, one for the button going off and one
        // for the button going on. Acting on the second alone gives one redraw per switch, with
        // the new way already known.
        if (!on) return;
        form_.way = button == call_ ? SRTInputForm::Way::call : SRTInputForm::Way::listen;
        edited();
    });
    connect(port_, &QLineEdit::textChanged, this, [this](const QString& text) {
        form_.port = text.toStdString();
        edited();
    });
    connect(address_, &QLineEdit::textChanged, this, &SRTInputSheet::addressEdited);
    // activated follows a choice by the user alone, so the setCurrentIndex in refresh cannot
    // overwrite a stored latency that is not offered.
    connect(latency_, &QComboBox::activated, this, [this](int index) {
        form_.latencyMs = latency_->itemData(index).toLongLong();
        edited();
    });
    connect(streamID_, &QLineEdit::textChanged, this, [this](const QString& text) {
        form_.streamID = text.toStdString();
        edited();
    });
    connect(passphrase_, &QLineEdit::textChanged, this, [this](const QString& text) {
        form_.passphrase = text.toStdString();
        // This stays set even if the typed text is deleted again, so an emptied field counts as a
        // decision by the operator.
        passphraseEdited_ = true;
        edited();
    });
    // Showing or hiding the passphrase changes no value, so it goes to refresh and not to edited,
    // and a store failure on display stays.
    connect(showPassphrase_, &QToolButton::clicked, this, [this] {
        showsPassphrase_ = !showsPassphrase_;
        refresh();
    });
    refresh();
}

// When takeOptions reports that it took something out of the address, the shortened address is
// written back with signals blocked, or this method would be entered again. Otherwise the field is
// not touched, which leaves the cursor where the operator is typing. What was taken reaches the
// other fields through refresh.
void SRTInputSheet::addressEdited(const QString& text) {
    form_.address = text.toStdString();
    if (form_.takeOptions(form_.address)) {
        const QSignalBlocker quiet(address_);
        address_->setText(q(form_.address));
    }
    edited();
}

// A store failure belongs to the values that were last saved, so the first edit after it removes
// the message.
void SRTInputSheet::edited() {
    storeFailure_.reset();
    refresh();
}

// A problem of the form comes before a store failure, as it has to be solved before saving is
// possible again. The id of the edited input goes along so that the form can tell its stored entry
// from the other inputs.
std::optional<std::string> SRTInputSheet::problem() const {
    const std::optional<std::string> failing = form_.problem(
        settings_.srtInputs(), request_.setting ? std::optional(request_.setting->id) : std::nullopt);
    return failing ? failing : storeFailure_;
}

// Brings the widgets in line with form_. The port row belongs to the listener and the sender row
// to the caller; the hidden row keeps its text, so switching back and forth loses nothing.
void SRTInputSheet::refresh() {
    const bool listens = form_.way == SRTInputForm::Way::listen;
    rows_->setRowVisible(portRow_, listens);
    rows_->setRowVisible(addressRow_, !listens);

    // The interfaces are read again only when the port changes, not on every edit.
    const std::optional<int64_t> port = listens ? SRTInputForm::portNumber(form_.port) : std::nullopt;
    // Calling the sender counts as having no port. Going from listener to caller therefore clears
    // the line, and coming back builds it again even when the port text is the same.
    if (port != callLinePort_) {
        callLinePort_ = port;
        callLine_->setText(port ? q(SRTListenerHandshake::callLine("Senders", int(*port))) : QString());
    }
    callLine_->setVisible(port.has_value());

    const auto choice = std::find(offeredSRTLatenciesMs.begin(), offeredSRTLatenciesMs.end(), form_.latencyMs);
    // A stored latency that is no choice shows none and stays until one is picked.
    latency_->setCurrentIndex(choice == offeredSRTLatenciesMs.end() ? -1 : int(choice - offeredSRTLatenciesMs.begin()));
    // Writing the text moves the cursor to the end, so it is done just on a difference. Typing
    // "cam" has already put "cam" into the form and nothing is written; a stream ID taken out of a
    // pasted address differs and is filled in.
    if (streamID_->text().toStdString() != form_.streamID) {
        const QSignalBlocker quiet(streamID_);
        streamID_->setText(q(form_.streamID));
    }
    streamID_->setToolTip(listens ? "Stream ID. When set, only a sender with this stream ID is accepted."
                                  : "Stream ID. Sent to the sender, which may route or check by it.");

    passphrase_->setEchoMode(showsPassphrase_ ? QLineEdit::Normal : QLineEdit::Password);
    const char* flip = showsPassphrase_ ? "Hide Passphrase" : "Show Passphrase";
    showPassphrase_->setIcon(QIcon(SymbolIcon::pixmap(showsPassphrase_ ? "eye.slash" : "eye", 14,
                                                      palette().color(QPalette::ButtonText))));
    showPassphrase_->setToolTip(flip);
    showPassphrase_->setAccessibleName(flip);

    // The text shown may be a store failure, while the confirm button below looks at the form
    // alone.
    const std::optional<std::string> shown = problem();
    problemText_->setText(q(shown.value_or("")));
    problemRow_->setVisible(shown.has_value());
    // A refused store is no problem of the fields: saving again may succeed.
    confirm_->setEnabled(!form_.problem(settings_.srtInputs(),
                                        request_.setting ? std::optional(request_.setting->id) : std::nullopt));
}

// The form is checked again because the sheet does not listen for changes of the stored inputs:
// one added since the last redraw may now conflict, and nothing is saved then.
void SRTInputSheet::save() {
    const std::optional<Uuid> editing = request_.setting ? std::optional(request_.setting->id) : std::nullopt;
    if (form_.problem(settings_.srtInputs(), editing)) return;
    const SRTInputSetting setting = form_.setting(request_.setting);
    // A stored passphrase that could not be read is kept unless the operator typed a new one.
    std::optional<std::string> passphrase = form_.passphrase;
    // No value and an empty value mean different things here. If the stored passphrase was
    // unreadable and the field was left alone, the empty text becomes no value; if something was
    // typed and deleted again, the empty text is passed on as it is.
    if (passphraseUnreadable_ && !passphraseEdited_) passphrase.reset();
    // The model saves nothing when the secret store refuses the passphrase, and says why in a
    // new alert; the sheet then stays with what was typed and shows that reason.
    storeFailure_.reset();
    // The ids of the alerts already present are noted first, so an older failure with the same
    // title is not taken for a new one. With alerts A and B before the call and A, B and C after
    // it, just C is looked at.
    std::set<Uuid> before;
    for (const OperatorAlert& alert : alerts_.alerts()) before.insert(alert.id);
    // The call's outcome is read from the alerts straight afterwards, so this depends on a refusal
    // raising its alert before the call returns.
    actions_.saveSRTInput(setting, passphrase, request_.addToSwitcher);
    for (const OperatorAlert& alert : alerts_.alerts())
        if (!before.contains(alert.id) && alert.title == couldNotSaveThePassphrase) storeFailure_ = alert.detail;
    // The sheet stays open with form_ untouched, and refresh leaves the confirm button enabled if
    // the fields are in order, so the operator can try again.
    if (storeFailure_) {
        refresh();
        return;
    }
    accept();
}

}  // namespace velmorant
