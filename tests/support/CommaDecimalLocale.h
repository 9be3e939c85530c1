#pragma once
// Puts the process under a locale that writes "29,97" (German), as Qt does at start with the
// user's locale: the locale is compiled with localedef into a scratch folder when the system has
// none installed. Restores the C locale when it ends. `reason` says why it could not be set.
#include <optional>
#include <string>

#include "support/TestSupport.h"

namespace velmorant::test {

class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

    /// Empty while the locale is in force; otherwise why it is not.
    const std::string& reason() const { return reason_; }

private:
    TemporaryFolder folder_;
    std::optional<std::string> previousLocPath_;
    std::string reason_;
};

}  // namespace velmorant::test
