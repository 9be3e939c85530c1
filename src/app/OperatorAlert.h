#pragma once
// Something the operator must see: a titled message of a severity, made with a fresh id and
// the current date.
#include <string>

#include "base/Json.h"
#include "base/Uuid.h"

namespace velmorant {

struct OperatorAlert {
    /// Ordered: info < warning < critical.
    enum class Severity { info, warning, critical };

    Uuid id;
    Severity severity = Severity::info;
    std::string title;
    std::string detail;
    Date date;

    /// A new alert: fresh id, dated now.
    static OperatorAlert make(Severity severity, std::string title, std::string detail);

    bool operator==(const OperatorAlert&) const = default;
};

}  // namespace velmorant
