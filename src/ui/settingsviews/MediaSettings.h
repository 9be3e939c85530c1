#pragma once
// The Media page: how long newly imported stills play, and what Program shows while a sound
// file plays on it (black, the picture already there, or one still of the library). The list of
// stills follows the library as it changes; which stills it offers is MediaSettingsRules.
#include <functional>
#include <vector>

#include <QComboBox>
#include <QString>
#include <QWidget>

#include "base/Connection.h"
#include "media/MediaAsset.h"
#include "media/SoundBackground.h"
#include "ui/settingsviews/model/MediaSettingsRules.h"

namespace velmorant {

class AppSettings;
class MediaModel;
class NumberRow;

class MediaSettings : public QWidget {
public:
    using Option = MediaSettingsRules::Option;

    /// The sound picker: its options with a divider before the first still. It shows no entry
    /// for a value it does not offer and hears only the operator's picks.
    class SoundBackgroundPicker : public QComboBox {
    public:
        SoundBackgroundPicker(std::function<void(const SoundBackground&)> onPick, QWidget* parent = nullptr);
        void setOptions(const std::vector<Option>& options);
        void showValue(const SoundBackground& value);
        const std::vector<Option>& options() const { return options_; }
        /// The combo index of `value`, -1 when no option stands for it.
        int indexOf(const SoundBackground& value) const;

    private:
        std::vector<Option> options_;
        SoundBackground shown_;
        std::function<void(const SoundBackground&)> onPick_;
    };

    MediaSettings(AppSettings& settings, MediaModel& media, QWidget* parent = nullptr);
    ~MediaSettings() override;

    NumberRow* durationRow() const { return duration_; }
    SoundBackgroundPicker* soundPicker() const { return picker_; }

private:
    void refresh();

    AppSettings& settings_;
    MediaModel& media_;
    NumberRow* duration_;
    SoundBackgroundPicker* picker_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
