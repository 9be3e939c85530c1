#pragma once
// Small pieces of interface state that the engine coordinator and the model share: a running
// return from the delay to live, a question pending before an undo or a put-back, and the edge
// of a removed range that a trim moves.
#include <cstdint>
#include <string>
#include <variant>

#include "base/Uuid.h"
#include "delay/ReturnToLiveState.h"

namespace velmorant {

struct UndoConfirmation {
    /// Put the removed frames [from, to) back.
    struct Restore {
        int64_t from = 0;
        int64_t to = 0;
        bool operator==(const Restore&) const = default;
    };
    /// Undo the edit `editID`: confirming acts only while it is still the edit undo would take.
    struct Undo {
        Uuid editID;
        bool operator==(const Undo&) const = default;
    };
    /// Redo the edit `editID`, under the same condition.
    struct Redo {
        Uuid editID;
        bool operator==(const Redo&) const = default;
    };
    using Kind = std::variant<Restore, Undo, Redo>;

    std::string title;
    std::string message;
    Kind kind = Undo{};

    bool operator==(const UndoConfirmation&) const = default;
};

/// The edge of a removed frame range that a trim moves.
enum class CutEdge { start, end };

}  // namespace velmorant
