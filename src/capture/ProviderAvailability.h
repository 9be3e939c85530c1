#pragma once
// Whether a device family can be used at all on this machine.
#include <string>
#include <utility>

namespace velmorant {

class ProviderAvailability {
public:
    enum class Kind { unavailable, available };

    static ProviderAvailability available() { return ProviderAvailability(Kind::available, {}); }
    /// `reason` tells the operator why the family cannot be used.
    static ProviderAvailability unavailable(std::string reason) {
        return ProviderAvailability(Kind::unavailable, std::move(reason));
    }

    Kind kind() const { return kind_; }
    bool isAvailable() const { return kind_ == Kind::available; }
    /// Empty when available.
    const std::string& reason() const { return reason_; }

    /// Same kind and, when unavailable, the same reason.
    bool operator==(const ProviderAvailability&) const = default;

private:
    ProviderAvailability(Kind kind, std::string reason) : kind_(kind), reason_(std::move(reason)) {}
    Kind kind_;
    std::string reason_;
};

}  // namespace velmorant
