#pragma once
// Waits, running the event loop, for what a test expects to come true (ten seconds at most).
#include <functional>

#include <QTest>

namespace velmorant::test {

inline bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

}  // namespace velmorant::test
