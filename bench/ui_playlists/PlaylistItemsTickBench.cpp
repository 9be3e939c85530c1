// The playlist panel at each media clock tick, offscreen: a 1,000-item playlist with item 500 on
// Program, scrolled to it, the position moving by 50 ms per tick (the status publishes at 20 Hz)
// and the events of the tick processed, which repaints the Program row's time left. Beside it a
// bare QLabel whose text changes as often. The panel should stay within 3× of the label and
// under 0.02 of the 50 ms tick (1 ms) per tick.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>

#include "AppTestSupport.h"
#include "OffscreenApplication.h"
#include "app/AppState.h"
#include "ui/playlists/MediaPlaylistSection.h"

namespace velmorant {
namespace {

constexpr int itemCount = 1000;
constexpr int onProgram = 499;

void BM_PlaylistItems_PositionTick(benchmark::State& state) {
    test::offscreenApplication();
    auto model = test::makeState();
    MediaDocument document;
    MediaPlaylist playlist;
    playlist.kind = PlaylistKind::preShow;
    playlist.name = "Pre-Show";
    for (int i = 0; i < itemCount; ++i) {
        MediaAsset asset;
        asset.name = "Clip " + std::to_string(i);
        asset.duration = 60;
        document.assets.push_back(asset);
        playlist.append(asset.id);
    }
    document.playlists.push_back(playlist);
    model->mediaModel.mediaDocument.forceSet(document);
    ProgramStatus program = model->program();
    program.source = ProgramSource::media;
    model->program.set(program);
    MediaStatus media;
    media.player.playlistID = playlist.id;
    media.player.itemIndex = onProgram;
    media.player.assetID = playlist.items[onProgram].assetID;
    media.player.duration = 60;
    media.itemCount = itemCount;
    model->media.set(media);

    MediaPlaylistSection section(*model, false);
    section.resize(480, 600);
    section.show();
    section.itemsView()->scrollTo(section.itemsView()->itemsModel().index(onProgram));
    QApplication::processEvents();
    double position = 0;
    for (auto _ : state) {
        position = position >= 59 ? 0 : position + 0.05;
        ClocksSnapshot next = model->clocks.snapshot();
        next.mediaPosition = position;
        model->clocks.apply(next);
        QApplication::processEvents();
    }
    state.counters["rowsPainted"] = section.itemsView()->delegate().paints;
}
BENCHMARK(BM_PlaylistItems_PositionTick)->Unit(benchmark::kMicrosecond);

void BM_BareLabel_PositionTick(benchmark::State& state) {
    test::offscreenApplication();
    QLabel label;
    label.resize(480, 40);
    label.show();
    QApplication::processEvents();
    double position = 0;
    for (auto _ : state) {
        position = position >= 59 ? 0 : position + 0.05;
        label.setText(QString::number(position, 'f', 2));
        QApplication::processEvents();
    }
}
BENCHMARK(BM_BareLabel_PositionTick)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmorant
