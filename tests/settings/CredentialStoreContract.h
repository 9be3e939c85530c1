#pragma once
// What every credential store does, checked over a store the test hands in: the in-memory
// store here, the keychain store over a real secret service in the keychain tests.
#include <string>

#include <gtest/gtest.h>

#include "settings/CredentialStore.h"

namespace velmorant::test {

inline void checkStoreContract(CredentialStore& store, const std::string& prefix) {
    const std::string account = prefix + "preset-A";
    EXPECT_TRUE(store.secret(account).isNotFound());

    store.store("first", account);
    store.store("second", account);
    EXPECT_EQ(store.secret(account).secret(), "second");

    const std::string unicode = "cl\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x94\x91";  // é ✓ 🔑
    store.store(unicode, prefix + "srt-input-1");
    EXPECT_EQ(store.secret(prefix + "srt-input-1").secret(), unicode);

    store.remove(account);
    EXPECT_TRUE(store.secret(account).isNotFound());
    store.remove(account);  // again: nothing happens
    EXPECT_TRUE(store.secret(account).isNotFound());
    store.remove(prefix + "srt-input-1");
}

}  // namespace velmorant::test
