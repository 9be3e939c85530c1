#pragma once
// Where the Program clock's due line for pictures sits against the arrivals of a steady source.
//
// A picture is due once it has waited as long as the sound does (the due line is the tick's
// time less the sound's wait). A source at Program's rate whose pictures arrive together with
// their sound therefore sits right on that line: a picture a little later than the sound it
// came with misses its tick, airs one tick late and leaves two pictures due on the next one,
// so arrival jitter of a few milliseconds turns into repeat-then-skip pairs. This lock learns
// the phase of the arrivals against the line and moves the line by a lead so that it falls
// midway between two arrivals: then every picture that arrives within half a frame of its
// steady time airs once, on its own tick.
//
// The lead follows the phase continuously, so that a lag between pictures and sound that
// wanders (a thread that hands one of them on wakes later on a loaded machine) keeps every
// picture on the same tick against its sound. It may move the line up to 35 ms (at least a
// frame and a quarter) either way, so that a lead that settled up to a frame from the sound's
// line still has room to wander; beyond that the line moves by a whole frame, which costs one
// repeat or skip. Sources at another rate have no steady phase; the lead is then held where it
// was.
namespace velmorant {

class PicturePhaseLock {
public:
    /// The lead before any picture was taken: the line as the sound's wait gives it, plus the
    /// few milliseconds a picture may come after its sound.
    static constexpr double initialLead = 0.004;

    /// Seconds added to the due line.
    double lead() const { return lead_; }
    /// A picture that arrived at `arrival` was taken at a due line (before the lead) of `line`,
    /// at a frame period of `period` seconds.
    void taken(double line, double arrival, double period);
    /// Moves the line a frame later, unless that would take it too far from the sound's.
    void moveLater(double period);
    /// Moves the line a frame earlier, unless that would take it too far from the sound's;
    /// whether it moved.
    bool moveEarlier(double period);
    /// Forgets the phase learnt (another source); the lead stays until a new one is learnt.
    void forgetPhase() { cosine_ = sine_ = 0; }

private:
    /// How far the lead may move the line from the sound's at a frame period of `period`.
    static double furthest(double period);

    double lead_ = initialLead;
    // The arrivals' phase as a smoothed unit vector: its angle is the mean wait past the line
    // modulo a period, its length how steady that wait is.
    double cosine_ = 0, sine_ = 0;
};

}  // namespace velmorant
