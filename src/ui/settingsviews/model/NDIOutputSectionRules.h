#pragma once
// The NDI section's rules: the rows of what the running sender reports, and which typed source
// name is stored.
#include <optional>
#include <string>

#include <QString>

#include "app/OutputStatus.h"

namespace velmorant {

struct NDIOutputSectionRules {
    /// "no receivers", "1 receiver", "3 receivers".
    static QString receiversText(int receivers);
    struct StatusRows {
        bool shown = false;
        bool failed = false;
        QString status, frames;
        bool operator==(const StatusRows&) const = default;
    };
    static StatusRows derive(const NDIOutputStatus& status);
    /// The name `typed` stores: trimmed; none when that leaves nothing or the stored name.
    static std::optional<std::string> nameToStore(const QString& typed, const std::string& stored);
};

}  // namespace velmorant
