#pragma once
// The solo control of the switcher's inputs. The colour of every solo indication lives here so
// the meters panel and the mixer strips show solo in one yellow.
//
// The button itself is the plain solo toggle of a source: it runs its action on click and is
// drawn in the solo yellow while on; labelled, it reads "Solo" with the headphones symbol,
// otherwise "S".
#include <functional>
#include <string>

#include <QColor>
#include <QToolButton>

namespace velmorant {

class SoloButton : public QToolButton {
public:
    /// The system's yellow.
    static QColor colour();

    SoloButton(bool isOn, std::string name, bool labelled, std::function<void()> action, QWidget* parent = nullptr);
    /// Redraws only on a change.
    void setOn(bool isOn);
    void setName(const std::string& name);
    bool isOn() const { return isOn_; }
    const std::string& name() const { return name_; }

private:
    void restyle();

    bool isOn_;
    std::string name_;
    bool labelled_;
    std::function<void()> action_;
};

}  // namespace velmorant
