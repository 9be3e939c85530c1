#pragma once
// The solo control of one source: a small toggle that puts the source alone on the headphone
// (monitor) output. The caller gives the name, the state and what pressing does; a right click
// offers the choice of the headphone output. The colour of every solo indication lives here so
// the meters panel, the mixer strips and the input tiles show solo in one yellow.
#include <functional>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QColor>

#include "ui/mixer/MixerAccessibility.h"
#include "ui/mixer/model/SoloButtonState.h"

class QMenu;

namespace velmorant {

class AudioDevices;
class MonitorOutputChooser;

class SoloButton : public QAbstractButton, public AccessibleValueSource {
public:
    /// The system's yellow.
    static QColor colour();

    /// `labelled`: the word "Solo" with the headphones symbol instead of the letter "S".
    SoloButton(std::string name, bool labelled, std::function<void()> action, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return on_; }
    void setName(std::string name);
    /// Where the headphones listen, named in the help.
    void setOutputName(std::string output);
    /// The devices and the chooser behind the right-click menu; without them the menu is empty.
    void setListenOn(std::shared_ptr<const AudioDevices> devices, MonitorOutputChooser* chooser);
    /// The right-click menu as it would open now.
    std::unique_ptr<QMenu> buildMenu();
    /// Shows a built menu; by default a popup at the pointer. Tests read it instead.
    std::function<void(std::unique_ptr<QMenu>)> presentMenu;

    const SoloButtonState& viewState() const { return shown_; }
    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleValueText() const override { return QString::fromStdString(shown_.accessibleValue); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void refresh();

    std::string name_;
    std::string output_;
    bool labelled_;
    bool on_ = false;
    SoloButtonState shown_;
    std::shared_ptr<const AudioDevices> devices_;
    MonitorOutputChooser* chooser_ = nullptr;
};

}  // namespace velmorant
