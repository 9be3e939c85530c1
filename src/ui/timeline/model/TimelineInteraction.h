#pragma once
// The timeline's short-lived pointer state, shared by its canvas, bar and footer: what the
// pointer hovers, drags, pinches or trims, and the two fields that shape a window the operator
// has taken over. The observed fields notify only when their value changes, except `trim`,
// which notifies on every write; the bookkeeping fields are plain and never notify. Main thread
// only; nothing of it is saved.
#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

#include "app/InterfaceRecords.h"
#include "base/FrameRange.h"
#include "replay/ReplayMarker.h"

namespace velmorant {

/// A removed range (half-open) whose edge is being dragged: `start` moves its first removed
/// frame, `end` the frame one past its last.
struct TimelineTrim {
    HalfOpenFrameRange range;
    CutEdge edge = CutEdge::start;
    bool operator==(const TimelineTrim&) const = default;

    /// Frames that would stay removed with the dragged edge at `to`; none once it reaches or
    /// passes the opposite edge.
    int64_t framesStayingRemoved(int64_t to) const;
};

class TimelineInteraction : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<qint64> hoverFrame READ hoverFrame WRITE setHoverFrame NOTIFY hoverFrameChanged)
    Q_PROPERTY(std::optional<qint64> archiveRightEdge READ archiveRightEdge WRITE setArchiveRightEdge NOTIFY
                   archiveRightEdgeChanged)
    Q_PROPERTY(bool customTracksLive READ customTracksLive WRITE setCustomTracksLive NOTIFY customTracksLiveChanged)
    Q_PROPERTY(std::optional<velmorant::TimelineTrim> trim READ trim WRITE setTrim NOTIFY trimChanged)
    Q_PROPERTY(std::optional<qint64> trimTo READ trimTo WRITE setTrimTo NOTIFY trimToChanged)

public:
    explicit TimelineInteraction(QObject* parent = nullptr) : QObject(parent) {}

    /// The frame under the pointer over the frame area.
    std::optional<qint64> hoverFrame() const { return hoverFrame_; }
    void setHoverFrame(std::optional<qint64> frame);
    /// Right edge of a taken-over window over an archive; none: the archive's last frame.
    std::optional<qint64> archiveRightEdge() const { return archiveRightEdge_; }
    void setArchiveRightEdge(std::optional<qint64> frame);
    /// A taken-over window over live footage whose right edge moves with live.
    bool customTracksLive() const { return customTracksLive_; }
    void setCustomTracksLive(bool tracks);
    std::optional<TimelineTrim> trim() const { return trim_; }
    /// Notifies on every write, equal or not.
    void setTrim(std::optional<TimelineTrim> trim);
    /// Where the dragged edge would go if the drag ended now.
    std::optional<qint64> trimTo() const { return trimTo_; }
    void setTrimTo(std::optional<qint64> frame);

    // Bookkeeping of gestures and requests: never observed.
    /// Where the current range drag began.
    std::optional<int64_t> dragStartFrame;
    /// The window span in seconds when the current pinch began.
    std::optional<double> magnifyBase;
    /// The marker the current press began on.
    std::optional<ReplayMarker> pressedMarker;
    /// Key of the canvas's last thumbnail request.
    std::string lastThumbKey;
    /// The canvas pushed the resize cursor and owes its pop.
    bool resizeCursor = false;

Q_SIGNALS:
    void hoverFrameChanged();
    void archiveRightEdgeChanged();
    void customTracksLiveChanged();
    void trimChanged();
    void trimToChanged();

private:
    std::optional<qint64> hoverFrame_;
    std::optional<qint64> archiveRightEdge_;
    bool customTracksLive_ = false;
    std::optional<TimelineTrim> trim_;
    std::optional<qint64> trimTo_;
};

}  // namespace velmorant
