#pragma once
// Which thread is the application's main thread (the one running the event loop).
namespace velmorant::MainThread {
/// Marks the calling thread as the main thread; the application calls it once at start.
void markCurrent();
/// Forgets the mark again (tests that mark a thread of their own restore the default).
void unmark();
/// True on the marked main thread; false everywhere when none was marked.
bool isCurrent();
}  // namespace velmorant::MainThread
