#pragma once
// A view that reads several parts of the application's model takes a struct of references to
// those parts (its sources), made by the struct's `of(model)`, and keeps a forwarding overload
// that takes the whole model, so the one place that holds the model builds it unchanged. This
// concept keeps that overload from catching the sources struct itself: a non-const struct would
// otherwise prefer the template to the `const Sources&` overload and recurse.
#include <type_traits>

namespace velmorant {

/// `Model` is anything but `Sources` (the application's model, a test's fixture).
template <class Model, class Sources>
concept WholeModelFor = !std::is_same_v<std::remove_cvref_t<Model>, Sources>;

}  // namespace velmorant
