/*
 * MediaFixture installs a player factory in its constructor; when the coordinator is built, the
 * factory makes the two scripted players and keeps a pointer to each. A transport call from the
 * coordinator then changes the scripted status and adds a line to a call log, which the test
 * compares and clears. Status, position and log share one lock that is not recursive, so methods
 * that hold it must not call others that take it. Media time and the scheduler's time are separate
 * and are moved separately.
 */
#pragma once
// A coordinator whose Program and preview media players are scripted: each records what it is
// asked, reports the status a test gives it, and calls a cue's first-picture callback only when
// the test says so. The clock is moved by hand; the library is the real one over files the
// test writes.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "CoordinatorFixture.h"
#include "base/HostTime.h"
#include "media/MediaLibrary.h"
#include "media/MediaPlayer.h"
#include "program/ProgramBus.h"
#include "support/TestSupport.h"

namespace velmorant::test {

/// A tick driver that never ticks.
class NoTicks final : public MediaPlayer::TickDriver {
public:
    // The callback is dropped, so nothing in the base player runs by time and the status changes
    // through calls and scripting alone.
    std::unique_ptr<Handle> start(SerialQueue&, std::function<void()>) override { return std::make_unique<Handle>(); }
};

class ScriptedMediaPlayer final : public MediaPlayer {
public:
    // Keeps the arguments of the latest cue as they were passed; `at` is stored here before
    // negative values are raised to zero.
    struct Cue {
        MediaPlaylist playlist;
        int item = 0;
        double at = 0;
        bool autoplay = false;
        bool skipsUnplayable = false;
    };

    // The base is initialised before the members, so it must be given `assets` unmoved; `assets_`
    // takes it over afterwards.
    ScriptedMediaPlayer(std::shared_ptr<ProgramBus> bus, const std::string& name, bool isPreview, Assets assets)
        : MediaPlayer(std::move(bus), name, isPreview, assets, Options{&HostClock::system(), std::make_shared<NoTicks>()}),
          assets_(std::move(assets)) {}

    // ---- Scripting.
    /// The next loads report the item unplayable.
    bool failsToLoad = false;
    void setStatus(MediaPlayerStatus status, double seconds) {
        std::lock_guard guard(lock_);
        status_ = std::move(status);
        seconds_ = seconds;
    }
    // `change` runs with the lock held, so it must not call the player: locking a std::mutex twice
    // from one thread is undefined.
    void changeStatus(const std::function<void(MediaPlayerStatus&)>& change) {
        std::lock_guard guard(lock_);
        change(status_);
    }
    /// Shows the cued item's first picture: its callback runs (once).
    void showFirstFrame() {
        // The slot is emptied before the callback runs. A second call then does nothing, and a
        // callback that cues again can store a new one without losing it.
        auto callback = std::exchange(firstFrame_, nullptr);
        if (callback) callback();
    }
    std::vector<std::string> calls() const {
        std::lock_guard guard(lock_);
        return calls_;
    }
    void clearCalls() {
        std::lock_guard guard(lock_);
        calls_.clear();
    }
    std::optional<Cue> lastCue() const {
        std::lock_guard guard(lock_);
        return lastCue_;
    }
    std::optional<MediaPlaylist> adopted() const {
        std::lock_guard guard(lock_);
        return adopted_;
    }

    // ---- The player's transport.
    void play(const MediaPlaylist& playlist, int startAt) override {
        load(playlist, startAt, 0, true);
        // The start index is logged as asked for, before `load` clamps it, so tests see what the
        // coordinator chose.
        record("play " + playlist.name + " from " + std::to_string(startAt));
    }
    void cue(const MediaPlaylist& playlist, int item, double at, bool autoplay, bool skipsUnplayable,
             std::function<void()> onFirstFrame) override {
        // `load` takes the lock itself and must finish before the guard below is made.
        load(playlist, item, std::max(at, 0.0), autoplay);
        std::lock_guard guard(lock_);
        lastCue_ = Cue{playlist, item, at, autoplay, skipsUnplayable};
        firstFrame_ = std::move(onFirstFrame);
        calls_.push_back("cue");
    }
    void play() override {
        changeStatus([](MediaPlayerStatus& status) { status.isPlaying = true; });
        record("play");
    }
    void pause() override {
        changeStatus([](MediaPlayerStatus& status) { status.isPlaying = false; });
        record("pause");
    }
    void stop(std::function<void()> then) override {
        changeStatus([](MediaPlayerStatus& status) { status.isPlaying = false; });
        record("stop");
        // Runs at once on the calling thread and after the lock is released, so it may use the
        // player.
        if (then) then();
    }
    void seek(double to) override {
        {
            // The inner block frees the lock before `record` takes it again. The position inside
            // `status_` is not touched, so a test that needs both in step sets both.
            std::lock_guard guard(lock_);
            seconds_ = to;
        }
        std::ostringstream text;
        // Stream output gives "seek 0" and "seek 5.5", where std::to_string would give "seek
        // 0.000000".
        text << "seek " << to;
        record(text.str());
    }
    void snapshot(std::function<void(const MediaPlayerStatus&, double)> reader) override {
        const auto [status, seconds] = statusAndSeconds();
        reader(status, seconds);
    }
    void playlistDidChange(const MediaPlaylist& playlist) override {
        std::lock_guard guard(lock_);
        adopted_ = playlist;
        calls_.push_back("playlistDidChange " + playlist.name);
    }
    std::pair<MediaPlayerStatus, double> statusAndSeconds() const override {
        std::lock_guard guard(lock_);
        return {status_, seconds_};
    }

private:
    void record(std::string call) {
        std::lock_guard guard(lock_);
        calls_.push_back(std::move(call));
    }
    void load(const MediaPlaylist& playlist, int item, double at, bool playing) {
        // The asset callback is called before locking, so it runs without the player's lock.
        const auto assets = assets_();
        std::lock_guard guard(lock_);
        // Starting from a fresh status clears what the last item left, such as `ended` or a
        // scripted position.
        MediaPlayerStatus status;
        status.playlistID = playlist.id;
        if (!playlist.items.empty()) {
            // An index of 7 in a list of three becomes 2, and -1 becomes 0. An empty list is kept
            // out above, because std::clamp needs its upper bound not to be below the lower one.
            const int index = std::clamp(item, 0, int(playlist.items.size()) - 1);
            status.itemIndex = index;
            const Uuid assetID = playlist.items[size_t(index)].assetID;
            status.assetID = assetID;
            if (const auto found = assets.find(assetID); found != assets.end()) {
                status.assetName = found->second.name;
                status.isImage = found->second.kind == MediaKind::image;
                status.duration = found->second.duration;
            }
        }
        status.isPlaying = playing && !failsToLoad;
        status.unplayable = failsToLoad;
        status_ = status;
        seconds_ = at;
    }

    const Assets assets_;
    mutable std::mutex lock_;
    MediaPlayerStatus status_;
    double seconds_ = 0;
    std::vector<std::string> calls_;
    std::optional<Cue> lastCue_;
    std::optional<MediaPlaylist> adopted_;
    std::function<void()> firstFrame_;
};

class MediaFixture : public CoordinatorFixture {
protected:
    MediaFixture() {
        // The clock and the factory are set in the constructor, so they are in place before a
        // derived SetUp calls build().
        clock = &hostClock;
        makeMediaPlayer = [this](std::shared_ptr<ProgramBus> bus, const std::string& name, bool isPreview,
                                 MediaPlayer::Assets assets) -> std::shared_ptr<MediaPlayer> {
            auto player = std::make_shared<ScriptedMediaPlayer>(std::move(bus), name, isPreview, std::move(assets));
            (isPreview ? preview : program) = player;
            return player;
        };
    }

    MediaLibrary& library() { return *coordinator->mediaLibrary(); }
    ProgramBus& bus() { return *coordinator->programBus(); }

    /// A library asset; its file is written unless `onDisk` is false.
    Uuid addAsset(const std::string& name, MediaKind kind = MediaKind::video, bool onDisk = true,
                  double duration = 10) {
        MediaAsset asset;
        asset.name = name;
        asset.kind = kind;
        asset.duration = duration;
        // The file is named after the asset, so two assets of the same name share one file, and
        // removing it for one removes it for both.
        asset.url = folder.path() / (name + ".bin");
        if (onDisk) writeText(asset.url, "media bytes");
        library().mutate([&](MediaLibrary::Document& document) { document.assets.push_back(asset); });
        executor.drain();
        return asset.id;
    }
    /// A playlist of the assets, stored in the library (and so in the model's document).
    MediaPlaylist addPlaylist(const std::string& name, const std::vector<Uuid>& assets, bool loops = false,
                              PlaylistKind kind = PlaylistKind::custom) {
        MediaPlaylist playlist;
        playlist.name = name;
        playlist.kind = kind;
        playlist.loopAll = loops;
        for (const Uuid& asset : assets) playlist.append(asset);
        library().mutate([&](MediaLibrary::Document& document) { document.playlists.push_back(playlist); });
        executor.drain();
        // The caller gets a copy; editing it leaves the stored playlist as it was.
        return playlist;
    }
    /// Removes an asset's file, so the library finds it missing at its next look.
    void removeFile(const Uuid& asset) { std::filesystem::remove(library().assetsByID().at(asset).url); }

    std::vector<std::pair<std::string, std::string>> alerts() const {
        std::vector<std::pair<std::string, std::string>> list;
        for (const auto& alert : state->alertsModel.alerts()) list.emplace_back(alert.title, alert.detail);
        return list;
    }
    // Moves the media clock alone, in nanoseconds: 0.4 becomes 400000000. Time limits run on the
    // scheduler and are not brought nearer.
    void advanceClock(double seconds) { hostClock.advance(int64_t(seconds * 1e9)); }

    TestHostClock hostClock;
    // Filled by the factory, so both are null until the coordinator has made its players.
    std::shared_ptr<ScriptedMediaPlayer> program, preview;
};

}  // namespace velmorant::test
