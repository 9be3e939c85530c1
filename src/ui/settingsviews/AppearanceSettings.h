#pragma once
// The Appearance page: the colour appearance of the windows (follow the desktop, dark or light)
// and the monitors' timecode and safe-area guides. Each control only stores its setting; the
// windows and the monitors follow the settings themselves.
#include <vector>

#include <QString>
#include <QWidget>

#include "base/Connection.h"
#include "settings/SettingsEnums.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;

namespace velmorant {

class AppSettings;

class AppearanceSettings : public QWidget {
public:
    /// A segment's title: the raw value with its first letter capitalised ("System", "Dark", "Light").
    static QString segmentTitle(AppearanceMode mode);

    explicit AppearanceSettings(AppSettings& settings, QWidget* parent = nullptr);
    ~AppearanceSettings() override;

    QButtonGroup* appearancePicker() const { return picker_; }
    QAbstractButton* segment(AppearanceMode mode) const;
    QCheckBox* timecodeToggle() const { return timecode_; }
    QCheckBox* safeAreasToggle() const { return safeAreas_; }

private:
    void refresh();

    AppSettings& settings_;
    QButtonGroup* picker_;
    QCheckBox *timecode_, *safeAreas_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
