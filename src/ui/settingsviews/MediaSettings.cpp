/*
 * Shows the default duration for stills and the picture Program keeps during sound files, and
 * writes both to the settings. The picker's choices depend on the media document's assets, so
 * refresh() rebuilds the options first and selects the stored value second. The picker remembers
 * the value it was asked to show apart from its list, which lets the selection survive a rebuild.
 */
#include "ui/settingsviews/MediaSettings.h"

#include <cmath>

#include <QVBoxLayout>

#include "app/MediaModel.h"
#include "settings/AppSettings.h"
#include "ui/kit/SettingsRows.h"

namespace velmorant {

// ---- The picker

MediaSettings::SoundBackgroundPicker::SoundBackgroundPicker(std::function<void(const SoundBackground&)> onPick,
                                                            QWidget* parent)
    : QComboBox(parent), onPick_(std::move(onPick)) {
    setAccessibleName(QStringLiteral("While a sound file plays, Program shows"));
    // Qt emits activated for a user's choice and not for setCurrentIndex(), so showing a value
    // from the settings does not write it back.
    connect(this, &QComboBox::activated, this, [this](int index) {
        // Each entry carries its option's position; the divider carries none.
        const QVariant position = itemData(index);
        if (!position.isValid() || !onPick_) return;
        onPick_(options_[size_t(position.toInt())].value);
    });
}

void MediaSettings::SoundBackgroundPicker::setOptions(const std::vector<Option>& options) {
    // Skipping an unchanged list matters because the media document can change for reasons that do
    // not affect the options, and a rebuild would disturb the box for nothing.
    if (options == options_ && count() > 0) return;
    const QSignalBlocker quiet(this);
    clear();
    for (size_t i = 0; i < options.size(); ++i) {
        // The divider goes in before the third option and takes a row of its own. Option 2
        // therefore sits at row 3, which is why entries carry their position as data and rows are
        // never used as option indexes.
        if (i == 2) insertSeparator(count());
        addItem(options[i].label, QVariant(int(i)));
    }
    // Stored before showValue(), which looks the value up in options_.
    options_ = options;
    // Adding the first item to an empty box selects it. Clearing that leaves showValue() to choose
    // the row, or to leave none selected if the value is not on offer.
    setCurrentIndex(-1);
    showValue(shown_);
}

// Returns a row of the box, divider included, not a position in options_; -1 means the value has
// no entry.
int MediaSettings::SoundBackgroundPicker::indexOf(const SoundBackground& value) const {
    for (size_t i = 0; i < options_.size(); ++i)
        if (options_[i].value == value) return findData(QVariant(int(i)));
    return -1;
}

void MediaSettings::SoundBackgroundPicker::showValue(const SoundBackground& value) {
    // Recorded before the early return, and even when no entry matches, so a later setOptions()
    // that brings the value in can select it.
    shown_ = value;
    const int index = indexOf(value);
    if (index == currentIndex()) return;
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

// ---- The page

MediaSettings::MediaSettings(AppSettings& settings, MediaModel& media, QWidget* parent)
    : QWidget(parent), settings_(settings), media_(media) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);
    AppSettings& s = settings_;

    SettingsGroup* images = form->addSection(
        QStringLiteral("Images"),
        QStringLiteral("Used for stills you import from now on; existing items keep their own duration."));
    // Any finite number is stored as typed (the engine raises short stills to 1 s); text that
    // names no finite number keeps the duration there was.
    duration_ = new NumberRow(
        QStringLiteral("Default image duration"), [&s] { return s.defaultImageDuration(); },
        [&s](double seconds) {
            if (std::isfinite(seconds)) s.defaultImageDuration.set(seconds);
        },
        QStringLiteral("s"), 80);
    images->addRow(QStringLiteral("Default image duration"), duration_);

    SettingsGroup* sound = form->addSection(
        QStringLiteral("Sound Files"),
        QStringLiteral("WAV, AIFF, MP3 and AAC files play on Program like videos. Program keeps a picture while they "
                       "do, so the stream and outputs never lose video."));
    picker_ = new SoundBackgroundPicker([&s](const SoundBackground& value) { s.soundBackground.set(value); });
    sound->addRow(QStringLiteral("While a sound file plays, Program shows"), picker_);

    // The field is shown again only when its own value changes, so typing is never overwritten.
    connections_.push_back(s.defaultImageDuration.connect([this](double) { duration_->refresh(); }));
    auto any = [this](const auto&) { refresh(); };
    connections_.push_back(s.soundBackground.connect(any));
    // Adding, removing or changing assets can alter which backgrounds are offered, so the document
    // is followed as well as the setting.
    connections_.push_back(media_.mediaDocument.connect(any));
    refresh();
}

MediaSettings::~MediaSettings() = default;

void MediaSettings::refresh() {
    // Options come before the value: in the other order the lookup would run against the old list.
    picker_->setOptions(MediaSettingsRules::soundBackgroundOptions(media_.mediaDocument().assets));
    picker_->showValue(settings_.soundBackground());
}

}  // namespace velmorant
