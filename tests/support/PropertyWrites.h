#pragma once
// Counts the announcements of a model property while it lives.
#include "app/ModelProperty.h"
#include "base/Connection.h"

namespace velmorant {

template <class T>
struct Writes {
    explicit Writes(ModelProperty<T>& property) : connection(property.connect([this](const T&) { ++count; })) {}
    int count = 0;
    Connection connection;
};

}  // namespace velmorant
