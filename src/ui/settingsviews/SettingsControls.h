#pragma once
// The controls settings pages share beside the kit's rows: a toggle (with an optional second line
// under its title) and a pop-up picker over a fixed list of values. Both write only when the
// operator acts: showing a value again (`setChecked`, `showValue`) writes nothing.
#include <functional>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QSignalBlocker>

class QLabel;

namespace velmorant {

class SettingsGroup;

/// A toggle row over the group's whole width. `onToggle` hears the operator's changes only.
QCheckBox* addToggle(SettingsGroup* group, const QString& title, const QString& description,
                     std::function<void(bool)> onToggle);
/// Shows `on` without writing anything.
void showToggle(QCheckBox* toggle, bool on);
/// Shows or hides the group's row that holds `field` (a labelled row's value, or a whole row).
void showRow(SettingsGroup* group, QWidget* field, bool visible);

/// A picker of `T` values, each with its label. A value the list does not hold shows no entry.
template <class T>
class SettingsPicker : public QComboBox {
public:
    struct Entry {
        QString label;
        T value;
    };
    SettingsPicker(const QString& title, std::vector<Entry> entries, std::function<void(const T&)> onPick,
                   QWidget* parent = nullptr)
        : QComboBox(parent), entries_(std::move(entries)), onPick_(std::move(onPick)) {
        setAccessibleName(title);
        for (const Entry& entry : entries_) addItem(entry.label);
        connect(this, &QComboBox::activated, this, [this](int index) {
            if (index >= 0 && index < int(entries_.size()) && onPick_) onPick_(entries_[size_t(index)].value);
        });
    }
    /// The index of `value`, -1 when no entry stands for it.
    static int indexOf(const std::vector<Entry>& entries, const T& value) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].value == value) return int(i);
        return -1;
    }
    void showValue(const T& value) {
        const int index = indexOf(entries_, value);
        if (index == currentIndex()) return;
        const QSignalBlocker quiet(this);
        setCurrentIndex(index);
    }
    const std::vector<Entry>& entries() const { return entries_; }
    /// Replaces the list (a list that follows something else, such as the devices); the entry
    /// shown afterwards is the one of `shown`, none when the new list lacks it.
    void setEntries(std::vector<Entry> entries, const T& shown) {
        {
            const QSignalBlocker quiet(this);
            clear();
            entries_ = std::move(entries);
            for (const Entry& entry : entries_) addItem(entry.label);
            setCurrentIndex(-1);
        }
        showValue(shown);
    }

private:
    std::vector<Entry> entries_;
    std::function<void(const T&)> onPick_;
};

}  // namespace velmorant
