#pragma once
// A defaults store that remembers every write, and run modes for the tests.
#include <string>
#include <vector>

#include "settings/DefaultsStore.h"
#include "settings/RunMode.h"

namespace velmorant::test {

class RecordingDefaultsStore : public InMemoryDefaultsStore {
public:
    /// "set <key>" or "remove <key>", in order.
    std::vector<std::string> writes;

    void remove(std::string_view key) override {
        writes.push_back("remove " + std::string(key));
        InMemoryDefaultsStore::remove(key);
    }

protected:
    void store(std::string_view key, nlohmann::json value) override {
        writes.push_back("set " + std::string(key));
        InMemoryDefaultsStore::store(key, std::move(value));
    }
};

inline RunMode normalRun() { return RunMode{"com.torvanel.Velmorant", false, false}; }
inline RunMode testRun() { return RunMode{"com.torvanel.Velmorant", true, false}; }
inline RunMode snapshotRun() { return RunMode{"com.torvanel.Velmorant", false, true}; }

}  // namespace velmorant::test
