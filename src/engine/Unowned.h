#pragma once
// A shared pointer that does not own its object: for stores the model owns and hands to engines
// of the coordinator, which the model outlives.
#include <memory>

namespace velmorant {

template <class T>
std::shared_ptr<T> unowned(T& object) {
    return std::shared_ptr<T>(std::shared_ptr<void>(), &object);
}

}  // namespace velmorant
