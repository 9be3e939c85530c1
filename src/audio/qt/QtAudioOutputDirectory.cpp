/*
 * Maps Qt's device ids to small numeric handles and answers queries by looking the device up
 * afresh in Qt's current output list. The id table only grows, which keeps a handle valid for one
 * id, while the fresh lookup lets a known handle yield nothing when its device is away. A mutex
 * guards the table, and Qt's change signal is passed on to the observers.
 */
#include "audio/qt/QtAudioOutputDirectory.h"

#include <QAudioDevice>
#include <QObject>

#include "audio/qt/LocalizedCompare.h"

namespace velmorant {

QtAudioOutputDirectory::QtAudioOutputDirectory() : mediaDevices_(std::make_unique<QMediaDevices>()) {
    // Delivered on the thread the directory was made on (the main thread).
    QObject::connect(mediaDevices_.get(), &QMediaDevices::audioOutputsChanged, mediaDevices_.get(),
                     [this] { changed_.emit(); });
}

// Members are destroyed in reverse order, so the media devices object and its connection go before
// the signal that its handler emits.
QtAudioOutputDirectory::~QtAudioOutputDirectory() = default;

AudioDeviceID QtAudioOutputDirectory::handleFor(const QByteArray& id) const {
    std::lock_guard guard(lock_);
    // A handle is the table position plus one: the first id gets 1 and the second 2, which leaves
    // 0 free to mean no device.
    for (size_t i = 0; i < ids_.size(); ++i)
        if (ids_[i] == id) return AudioDeviceID(i + 1);
    ids_.push_back(id);
    return AudioDeviceID(ids_.size());
}

std::optional<QAudioDevice> QtAudioOutputDirectory::device(AudioDeviceID handle) const {
    QByteArray id;
    {
        // The id is copied out under the lock, so the search through Qt's devices below runs
        // without holding it.
        std::lock_guard guard(lock_);
        if (handle == 0 || handle > ids_.size()) return std::nullopt;
        id = ids_[handle - 1];
    }
    for (const QAudioDevice& d : QMediaDevices::audioOutputs())
        if (d.id() == id) return d;
    return std::nullopt;
}

std::vector<AudioDeviceID> QtAudioOutputDirectory::deviceList() const {
    std::vector<AudioDeviceID> list;
    // Ids not met before get their handles here, in the order Qt lists them.
    for (const QAudioDevice& d : QMediaDevices::audioOutputs()) list.push_back(handleFor(d.id()));
    return list;
}

int QtAudioOutputDirectory::outputChannelCount(AudioDeviceID handle) const {
    auto d = device(handle);
    if (!d || d->mode() != QAudioDevice::Output) return 0;
    return std::max(d->maximumChannelCount(), 0);
}

std::optional<std::string> QtAudioOutputDirectory::string(AudioDeviceID handle, AudioDeviceProperty property) const {
    auto d = device(handle);
    if (!d) return std::nullopt;
    // Any property other than uid is answered with the description.
    const QByteArray text = property == AudioDeviceProperty::uid ? d->id() : d->description().toUtf8();
    if (text.isEmpty()) return std::nullopt;
    return text.toStdString();
}

std::optional<AudioDeviceID> QtAudioOutputDirectory::defaultOutput() const {
    const QAudioDevice d = QMediaDevices::defaultAudioOutput();
    if (d.isNull()) return std::nullopt;
    return handleFor(d.id());
}

int QtAudioOutputDirectory::compareNames(std::string_view a, std::string_view b) const {
    return localizedStandardCompare(a, b);
}

Connection QtAudioOutputDirectory::observeChanges(std::function<void()> handler) {
    return changed_.connect(std::move(handler));
}

}  // namespace velmorant
