#pragma once
// A model over an in-memory defaults store, as a test run builds it.
#include <cctype>
#include <string>
#include <vector>

#include "app/support/FakeServices.h"
#include "app/AppState.h"
#include "base/MainExecutor.h"
#include "control/DeckSpeech.h"
#include "SettingsTestSupport.h"
#include "settings/AppSettings.h"
#include "settings/CredentialStore.h"

namespace velmorant::test {

/// The executor of every test model: tests drain it to deliver device changes and log entries.
inline ManualExecutor& mainExecutor() {
    static ManualExecutor executor;
    return executor;
}

/// Collects what the deck speaks into `into`, each line as it is said (no batch window), while
/// it lives.
class SpokenLines final : public AnnouncementSink {
public:
    explicit SpokenLines(std::vector<std::string>& into) : into_(into) {
        DeckSpeech::shared().setScheduler(nullptr);
        DeckSpeech::shared().reset();
        DeckSpeech::shared().setSink(this);
    }
    ~SpokenLines() override {
        DeckSpeech::shared().setSink(nullptr);
        DeckSpeech::shared().reset();
    }
    void announce(const std::string& text, bool) override { into_.push_back(text); }

private:
    std::vector<std::string>& into_;
};

/// The id's text in lower case, as another program may write it.
inline std::string lowerCaseText(const Uuid& id) {
    std::string text = id.toString();
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

/// A secret store that cannot be read or written (a locked keyring); removals are counted.
class LockedCredentialStore final : public CredentialStore {
public:
    void store(const std::string&, const std::string&) override {
        throw CredentialStoreError(2, "The secret store refused the item: the collection is locked.");
    }
    SecretLookup secret(const std::string&) const override { return SecretLookup::failed("the collection is locked"); }
    void remove(const std::string&) override { ++removals; }
    int removals = 0;
};

inline std::unique_ptr<AppState> makeState(std::shared_ptr<DefaultsStore> store = nullptr) {
    auto state = std::make_unique<AppState>(
        std::make_unique<AppSettings>(store ? std::move(store) : std::make_shared<InMemoryDefaultsStore>(), testRun()),
        mainExecutor());
    mainExecutor().drain();
    return state;
}

}  // namespace velmorant::test
