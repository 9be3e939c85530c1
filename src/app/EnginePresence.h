#pragma once
// Whether the engines are there, and word each time they are assigned, for a view whose reads
// come with the engines: it hears them arrive without being handed them.
#include <functional>

#include "base/Connection.h"

namespace velmorant {

class EnginePresence {
public:
    /// The engine coordinator has been assigned.
    virtual bool hasEngines() const = 0;
    /// `listener` hears every assignment of the engines (their arrival or their removal) until
    /// the connection ends. Main thread.
    [[nodiscard]] virtual Connection connectEnginesChanged(std::function<void()> listener) = 0;

protected:
    ~EnginePresence() = default;
};

}  // namespace velmorant
