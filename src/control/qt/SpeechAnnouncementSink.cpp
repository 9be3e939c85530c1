/*
 * Speaks announcements through Qt's text-to-speech: a high one replaces everything spoken or
 * queued, others wait their turn in `waiting_` until the engine is Ready.
 */
#include "control/qt/SpeechAnnouncementSink.h"

#include <QTextToSpeech>

namespace velmorant {

SpeechAnnouncementSink::SpeechAnnouncementSink(const QString& engine, QObject* parent) : QObject(parent) {
    const QStringList engines = QTextToSpeech::availableEngines();
    // An unavailable engine name gets no fallback to the default engine: nothing is created or
    // connected.
    if (engines.isEmpty() || (!engine.isEmpty() && !engines.contains(engine))) return;
    speech_ = engine.isEmpty() ? new QTextToSpeech(this) : new QTextToSpeech(engine, this);
    connect(speech_, &QTextToSpeech::stateChanged, this, [this] { stateChanged(); });
}

SpeechAnnouncementSink::~SpeechAnnouncementSink() = default;

bool SpeechAnnouncementSink::speaks() const { return speech_ && speech_->state() != QTextToSpeech::Error; }

void SpeechAnnouncementSink::announce(const std::string& text, bool high) {
    if (!speaks() || text.empty()) return;
    const QString line = QString::fromStdString(text);
    if (high) {
        // Emptied before stop(), or the resulting Ready state could start an old line through
        // stateChanged().
        waiting_.clear();
        speech_->stop();
        speech_->say(line);
        return;
    }
    // say() would cut off the line being spoken.
    if (speech_->state() == QTextToSpeech::Speaking) {
        waiting_.push_back(line);
        return;
    }
    speech_->say(line);
}

void SpeechAnnouncementSink::stateChanged() {
    if (speech_->state() == QTextToSpeech::Error) {
        waiting_.clear();
        return;
    }
    // One line per Ready: with B and C waiting behind A, A's end starts B, and B's end starts C.
    if (speech_->state() != QTextToSpeech::Ready || waiting_.empty()) return;
    const QString next = waiting_.front();
    waiting_.pop_front();
    speech_->say(next);
}

}  // namespace velmorant
