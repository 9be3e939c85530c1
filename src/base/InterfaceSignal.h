#pragma once
// The listeners of a source that talks to them through an interface of several operations (a
// capture sink, a Program bus output): one `Signal` whose listeners each stand for one
// implementation, so that a single `Connection` covers every operation and ends them together.
//
// `emit` hands every listener a borrowed reference to the operation being made; nothing is
// copied or allocated per call. A listener may be connected with a tag, so that a source can
// leave the listeners of one tag out of an emission (`emitExcept`).
#include <cstddef>
#include <memory>
#include <utility>

#include "base/Connection.h"

namespace velmorant {

template <class Interface>
class InterfaceSignal {
public:
    /// Connects `listener`, held strongly until the connection ends. A null listener connects
    /// nothing.
    [[nodiscard]] Connection connect(std::shared_ptr<Interface> listener) {
        if (!listener) return {};
        return signal_.connect([listener = std::move(listener)](const Call& call) { call(*listener); });
    }
    /// Connects `listener` by reference: whoever keeps the connection keeps the listener alive
    /// until the connection ends (an object connecting itself, its connection a member).
    [[nodiscard]] Connection connect(Interface& listener, int tag = noTag) {
        return signal_.connect([&listener, tag](const Call& call) {
            if (call.reaches(tag)) call(listener);
        });
    }

    /// Connects `listener` held weakly: a call that finds it gone does nothing, so a listener
    /// that owns its source (an owner and its parts) makes no cycle.
    [[nodiscard]] Connection connectWeak(std::weak_ptr<Interface> listener) {
        return signal_.connect([listener = std::move(listener)](const Call& call) {
            if (auto strong = listener.lock()) call(*strong);
        });
    }

    /// Calls `operation(listener)` for every connected listener, in the order they connected,
    /// on the calling thread.
    template <class Operation>
    void emit(Operation&& operation) const {
        signal_.emit(Call(operation, noTag));
    }
    /// The same, leaving out the listeners connected with `tag`.
    template <class Operation>
    void emitExcept(int tag, Operation&& operation) const {
        signal_.emit(Call(operation, tag));
    }

    bool empty() const { return signal_.empty(); }
    size_t size() const { return signal_.size(); }
    /// Ends every connection (see `Signal::disconnectAll`).
    void disconnectAll() { signal_.disconnectAll(); }

    static constexpr int noTag = -1;

private:
    // A borrowed reference to the operation being emitted, and the tag it leaves out.
    class Call {
    public:
        template <class Operation>
        Call(Operation& operation, int except)
            : operation_(const_cast<void*>(static_cast<const void*>(std::addressof(operation)))),
              invoke_([](void* op, Interface& listener) { (*static_cast<Operation*>(op))(listener); }),
              except_(except) {}
        void operator()(Interface& listener) const { invoke_(operation_, listener); }
        bool reaches(int tag) const { return tag == noTag || tag != except_; }

    private:
        void* operation_;
        void (*invoke_)(void*, Interface&);
        int except_;
    };

    Signal<const Call&> signal_;
};

}  // namespace velmorant
