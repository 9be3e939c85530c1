#include "replay/qtaudio/QtAudioOutput.h"

#include <mutex>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QThread>

namespace velmorant {

namespace {

/// Hands the sink whatever the render function makes, always the full request.
class RenderDevice final : public QIODevice {
public:
    explicit RenderDevice(const AudioOutput::Render* render) : render_(render) {}
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 1 << 20; }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 frames = maxSize / qint64(2 * sizeof(float));
        if (frames <= 0) return 0;
        if (*render_) (*render_)(reinterpret_cast<float*>(data), frames);
        else std::fill_n(reinterpret_cast<float*>(data), frames * 2, 0.0f);
        return frames * qint64(2 * sizeof(float));
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const AudioOutput::Render* render_;
};

}  // namespace

struct QtAudioOutput::Impl {
    QThread thread;
    QObject* context = nullptr;  // lives on `thread`
    Render render;
    std::function<void()> configurationChanged;
    std::optional<std::string> uid;
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    double volume = 1.0;
    // Owned by `thread`:
    std::unique_ptr<QMediaDevices> devices;
    std::unique_ptr<QAudioSink> sink;
    std::unique_ptr<RenderDevice> io;

    template <class F>
    void onThread(F&& f) {
        QMetaObject::invokeMethod(context, std::forward<F>(f), Qt::BlockingQueuedConnection);
    }

    void changed() {
        if (!sink) return;
        auto handler = configurationChanged;
        if (handler && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), [handler] { handler(); }, Qt::QueuedConnection);
    }

    static std::optional<QAudioDevice> find(const std::optional<std::string>& uid) {
        if (!uid) {
            auto d = QMediaDevices::defaultAudioOutput();
            return d.isNull() ? std::nullopt : std::optional(d);
        }
        for (const auto& d : QMediaDevices::audioOutputs())
            if (d.id().toStdString() == *uid) return d;
        return std::nullopt;
    }
};

QtAudioOutput::QtAudioOutput() : impl_(std::make_unique<Impl>()) {
    impl_->thread.setObjectName("audio-output");
    impl_->context = new QObject();
    impl_->context->moveToThread(&impl_->thread);
    impl_->thread.start(QThread::TimeCriticalPriority);
    Impl* impl = impl_.get();
    impl_->onThread([impl] {
        impl->devices = std::make_unique<QMediaDevices>();
        QObject::connect(impl->devices.get(), &QMediaDevices::audioOutputsChanged, impl->context, [impl] {
            // The device in use went away, or the default moved while we follow it.
            auto now = Impl::find(impl->uid);
            if (!now || now->id() != impl->device.id()) impl->changed();
        });
    });
}

QtAudioOutput::~QtAudioOutput() {
    stop();
    Impl* impl = impl_.get();
    impl_->onThread([impl] { impl->devices.reset(); });
    impl_->thread.quit();
    impl_->thread.wait();
    delete impl_->context;
}

void QtAudioOutput::setRender(Render render) {
    Impl* impl = impl_.get();
    impl_->onThread([impl, &render] { impl->render = std::move(render); });
}

void QtAudioOutput::setConfigurationChangeHandler(std::function<void()> handler) {
    Impl* impl = impl_.get();
    impl_->onThread([impl, &handler] { impl->configurationChanged = std::move(handler); });
}

std::optional<std::string> QtAudioOutput::start() {
    Impl* impl = impl_.get();
    std::optional<std::string> error;
    impl_->onThread([impl, &error] {
        if (impl->device.isNull()) {
            error = "no sound output device";
            return;
        }
        QAudioFormat format;
        format.setSampleRate(48000);
        format.setChannelCount(2);
        format.setSampleFormat(QAudioFormat::Float);
        if (!impl->device.isFormatSupported(format)) {
            error = "the device does not play 48 kHz stereo float";
            return;
        }
        impl->sink = std::make_unique<QAudioSink>(impl->device, format);
        // Pull mode is serviced by this thread's event loop, not a real-time callback: a
        // buffer of 50 ms rides out scheduling delays without adding much to the latency.
        impl->sink->setBufferSize(qsizetype(48000 * 2 * sizeof(float) / 20));
        impl->sink->setVolume(impl->volume);
        impl->io = std::make_unique<RenderDevice>(&impl->render);
        impl->io->open(QIODevice::ReadOnly);
        QObject::connect(impl->sink.get(), &QAudioSink::stateChanged, impl->context, [impl](QAudio::State state) {
            if (state == QAudio::StoppedState && impl->sink && impl->sink->error() != QAudio::NoError) impl->changed();
        });
        impl->sink->start(impl->io.get());
        if (impl->sink->error() != QAudio::NoError) {
            error = "the sound output did not start (error " + std::to_string(int(impl->sink->error())) + ")";
            impl->sink.reset();
            impl->io.reset();
        }
    });
    return error;
}

void QtAudioOutput::stop() {
    Impl* impl = impl_.get();
    impl_->onThread([impl] {
        if (impl->sink) {
            QObject::disconnect(impl->sink.get(), nullptr, impl->context, nullptr);
            impl->sink->stop();
        }
        impl->sink.reset();
        impl->io.reset();
    });
}

bool QtAudioOutput::selectDevice(const std::optional<std::string>& uid) {
    Impl* impl = impl_.get();
    bool found = false;
    impl_->onThread([impl, &uid, &found] {
        if (auto device = Impl::find(uid)) {
            impl->device = *device;
            impl->uid = uid;
            found = true;
        }
    });
    return found;
}

void QtAudioOutput::reconnect() {
    Impl* impl = impl_.get();
    impl_->onThread([impl] {
        if (auto device = Impl::find(impl->uid)) impl->device = *device;
        else impl->device = QMediaDevices::defaultAudioOutput();
    });
}

void QtAudioOutput::setVolume(double volume) {
    Impl* impl = impl_.get();
    impl_->onThread([impl, volume] {
        impl->volume = volume;
        if (impl->sink) impl->sink->setVolume(volume);
    });
}

}  // namespace velmorant
