/*
 * Keeps one atomic thread id that calls on different threads share; a default-constructed id
 * equals no running thread's.
 */
#include "base/MainThread.h"

#include <atomic>
#include <thread>

namespace velmorant::MainThread {
namespace {
std::atomic<std::thread::id> mainId{};
}
void markCurrent() { mainId = std::this_thread::get_id(); }
void unmark() { mainId = std::thread::id{}; }
bool isCurrent() { return mainId.load() == std::this_thread::get_id(); }
}  // namespace velmorant::MainThread
