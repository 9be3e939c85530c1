#pragma once
// The listener contract of base/README.md, checked on one kind of output of a source: a
// listener may disconnect itself during its own call, and a disconnect from another thread
// waits for the call that is running and lets none start after it.
//
// A module lists its sources' outputs as `ListenerCase`s and instantiates the checks for them:
//
//     std::vector<test::ListenerCase> outputs() {
//         return {test::listenerCase<EngineOutput>("Output", Kind::output), ...};
//     }
//     VELMORANT_LISTENER_CONTRACT_TESTS(ReplayEngineListeners, outputs());
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "base/Connection.h"

namespace velmorant::test {

/// One kind of output of a source, driven by the checks.
class ListenedOutput {
public:
    virtual ~ListenedOutput() = default;
    /// Connects `listener` to the output, whatever the output's arguments.
    virtual Connection connect(std::function<void()> listener) = 0;
    /// Makes the source produce the output at least once; returns once it has, listeners'
    /// calls included. May be called from any thread, never two at a time.
    virtual void produce() = 0;
};

struct ListenerCase {
    std::string name;  // a test name part: letters and digits only
    std::function<std::unique_ptr<ListenedOutput>()> make;
};

/// A case whose output is a fresh `Output(arguments...)` for each check.
template <class Output, class... Arguments>
ListenerCase listenerCase(std::string name, Arguments... arguments) {
    return {std::move(name), [=]() -> std::unique_ptr<ListenedOutput> { return std::make_unique<Output>(arguments...); }};
}

/// A listener disconnecting itself in its first call is not called again.
void expectSelfDisconnectEndsCalls(ListenedOutput& output);
/// While a listener's call runs on the source's thread, a disconnect from another thread returns
/// only after that call has, and no call starts after it.
void expectDisconnectWaitsForTheRunningCall(ListenedOutput& output);

}  // namespace velmorant::test

#define VELMORANT_LISTENER_CONTRACT_TESTS(Suite, cases)                                                   \
    class Suite : public testing::TestWithParam<::velmorant::test::ListenerCase> {};                      \
    TEST_P(Suite, AListenerMayDisconnectItself) {                                                          \
        ::velmorant::test::expectSelfDisconnectEndsCalls(*GetParam().make());                              \
    }                                                                                                     \
    TEST_P(Suite, DisconnectingFromAnotherThreadWaitsForTheRunningCall) {                                 \
        ::velmorant::test::expectDisconnectWaitsForTheRunningCall(*GetParam().make());                     \
    }                                                                                                     \
    INSTANTIATE_TEST_SUITE_P(Outputs, Suite, testing::ValuesIn(cases),                                    \
                             [](const testing::TestParamInfo<::velmorant::test::ListenerCase>& info) {     \
                                 return info.param.name;                                                  \
                             })
