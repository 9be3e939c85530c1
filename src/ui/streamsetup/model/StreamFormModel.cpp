/*
 * Holds an editable copy of the selected preset beside the typed secret, and routes each operation
 * through the stored presets, the operator actions and a change signal. Loading replaces the
 * draft, empties the key fields and starts an asynchronous read whose answer is dropped if it has
 * been overtaken. Edits touch the draft alone until save() hands it over, whereas the secret goes
 * out through commitKey(). Operations that leave or replace the draft commit the key first,
 * because the commit needs the draft it was typed for and a load clears the field.
 */
#include "ui/streamsetup/model/StreamFormModel.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include "app/StreamActions.h"
#include "app/StreamingState.h"
#include "app/StreamsModel.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/streamsetup/model/StreamFormRules.h"

namespace velmorant {

StreamFormModel::SecretFetch StreamFormModel::backgroundFetch() {
    return [](std::shared_ptr<CredentialStore> store, std::string account,
              std::function<void(SecretLookup)> done) {
        // The task owns a share of the store, so the store outlives the blocking read even if its
        // other holders let go. The lambda is mutable because done is moved out of it again.
        QThreadPool::globalInstance()->start([store = std::move(store), account = std::move(account),
                                              done = std::move(done)]() mutable {
            SecretLookup lookup = store->secret(account);
            // Queued to the application object, so done runs in that object's thread from its
            // event loop and not on the pool thread; the model's fields therefore need no lock.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [done = std::move(done), lookup = std::move(lookup)] { done(lookup); },
                Qt::QueuedConnection);
        });
    };
}

StreamFormModel::StreamFormModel(OperatorActions& actions, AppSettings& settings, StreamingState& streaming,
                                 const StreamsModel& streams, CredentialStoreSource credentials, QObject* parent)
    : QObject(parent),
      actions_(actions),
      settings_(settings),
      streaming_(streaming),
      streams_(streams),
      credentials_(std::move(credentials)),
      fetch_(backgroundFetch()) {
    selectionConnection_ = settings_.selectedStreamPresetID.connect([this](const auto&) { load(); });
    // A form opened before any preset was loaded takes the first that arrives.
    presetsConnection_ = streaming_.streamPresets.connect([this](const auto&) {
        // With a draft present, a change of the preset list leaves it alone, so unsaved edits are
        // not overwritten.
        if (!draft_ && streaming_.selectedPreset(settings_)) load();
    });
}

StreamFormModel::~StreamFormModel() { *alive_ = false; }

void StreamFormModel::changed() {
    changeListeners_.emit();
}

// Compares with the stored preset as it is now, not as it was at load, so a preset changed
// elsewhere also makes the draft count as edited.
bool StreamFormModel::isDirty() const { return StreamFormRules::isDirty(draft_, streaming_.selectedPreset(settings_)); }

bool StreamFormModel::deleteBlockedByStream() const {
    return StreamFormRules::deleteBlockedByStream(streaming_.stream().state, draft_, streaming_.selectedPreset(settings_));
}

std::string StreamFormModel::deleteMessage() const {
    return StreamFormRules::deleteMessage(presetToDelete_, streaming_.streamPresets());
}

bool StreamFormModel::isSRT() const { return draft_ && draft_->destination == StreamDestinationKind::srt; }

void StreamFormModel::load() {
    draft_ = streaming_.selectedPreset(settings_);
    serverExpanded_ = false;
    fetchSecret();
    changed();
}

std::string StreamFormModel::keyReadFailureText() const {
    if (!keyReadFailure_) return {};
    return unreadableSavedSecretText(isSRT() ? "passphrase" : "stream key", *keyReadFailure_);
}

void StreamFormModel::fetchSecret() {
    keyField_.clear();
    savedKey_.clear();
    keyReadFailure_.reset();
    // Counted up before the early returns below, so even a load that fetches nothing makes an
    // earlier answer still on its way stale.
    const int64_t generation = ++keyLoadGeneration_;
    if (!draft_) return;
    std::shared_ptr<CredentialStore> store = credentials_ ? credentials_() : nullptr;
    if (!store) return;
    // The answer can arrive after the model is gone. alive_ is released with the model, so the
    // weak pointer has expired by then; that test must stay ahead of any use of a member.
    std::weak_ptr<bool> alive = alive_;
    fetch_(std::move(store), draft_->credentialID, [this, alive, generation](const SecretLookup& lookup) {
        if (alive.expired()) return;
        // A later load, or typing since, wins over this answer.
        if (keyLoadGeneration_ != generation || keyField_ != savedKey_) return;
        // A store that cannot be read leaves the field empty and says why; the stored key stays
        // as it is until the operator commits a changed field.
        keyField_ = lookup.secret();
        savedKey_ = keyField_;
        if (lookup.isFailure()) keyReadFailure_ = lookup.failureReason();
        changed();
    });
}

void StreamFormModel::commitKey(bool force) {
    // After a failed read both texts are empty and therefore equal, so an untouched field does not
    // replace the unread secret with a blank one. Clearing a key that was loaded does differ, and
    // hands over an empty string.
    if (!draft_ || keyField_ == savedKey_) return;
    // The typed text stays different from savedKey_ here, so a later call can still commit it.
    if (streaming_.stream().state.isActive() && !force) return;
    actions_.setStreamKey(keyField_, *draft_);
    // Also after a refusal: the same text is not tried again until it changes. The unread key is
    // no longer kept once a typed one is committed: it was replaced, or the refusal has its own
    // alert.
    savedKey_ = keyField_;
    keyReadFailure_.reset();
    changed();
}

void StreamFormModel::setKeyField(std::string text) {
    if (text == keyField_) return;
    keyField_ = std::move(text);
    changed();
}

void StreamFormModel::setShowKey(bool shown) {
    if (shown == showKey_) return;
    showKey_ = shown;
    changed();
}

void StreamFormModel::setServerExpanded(bool expanded) {
    if (expanded == serverExpanded_) return;
    serverExpanded_ = expanded;
    changed();
}

void StreamFormModel::select(const Uuid& id) {
    // Must come before the selection changes: the key is handed over together with the old draft,
    // and the load that follows empties the field.
    commitKey(false);
    if (settings_.selectedStreamPresetID() != id) settings_.selectedStreamPresetID.set(id);
    actions_.streamConfigurationChanged();
    // Selecting the id that is already selected sets nothing above, so this call is what reloads
    // the draft in that case.
    load();
}

void StreamFormModel::duplicate() {
    if (!draft_) return;
    commitKey(false);
    // Copies the draft, not the stored preset, so unsaved edits go into the copy while the stored
    // original keeps its old values.
    StreamPreset copy = *draft_;
    copy.id = Uuid::random();
    copy.name += " copy";
    // A credential id of its own keeps the copy from sharing the original's secret: changing or
    // deleting one key then leaves the other alone.
    copy.credentialID = StreamFormRules::credentialID(copy.id);
    actions_.savePreset(copy);
    // Selected only after it was saved, since load() looks the draft up through the selected
    // preset.
    settings_.selectedStreamPresetID.set(copy.id);
    actions_.streamConfigurationChanged();
    load();
}

void StreamFormModel::requestDelete() {
    if (!draft_ || !deleteEnabled()) return;
    // A copy is kept so that the confirmation still names and deletes this preset if the draft
    // changes while the question is open.
    presetToDelete_ = draft_;
    changed();
}

void StreamFormModel::confirmDelete() {
    if (presetToDelete_) {
        commitKey(false);
        actions_.deletePreset(presetToDelete_->id);
        load();
    }
    presetToDelete_.reset();
    changed();
}

void StreamFormModel::cancelDelete() {
    if (!presetToDelete_) return;
    presetToDelete_.reset();
    changed();
}

void StreamFormModel::save() {
    // saveEnabled() is false without a draft, which is what allows the dereference below.
    if (!saveEnabled()) return;
    actions_.savePreset(*draft_);
    changed();
}

bool StreamFormModel::saveEnabled() const { return isDirty() && draft_ && draft_->isValidURL(); }

std::string StreamFormModel::saveTooltip() const {
    if (isDirty() && (!draft_ || !draft_->isValidURL())) return "Save Changes. Enter a valid server URL first.";
    return "Save Changes. Applies these settings to the preset.";
}

bool StreamFormModel::deleteEnabled() const { return streaming_.streamPresets().size() >= 2 && !deleteBlockedByStream(); }

std::string StreamFormModel::deleteTooltip() const {
    if (streaming_.streamPresets().size() < 2) return "Delete. The last preset can't be deleted.";
    if (deleteBlockedByStream())
        return "Delete. This preset is streaming; end the stream first (" + shortcutText("Ctrl+Shift+E") + ").";
    return "Delete. Removes this preset and its stream key.";
}

void StreamFormModel::editDraft(const std::function<void(StreamPreset&)>& edit) {
    if (!draft_) return;
    // The edit works in place, so the earlier value is needed to tell whether anything changed; an
    // edit that writes the same values notifies nobody.
    StreamPreset before = *draft_;
    edit(*draft_);
    if (!(before == *draft_)) changed();
}

void StreamFormModel::setDestination(StreamDestinationKind kind) {
    if (!draft_ || draft_->destination == kind) return;
    const StreamDestinationKind from = draft_->destination;
    // Set before the rule runs, because applyDestinationChange reads the new service from the
    // draft and gets only the old one as an argument.
    draft_->destination = kind;
    // A new credential id shows what is stored under it: an old passphrase of this preset's
    // earlier SRT days is what a stream would use, so the field must not pretend it is gone.
    if (StreamFormRules::applyDestinationChange(*draft_, from)) fetchSecret();
    changed();
}

void StreamFormModel::setServerURL(const std::string& text) {
    if (!draft_) return;
    draft_->serverURL = text;
    if (draft_->destination == StreamDestinationKind::srt) StreamFormRules::takeSRTOptions(*draft_, text);
    changed();
}

void StreamFormModel::setListens(bool listens) {
    if (!draft_) return;
    if (listens) {
        // Listening is encoded as the optional being set. With no free port it holds 0, which
        // still means listener; an empty optional would turn the preset back into a caller.
        if (!draft_->srtListenPort) draft_->srtListenPort = streaming_.nextFreeSRTPort(settings_).value_or(0);
    } else {
        draft_->srtListenPort.reset();
    }
    changed();
}

void StreamFormModel::setListenPortText(const QString& text) {
    if (!draft_) return;
    // Text without digits gives 0 and not an empty optional, so clearing the field keeps the
    // preset a listener.
    draft_->srtListenPort = StreamFormRules::portFromText(text);
    changed();
}

void StreamFormModel::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    if (active) {
        // Edits made before switching tabs survive; a form left clean picks up changes made
        // elsewhere meanwhile. Whether it was clean is decided when it was left: compared with
        // a preset changed since, an untouched draft would look edited.
        if (!dirtyWhenHidden_) draft_ = streaming_.selectedPreset(settings_);
    } else {
        dirtyWhenHidden_ = isDirty();
        commitKey(false);
    }
    changed();
}

void StreamFormModel::testConnection() {
    commitKey(false);
    actions_.testStreamConnection();
}

bool StreamFormModel::testEnabled() const {
    if (streams_.isTestingStream()) return false;
    // SRT can be tested without a passphrase; the other services need a stored or a typed key.
    if (isSRT()) return true;
    return streaming_.stream().hasKey || !keyField_.empty();
}

std::string StreamFormModel::testTitle() const {
    return streams_.isTestingStream() ? "Testing…" : "Test Connection";
}

std::string StreamFormModel::testTooltip() const {
    // isSRT() is true only with a draft, so the draft can be read here without another check.
    if (isSRT())
        return draft_->srtListenPort
                   ? "Test Connection. Checks that this computer can listen on the port."
                   : "Test Connection. Calls the SRT receiver with this stream ID and passphrase, without going live.";
    return "Test Connection. Checks the server and the stream key without going live.";
}

}  // namespace velmorant
