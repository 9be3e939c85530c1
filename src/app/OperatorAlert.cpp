/*
 * Stamps each alert with a random id, so two alerts with equal text still compare unequal.
 */
#include "app/OperatorAlert.h"

#include <chrono>

namespace velmorant {

OperatorAlert OperatorAlert::make(Severity severity, std::string title, std::string detail) {
    return OperatorAlert{Uuid::random(), severity, std::move(title), std::move(detail), std::chrono::system_clock::now()};
}

}  // namespace velmorant
