#pragma once
// Change notification per key of a defaults store. Every write through `DefaultsStore::set`,
// `remove` or `clear` tells the listeners of that store's key, so a value with several writers
// (a resize handle, the workspaces, a menu) reaches every reader at once whoever wrote it.
// Listeners run on the writing thread after the store's own lock is released; the interface
// writes its keys on the main thread. A write that leaves the value as it was is announced
// too (listeners compare if they care); removing a key that holds nothing may announce nothing.
#include <functional>
#include <string>
#include <string_view>

#include "base/Connection.h"

namespace velmorant {

class DefaultsStore;

namespace DefaultsKeyChanges {

/// `listener` hears every write of `key` in `store` until the connection ends. The store must
/// outlive the connection.
[[nodiscard]] Connection observe(const DefaultsStore& store, std::string_view key, std::function<void()> listener);
/// Tells the listeners of `key` in `store`.
void announce(const DefaultsStore& store, std::string_view key);
/// Tells the listeners of every key of `store` (the store was cleared).
void announceAll(const DefaultsStore& store);

}  // namespace DefaultsKeyChanges
}  // namespace velmorant
