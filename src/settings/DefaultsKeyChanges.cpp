#include "settings/DefaultsKeyChanges.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace velmorant::DefaultsKeyChanges {

namespace {

using KeySignal = Signal<>;

// The stores are few and long-lived, so one table for all of them keyed by the store's address
// keeps the store's own interface (and everything that includes it) untouched. Signals are held
// by shared pointer so an announcement can run without the table's lock.
struct Table {
    std::mutex mutex;
    std::map<const DefaultsStore*, std::map<std::string, std::shared_ptr<KeySignal>, std::less<>>> signals;
};

Table& table() {
    static Table* shared = new Table;  // never destroyed: stores may announce during exit
    return *shared;
}

}  // namespace

Connection observe(const DefaultsStore& store, std::string_view key, std::function<void()> listener) {
    std::shared_ptr<KeySignal> signal;
    {
        std::lock_guard lock(table().mutex);
        auto& keys = table().signals[&store];
        auto found = keys.find(key);
        if (found == keys.end()) found = keys.emplace(std::string(key), std::make_shared<KeySignal>()).first;
        signal = found->second;
    }
    return signal->connect(std::move(listener));
}

void announce(const DefaultsStore& store, std::string_view key) {
    std::shared_ptr<KeySignal> signal;
    {
        std::lock_guard lock(table().mutex);
        auto keys = table().signals.find(&store);
        if (keys == table().signals.end()) return;
        auto found = keys->second.find(key);
        if (found == keys->second.end()) return;
        signal = found->second;
    }
    signal->emit();
}

void announceAll(const DefaultsStore& store) {
    std::vector<std::shared_ptr<KeySignal>> signals;
    {
        std::lock_guard lock(table().mutex);
        auto keys = table().signals.find(&store);
        if (keys == table().signals.end()) return;
        for (auto& entry : keys->second) signals.push_back(entry.second);
    }
    for (auto& signal : signals) signal->emit();
}

}  // namespace velmorant::DefaultsKeyChanges
