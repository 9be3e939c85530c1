#pragma once
// The stream setup form's editing state: the draft of the selected preset, the secret as typed
// and as last loaded or committed, and the operations on them. The form edits a copy and writes
// it back only on Save; the secret is never part of a preset and is committed on its own path.
// The secret is read off the main thread (the secret store may block on D-Bus for seconds) and
// applied only when no later load started and the operator has not typed since.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "base/Connection.h"
#include "settings/CredentialStore.h"
#include "streaming/StreamPreset.h"

namespace velmorant {

class AppSettings;
class CredentialStore;
class OperatorActions;
class StreamsModel;
struct StreamingState;

class StreamFormModel : public QObject {
public:
    /// Reads the secret of `account` from the model's secret store and hands the answer (the
    /// secret, none stored, or a store that could not be read) to `done` on the main thread.
    using SecretFetch = std::function<void(std::shared_ptr<CredentialStore> store, std::string account,
                                           std::function<void(SecretLookup)> done)>;

    /// The model's secret store, held for as long as the pointer is; none without engines.
    using CredentialStoreSource = std::function<std::shared_ptr<CredentialStore>()>;

    StreamFormModel(OperatorActions& actions, AppSettings& settings, StreamingState& streaming,
                    const StreamsModel& streams, CredentialStoreSource credentials, QObject* parent = nullptr);
    ~StreamFormModel() override;

    // ---- The form's state.
    const std::optional<StreamPreset>& draft() const { return draft_; }
    const std::string& keyField() const { return keyField_; }
    const std::string& savedKey() const { return savedKey_; }
    bool showKey() const { return showKey_; }
    bool serverExpanded() const { return serverExpanded_; }
    const std::optional<StreamPreset>& presetToDelete() const { return presetToDelete_; }
    int64_t keyLoadGeneration() const { return keyLoadGeneration_; }
    /// The store's reason while the draft's saved secret could not be read and nothing typed has
    /// been committed in its place; the field is empty then and the stored secret stays.
    const std::optional<std::string>& keyReadFailure() const { return keyReadFailure_; }
    /// What the form says of that, "" while the secret was read.
    std::string keyReadFailureText() const;

    bool isDirty() const;
    bool deleteBlockedByStream() const;
    std::string deleteMessage() const;
    bool isSRT() const;

    // ---- Loading and the secret.
    /// The selected preset becomes the draft; its secret is fetched.
    void load();
    /// Hands a changed secret to the store: not while the main stream runs unless `force`.
    void commitKey(bool force);
    void setKeyField(std::string text);
    void setShowKey(bool shown);
    void setServerExpanded(bool expanded);

    // ---- Presets.
    void select(const Uuid& id);
    void duplicate();
    /// Asks for confirmation of deleting the draft.
    void requestDelete();
    void confirmDelete();
    void cancelDelete();
    void save();
    bool saveEnabled() const;
    std::string saveTooltip() const;
    bool deleteEnabled() const;
    std::string deleteTooltip() const;

    // ---- Draft edits (each notifies).
    /// Any edit of the draft that needs no rule of its own.
    void editDraft(const std::function<void(StreamPreset&)>& edit);
    void setDestination(StreamDestinationKind kind);
    void setServerURL(const std::string& text);
    /// Listener: keeps a port, else takes the next free one; caller: no port.
    void setListens(bool listens);
    void setListenPortText(const QString& text);

    // ---- The tab.
    void setActive(bool active);
    bool isActive() const { return active_; }

    // ---- The Test Connection button.
    void testConnection();
    bool testEnabled() const;
    std::string testTitle() const;
    std::string testTooltip() const;

    /// Told after every change of the form's own state.
    [[nodiscard]] Connection connectChange(std::function<void()> listener) {
        return changeListeners_.connect(std::move(listener));
    }
    /// Replaces the background read (tests).
    void setSecretFetch(SecretFetch fetch) { fetch_ = std::move(fetch); }
    static SecretFetch backgroundFetch();

private:
    void changed();
    /// Empties the key fields and fetches the secret stored under the draft's credential id.
    void fetchSecret();

    OperatorActions& actions_;
    AppSettings& settings_;
    StreamingState& streaming_;
    const StreamsModel& streams_;
    CredentialStoreSource credentials_;
    std::optional<StreamPreset> draft_;
    std::string keyField_;
    std::string savedKey_;
    bool showKey_ = false;
    bool serverExpanded_ = false;
    std::optional<StreamPreset> presetToDelete_;
    int64_t keyLoadGeneration_ = 0;
    std::optional<std::string> keyReadFailure_;
    bool active_ = true;
    bool dirtyWhenHidden_ = false;
    SecretFetch fetch_;
    Signal<> changeListeners_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Connection selectionConnection_;
    Connection presetsConnection_;
};

}  // namespace velmorant
