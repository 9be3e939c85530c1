#pragma once
// Base of every component's error type: carries the text an operator reads.
#include <stdexcept>
#include <string>

namespace velmorant {

class OperatorError : public std::runtime_error {
public:
    explicit OperatorError(const std::string& message) : std::runtime_error(message) {}
    std::string message() const { return what(); }
};

}  // namespace velmorant
