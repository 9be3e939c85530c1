#pragma once
// One persistent setting: a typed, observable value kept under its key in the defaults store.
//
// Everything that differs between settings — key, default, run-mode defaults, load rule and
// assignment rule — is given in its `SettingSpec`, so `AppSettings` declares each setting once,
// in one table, instead of writing a setter per key. The stored form follows from the value
// type (SettingCoding.h).
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "base/Connection.h"
#include "base/ObservableProperty.h"
#include "settings/DefaultsStore.h"
#include "settings/RunMode.h"
#include "settings/SettingCoding.h"

namespace velmorant {

template <class T>
struct SettingSpec {
    /// The store key: the setting's name, exactly.
    const char* key;
    /// The value at construction, and when the key is absent or unreadable at load.
    T defaultValue;
    /// Used instead of `defaultValue` at load, when the key is absent, in a test run.
    std::optional<T> testRunDefault = std::nullopt;
    /// Likewise in a snapshot run (a test run is asked first).
    std::optional<T> snapshotRunDefault = std::nullopt;
    /// Applied to a value read from the store (ranges, normalising); never to a default.
    T (*loadRule)(T) = nullptr;
    /// Applied to every assignment before the value is held and saved.
    T (*assignRule)(T) = nullptr;
};

/// `value` kept within Low … High; NaN gives Low.
template <double Low, double High>
double clampedTo(double value) {
    if (std::isnan(value)) return Low;
    return value < Low ? Low : (value > High ? High : value);
}

class SettingSlot;

/// What the owner of the settings gives each of them.
class SettingOwner {
public:
    /// True while the settings are being loaded: nothing is saved then.
    virtual bool isLoading() const = 0;
    virtual DefaultsStore& defaultsStore() const = 0;
    /// Takes a setting into the load order: settings are loaded in the order they are made.
    virtual void adopt(SettingSlot& setting) = 0;

protected:
    ~SettingOwner() = default;
};

/// The face every setting shows its owner's loader.
class SettingSlot {
public:
    virtual ~SettingSlot() = default;
    virtual std::string_view key() const = 0;
    /// Reads the key once and assigns the result through the setter.
    virtual void load(const RunMode& mode) = 0;
};

/// Its members that load, save and observe are defined in settings/SettingDefinitions.h and
/// instantiated once, for every value type the settings use, in AppSettings.cpp: the table of
/// keys is included by hundreds of files, which then only name them.
template <class T>
class Setting final : public SettingSlot {
public:
    Setting(SettingOwner& owner, SettingSpec<T> spec);
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    const T& get() const { return value_.get(); }
    const T& operator()() const { return value_.get(); }

    /// Holds `value` (observers hear of it only when it differs from the held one) and saves it
    /// under the key whether or not it changed. A structured value holding a number that is not
    /// finite cannot be written as JSON: it is refused, with a warning, and nothing changes.
    void set(T value);

    /// `listener` hears every change of the value (on the main thread) until the connection ends.
    [[nodiscard]] Connection connect(std::function<void(const T&)> listener);

    std::string_view key() const override { return spec_.key; }
    const SettingSpec<T>& spec() const { return spec_; }

    /// What loading gives when the key holds nothing readable.
    const T& loadDefault(const RunMode& mode) const {
        if (mode.testRun && spec_.testRunDefault) return *spec_.testRunDefault;
        if (mode.snapshotRun && spec_.snapshotRunDefault) return *spec_.snapshotRunDefault;
        return spec_.defaultValue;
    }

    void load(const RunMode& mode) override;

private:
    SettingOwner& owner_;
    const SettingSpec<T> spec_;
    ObservableProperty<T> value_;
    Signal<const T&> changed_;
};

}  // namespace velmorant
