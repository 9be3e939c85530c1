#include "app/MediaSwitcherTake.h"

namespace velmorant {

MediaTakeValues mediaTakeValues(const MediaCue& cue, const std::optional<MediaPlaylist>& playlist,
                                double previewPosition) {
    MediaTakeValues values;
    values.source = playlist ? playlist->id : cue.assetID;
    values.name = playlist ? playlist->name : cue.name;
    values.item = playlist ? cue.itemIndex : 0;
    values.at = cue.isImage ? 0 : previewPosition;
    values.needsCue = !(cue.isImage && !playlist);
    return values;
}

std::shared_ptr<MediaSwitcherTake> MediaSwitcherTake::start(Path path, Uuid input, MediaTakeValues values,
                                                            bool transition, std::function<MediaTakeHost*()> host,
                                                            MainScheduler& scheduler, std::function<double()> now) {
    std::shared_ptr<MediaSwitcherTake> take(
        new MediaSwitcherTake(path, input, std::move(values), transition, std::move(host), scheduler, std::move(now)));
    take->deadline_ = take->now_() + readySeconds;
    // The first look happens on the main thread's next turn, as a task started there would.
    take->schedulePoll(0);
    return take;
}

MediaSwitcherTake::MediaSwitcherTake(Path path, Uuid input, MediaTakeValues values, bool transition,
                                     std::function<MediaTakeHost*()> host, MainScheduler& scheduler,
                                     std::function<double()> now)
    : path_(path),
      input_(input),
      values_(std::move(values)),
      transition_(transition),
      host_(std::move(host)),
      scheduler_(scheduler),
      now_(std::move(now)) {}

void MediaSwitcherTake::cancel() {
    if (cancelled_ || finished_) return;
    cancelled_ = true;
    // A cancelled wait counts as over: the take looks once more and stops at its next check.
    if (!waitingForCue_) schedulePoll(0);
}

void MediaSwitcherTake::schedulePoll(double seconds) {
    std::weak_ptr<MediaSwitcherTake> weak = weak_from_this();
    nextPoll_ = scheduler_.after(seconds, [weak] {
        if (auto take = weak.lock()) take->poll();
    });
}

void MediaSwitcherTake::finish() {
    finished_ = true;
    nextPoll_.reset();
}

void MediaSwitcherTake::refuseNotReady(MediaTakeHost& host) {
    host.refuse(values_.name + " isn't ready yet", "It is in the inputs. Cut to it when its tile shows a picture.");
}

void MediaSwitcherTake::poll() {
    if (finished_ || waitingForCue_) return;
    MediaTakeHost* host = host_();
    if (!host) return finish();
    if (host->inputReady(input_)) {
        const bool cues = path_ == Path::switcher
                              ? values_.needsCue
                              : values_.needsCue && (values_.item != 0 || values_.at > 0.04);
        if (!cues) {
            if (path_ == Path::switcher) return cueLoaded(true);
            return finish();
        }
        waitingForCue_ = true;
        std::weak_ptr<MediaSwitcherTake> weak = weak_from_this();
        host->cue(input_, values_.item, values_.at, path_ == Path::direct, cueSeconds, [weak](bool loaded) {
            if (auto take = weak.lock()) take->cueLoaded(loaded);
        });
        return;
    }
    if (cancelled_) return finish();
    if (path_ == Path::switcher) {
        if (!host->inputKnown(input_)) return finish();
        if (now_() > deadline_) {
            refuseNotReady(*host);
            return finish();
        }
    } else if (now_() >= deadline_) {
        return finish();
    }
    schedulePoll(pollSeconds);
}

void MediaSwitcherTake::cueLoaded(bool loaded) {
    waitingForCue_ = false;
    if (finished_) return;
    // The direct path's cue plays on whatever it answers.
    if (path_ == Path::direct) return finish();
    MediaTakeHost* host = host_();
    if (!host) return finish();
    if (!loaded) {
        refuseNotReady(*host);
        return finish();
    }
    if (cancelled_ || host->inputIsLive(input_)) return finish();
    host->switchTo(input_, transition_);
    finish();
}

}  // namespace velmorant
