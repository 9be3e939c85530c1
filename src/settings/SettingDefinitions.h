#pragma once
// The members of `Setting` that load, save and observe. Included where settings are made:
// AppSettings.cpp instantiates them for every value type of its table, and a test that makes
// settings of its own includes this header.
#include <utility>

#include "settings/Setting.h"

namespace velmorant {

namespace detail {
bool holdsNonFiniteNumber(const nlohmann::json& value);
void logRejectedNonFinite(std::string_view key);
}  // namespace detail

template <class T>
Setting<T>::Setting(SettingOwner& owner, SettingSpec<T> spec)
    : owner_(owner), spec_(std::move(spec)), value_(spec_.defaultValue) {
    value_.observe([this](const T& value) { changed_.emit(value); });
    owner_.adopt(*this);
}

template <class T>
void Setting<T>::set(T value) {
    if (spec_.assignRule) value = spec_.assignRule(std::move(value));
    std::optional<nlohmann::json> stored = SettingCoding::stored(value);
    if constexpr (storedFormOf<T>() == StoredForm::json) {
        if (stored && detail::holdsNonFiniteNumber(*stored)) {
            detail::logRejectedNonFinite(spec_.key);
            return;
        }
    }
    value_.set(std::move(value));
    if (owner_.isLoading()) return;
    if (stored) owner_.defaultsStore().set(spec_.key, std::move(*stored));
    else owner_.defaultsStore().remove(spec_.key);
}

template <class T>
Connection Setting<T>::connect(std::function<void(const T&)> listener) {
    return changed_.connect(std::move(listener));
}

template <class T>
void Setting<T>::load(const RunMode& mode) {
    std::optional<T> read = SettingCoding::read<T>(owner_.defaultsStore(), spec_.key);
    if (!read) {
        set(loadDefault(mode));
        return;
    }
    set(spec_.loadRule ? spec_.loadRule(std::move(*read)) : std::move(*read));
}

}  // namespace velmorant
