/*
 * Holds the test devices and swaps the file device while others may be reading the list. The
 * pattern devices are fixed at construction and read without a lock; only fileDevice_ changes,
 * under mutex_. Stopping the old device and telling the listeners both happen after that lock is
 * released.
 */
#include "capture/MockCaptureProvider.h"

namespace velmorant {

MockCaptureProvider::MockCaptureProvider(const CaptureFormat& defaultFormat,
                                         std::optional<std::filesystem::path> sampleFile, HostClock& clock)
    : clock_(clock),
      patternDevice_(std::make_shared<MockCaptureDevice>(MockCaptureDevice::Source::testPattern(), defaultFormat, 1, clock)),
      secondPatternDevice_(
          std::make_shared<MockCaptureDevice>(MockCaptureDevice::Source::testPattern(), defaultFormat, 2, clock)) {
    if (sampleFile)
        fileDevice_ = std::make_shared<MockCaptureDevice>(MockCaptureDevice::Source::sampleFile(std::move(*sampleFile)),
                                                          defaultFormat, 1, clock);
}

std::vector<std::shared_ptr<CaptureDevice>> MockCaptureProvider::devices() const {
    std::vector<std::shared_ptr<CaptureDevice>> list{patternDevice_, secondPatternDevice_};
    if (auto file = fileDevice()) list.push_back(std::move(file));
    return list;
}

std::shared_ptr<MockCaptureDevice> MockCaptureProvider::fileDevice() const {
    std::lock_guard g(mutex_);
    return fileDevice_;
}

// Building a device does not open its file, so an unreadable path is accepted here and fails at
// start.
void MockCaptureProvider::setSampleFile(std::optional<std::filesystem::path> url, const CaptureFormat& defaultFormat) {
    std::shared_ptr<MockCaptureDevice> replaced;
    {
        std::lock_guard g(mutex_);
        // Paths compare by their text, so another spelling of the same file counts as a new one.
        // On a match the existing device also keeps its default format.
        if (url && fileDevice_ && fileDevice_->source() == MockCaptureDevice::Source::sampleFile(*url)) return;
        replaced = std::move(fileDevice_);
        if (url)
            fileDevice_ = std::make_shared<MockCaptureDevice>(MockCaptureDevice::Source::sampleFile(std::move(*url)),
                                                              defaultFormat, 1, clock_);
    }
    // Stopped outside the lock: stopping waits for the device's queue.
    if (replaced) replaced->stop();
    // A listener may call devices(), which takes mutex_, so it must not be held here.
    notifyDevicesDidChange();
}

}  // namespace velmorant
