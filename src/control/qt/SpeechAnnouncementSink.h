#pragma once
// The deck's voice through Qt TextToSpeech (speech-dispatcher on this computer). Silent and
// harmless when no speech engine answers: then every line is dropped. A high-priority line
// stops what is being said; a normal one waits for it, in order.
#include <deque>
#include <memory>

#include <QObject>
#include <QString>

#include "control/AnnouncementSink.h"

class QTextToSpeech;

namespace velmorant {

class SpeechAnnouncementSink final : public QObject, public AnnouncementSink {
public:
    /// `engine`: a Qt speech engine by name; empty: the default one.
    explicit SpeechAnnouncementSink(const QString& engine = {}, QObject* parent = nullptr);
    ~SpeechAnnouncementSink() override;

    void announce(const std::string& text, bool high) override;
    /// A speech engine answered and has not failed since.
    bool speaks() const;
    /// Lines waiting behind the one being said.
    size_t waiting() const { return waiting_.size(); }

private:
    void stateChanged();

    QTextToSpeech* speech_ = nullptr;
    std::deque<QString> waiting_;
};

}  // namespace velmorant
