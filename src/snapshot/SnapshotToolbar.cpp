/*
 * Draws the toolbar in several sample stream states, with the related sheets, into one PNG. The
 * run checks for an output path, then passes a callback to the wait hook; that callback renders
 * the pieces, composes them, writes the file and winds the run down. The pieces are drawn by
 * changing the live model and building new widgets for each state, so the order of steps matters:
 * the samples build on one another, and the former stream status is saved first and put back after
 * the go-live sheets. A piece without an image is left out of the layout.
 */
#include "snapshot/SnapshotToolbar.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "control/DeckKeyMap.h"
#include "control/KeyHelpGroups.h"
#include "diagnostics/PerfMonitor.h"
#include "settings/AppSettings.h"
#include "ui/alerts/KeyHelpSheet.h"
#include "ui/frame/InputButton.h"
#include "ui/frame/LibraryMenu.h"
#include "ui/frame/OutputToggle.h"
#include "ui/frame/RecordControls.h"
#include "ui/frame/StreamControls.h"
#include "ui/frame/WindowSheets.h"
#include "ui/golive/GoLiveSheet.h"
#include "snapshot/model/SnapshotArgs.h"
#include "ui/kit/model/Fonts.h"
#include "ui/settingsviews/KeyboardSettings.h"
#include "ui/kit/QtText.h"

namespace velmorant {

using namespace SnapshotComposite;

namespace {

constexpr int rowHeight = 52;
constexpr int goLiveWidth = 480;
constexpr int keyReferenceWidth = 560;
constexpr int padding = 16;
// `rowGap` separates what is stacked (rows, go-live sheets, the band below the rows); `pieceGap`
// separates what stands side by side in the band.
constexpr int rowGap = 16;
constexpr int pieceGap = 24;
// 12 minutes 3 seconds. The live start time and the stream clock both derive from it, so they
// agree in the picture.
constexpr double liveSeconds = 723;

// The reference's closing caption, as the keyboard settings word it on this platform (there is
// no Full Keyboard Access here).
constexpr const char* keyHelpCaption =
    "This window can stay open while you work. Single keys work while the deck window is key. While you type in a "
    "field they type text; press Esc to return to deck keys. Delete never removes from the timeline while a list has "
    "focus; click the timeline first.";

QLabel* captionLabel(const QString& text, ColorScheme scheme, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Fonts::caption());
    // A changed copy of the label's own palette, so the secondary ink stays with this label and
    // its parent keeps its colours.
    QPalette ink = label->palette();
    ink.setColor(QPalette::WindowText, Theme::secondary(scheme));
    label->setPalette(ink);
    return label;
}

/// The shell actions every row shares: the drawer shown on the media tab, every action inert.
DeckShellActions sampleShell() {
    DeckShellActions shell;
    shell.isDrawerPresented = true;
    shell.drawerTab = ShelfTab::media;
    shell.toggleDrawer = [] {};
    shell.openTab = [](ShelfTab) {};
    shell.showKeyHelp = [] {};
    shell.showChecklist = [] {};
    shell.showEditHistory = [] {};
    return shell;
}

/// A piece drawn on the panel colour: kept when the renderer gave an image.
std::optional<QImage> onPanel(QWidget& piece, ColorScheme scheme, std::optional<int> width = std::nullopt) {
    setBackground(piece, panelColor(scheme));
    QImage image = SnapshotComposite::render(piece, width);
    // A null image becomes an absent value, so `compose` need only test for presence.
    if (image.isNull()) return std::nullopt;
    return image;
}

}  // namespace

// ---- The sample rows.

const std::vector<ToolbarSample>& ToolbarSample::rows() {
    // The order must match the cases in `apply`, which knows a row only by its index. A further
    // row without a case there would be drawn with the stream of the row before it.
    static const std::vector<ToolbarSample> samples{
        {"Unconfigured", false, false},
        {"Configured, offline", false, false},
        {"Connecting", false, false},
        {"Live, Output on", true, false},
        {"Failed, operator mode", false, true},
    };
    return samples;
}

void ToolbarSample::apply(size_t index, AppState& state, Date now) {
    // A copy is edited and set back whole, so fields a case does not touch carry over from the row
    // before. "Connecting", for example, keeps the destination and bitrates set by "Configured,
    // offline"; applying a later row alone would lack them.
    StreamStatus stream = state.stream();
    switch (index) {
        case 0:
            stream.isConfigured = false;
            stream.state = StreamState::offline();
            break;
        case 1:
            // The state is not set here: it is still offline from the first row.
            stream.isConfigured = true;
            stream.hasKey = true;
            stream.destination = StreamDestinationKind::youtube;
            stream.resolutionName = "1920\u00D71080";
            stream.videoBitrateMbps = 6.0;
            stream.audioBitrate = 160000;
            break;
        case 2: stream.state = StreamState::connecting(); break;
        case 3: {
            // The cast is needed because a duration counted in `double` does not convert
            // implicitly to the clock's whole ticks. With `now` at 12:00:00 the stream went live
            // at 11:47:57.
            const auto since = now - std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(liveSeconds));
            stream.state = StreamState::live(since);
            // Only the stream time is changed in the copy, so the other clocks are applied with
            // the values they had.
            ClocksSnapshot clocks = state.clocks.snapshot();
            clocks.streamElapsedSeconds = liveSeconds;
            state.clocks.apply(clocks);
            break;
        }
        case 4: stream.state = StreamState::failed("Connection refused"); break;
        // An index without a sample leaves before the `set` below, so the model stays untouched.
        default: return;
    }
    state.stream.set(std::move(stream));
}

// ---- The toolbar snapshot.

namespace ToolbarSnapshot {

// "1400x900" gives 1400. In "x900" the piece before the "x" is empty and is skipped, so the result
// is 900.
std::optional<int> widthFromSize(std::string_view size) {
    std::string_view first;
    size_t start = 0;
    while (start <= size.size()) {
        // Without a further "x", `find` answers `npos`; clamping it to the length makes the rest
        // of the text the last piece and lets the next `start` end the loop.
        const size_t end = std::min(size.find('x', start), size.size());
        if (end > start) {
            first = size.substr(start, end - start);
            break;
        }
        start = end + 1;
    }
    const std::optional<double> width = decimalNumber(first);
    // NaN passes both comparisons, so only `isfinite` rejects it. The upper bound also keeps the
    // rounded value within `int`.
    if (!width || !std::isfinite(*width) || *width <= 0 || *width > largestRowWidth) return std::nullopt;
    // A width of 0.3 is positive but rounds to 0, which is raised to 1; 1180.5 becomes 1181.
    return std::max(1, int(std::lround(*width)));
}

int rowWidth(const std::vector<std::string>& arguments) {
    const std::optional<std::string> size = DebugSnapshot::value("--size", arguments);
    // A missing "--size" and an unusable one both end at the default.
    return (size ? widthFromSize(*size) : std::nullopt).value_or(defaultRowWidth);
}

std::unique_ptr<QWidget> buildRow(AppState& state, const ToolbarSample& sample, int width, ColorScheme scheme) {
    auto row = std::make_unique<QWidget>();
    row->setObjectName("ToolbarSampleRow");
    row->setPalette(SnapshotComposite::palette(scheme, canvasColor(scheme)));
    auto* column = new QVBoxLayout(row.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // The label has no background: the canvas shows through it in the composite.
    QLabel* label = captionLabel(q(sample.label), scheme, row.get());
    label->setObjectName("sampleLabel");
    label->setContentsMargins(8, 0, 0, 0);
    column->addWidget(label);

    auto* panel = new QWidget(row.get());
    panel->setObjectName("toolbarPanel");
    // The fixed size holds the panel at the requested width whatever its controls would ask for.
    panel->setFixedSize(width, rowHeight);
    setBackground(*panel, panelColor(scheme));
    auto* items = new QHBoxLayout(panel);
    items->setContentsMargins(12, 0, 12, 0);
    items->setSpacing(12);
    const DeckShellActions shell = sampleShell();
    items->addWidget(new RecordControlsView(state, state, state, state.settings(), panel), 0, Qt::AlignVCenter);
    items->addWidget(new InputButtonView(state, state, panel), 0, Qt::AlignVCenter);
    // The stretch takes up the spare width: recording and input stay on the left, the stream
    // controls and all after them move to the right.
    items->addSpacerItem(new QSpacerItem(16, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    items->addWidget(new StreamControlsView(state, state, state.clocks, state.settings(), shell, panel), 0, Qt::AlignVCenter);
    auto* output = new OutputToggleView(state, state, state.settings(), nullptr, panel);
    // `apply` changes only the stream and its clock, so the Output and operator mode states are
    // handed to their widgets from the sample.
    output->setPreviewOn(sample.outputOn);
    items->addWidget(output, 0, Qt::AlignVCenter);
    items->addWidget(new InspectorButtonView(state.settings(), shell, panel), 0, Qt::AlignVCenter);
    items->addWidget(new OperatorModeButtonView(state.settings(), sample.operatorMode, panel), 0, Qt::AlignVCenter);
    column->addWidget(panel);
    return row;
}

Pieces renderPieces(AppState& state, int width, ColorScheme scheme, Date now, const BeforeRender& beforeRender) {
    const auto announce = [&](const std::string& piece) {
        // Calling an empty `std::function` throws, and the default argument is an empty one.
        if (beforeRender) beforeRender(piece);
    };
    // Stays in force until the function returns, so it covers the building and drawing of every
    // piece.
    ScopedAppearance appearance(scheme);
    Pieces pieces;
    // Must be copied before the first `apply`, which overwrites the stream.
    const StreamStatus kept = state.stream();
    const auto& samples = ToolbarSample::rows();
    for (size_t i = 0; i < samples.size(); ++i) {
        // The model is changed first, then the callback runs, then the row is built, so both see
        // the state of this sample.
        ToolbarSample::apply(i, state, now);
        announce("row " + std::to_string(i + 1));
        const std::unique_ptr<QWidget> row = buildRow(state, samples[i], width, scheme);
        QImage image = SnapshotComposite::render(*row);
        // A row without an image is dropped and later rows move up, so a position in `rows` need
        // not equal the sample's index.
        if (!image.isNull()) pieces.rows.push_back(std::move(image));
    }

    // Each call builds a new sheet, so it starts from the stream set just before the call.
    const auto goLive = [&](const std::string& piece) {
        announce(piece);
        GoLiveSheet sheet(state, nullptr);
        return onPanel(sheet, scheme, goLiveWidth);
    };
    // The last sample left the stream failed but still configured, so going offline is enough for
    // the first sheet. Only the configured flag changes for the second.
    StreamStatus stream = state.stream();
    stream.state = StreamState::offline();
    state.stream.set(stream);
    pieces.goLiveConfigured = goLive("go-live configured");
    stream.isConfigured = false;
    state.stream.set(stream);
    pieces.goLiveNotConfigured = goLive("go-live not configured");

    // The stream as the application had it; the stream clock keeps the sample's 723 s.
    state.stream.set(kept);
    announce("checklist");
    {
        ShowChecklist checklist(state, [](std::optional<ChecklistFollowUp>) {}, nullptr);
        pieces.checklist = onPanel(checklist, scheme);
    }
    announce("key reference");
    const std::unique_ptr<QWidget> reference = DebugSnapshot::keyHelpPreview(scheme);
    pieces.keyReference = onPanel(*reference, scheme, keyReferenceWidth);
    return pieces;
}

QImage compose(const Pieces& pieces, ColorScheme scheme) {
    // The lower band: the two go-live sheets stacked, then the checklist, then the reference.
    std::vector<const QImage*> sheets;
    // Pointers avoid copying the images; they point into `pieces`, which outlives them here.
    for (const auto* image : {&pieces.goLiveConfigured, &pieces.goLiveNotConfigured})
        if (*image) sheets.push_back(&**image);
    std::vector<const QImage*> band;
    for (const auto* image : {&pieces.checklist, &pieces.keyReference})
        if (*image) band.push_back(&**image);
    int sheetsWidth = 0, sheetsHeight = 0;
    for (const QImage* image : sheets) {
        sheetsWidth = std::max(sheetsWidth, image->width());
        // The gap is added only once something is stacked: heights 300 and 200 give 300 + 16 + 200
        // = 516.
        sheetsHeight += image->height() + (sheetsHeight > 0 ? rowGap : 0);
    }
    int bandWidth = sheets.empty() ? 0 : sheetsWidth;
    int bandHeight = sheetsHeight;
    for (const QImage* image : band) {
        // Sheets 480 wide, a checklist of 400 and a reference of 560 give 480 + 24 + 400 + 24 +
        // 560 = 1488.
        bandWidth += image->width() + (bandWidth > 0 ? pieceGap : 0);
        bandHeight = std::max(bandHeight, image->height());
    }
    const bool hasBand = !sheets.empty() || !band.empty();

    int width = bandWidth, height = 0;
    for (const QImage& row : pieces.rows) {
        width = std::max(width, row.width());
        height += row.height() + (height > 0 ? rowGap : 0);
    }
    if (hasBand) height += bandHeight + (height > 0 ? rowGap : 0);

    // The sums above must use the same gaps as the drawing below, or pieces would be cut off. A
    // content width of 1488 gives an image 1520 wide; with no pieces it is still 32 x 32, so the
    // painter has something to draw on.
    QImage composite(width + 2 * padding, height + 2 * padding, QImage::Format_ARGB32_Premultiplied);
    composite.setDevicePixelRatio(1);
    composite.fill(canvasColor(scheme));
    QPainter painter(&composite);
    int y = padding;
    for (const QImage& row : pieces.rows) {
        painter.drawImage(padding, y, row);
        // After the last row `y` already includes the gap, so the band starts there; without rows
        // it starts at the padding.
        y += row.height() + rowGap;
    }
    if (hasBand) {
        // The sheets move down with their own `sheetY`, while `y` stays at the top of the band for
        // the pieces beside them.
        int x = padding, sheetY = y;
        for (const QImage* image : sheets) {
            painter.drawImage(x, sheetY, *image);
            sheetY += image->height() + rowGap;
        }
        // Advances by the widest sheet, so neither sheet is overlapped.
        if (!sheets.empty()) x += sheetsWidth + pieceGap;
        for (const QImage* image : band) {
            painter.drawImage(x, y, *image);
            x += image->width() + pieceGap;
        }
    }
    return composite;
}

}  // namespace ToolbarSnapshot

// ---- The key reference without its window.

std::unique_ptr<QWidget> DebugSnapshot::keyHelpPreview(ColorScheme scheme) {
    auto root = std::make_unique<QWidget>();
    root->setObjectName("KeyHelpPreview");
    root->setPalette(SnapshotComposite::palette(scheme, panelColor(scheme)));
    auto* column = new QVBoxLayout(root.get());
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    for (const KeyHelpSheet::KeyGroup& group : KeyHelpSheet::group(DeckKeyMap::table())) {
        auto* block = new QVBoxLayout;
        // The labels belong to `root` from the start; the layout itself gets its owner in
        // `addLayout` below.
        block->setSpacing(4);
        auto* header = new QLabel(q(group.context), root.get());
        header->setFont(Fonts::headline());
        block->addWidget(header);
        for (const KeyHelpGroups::KeyEntry& entry : group.keys)
            block->addWidget(new KeyRowView({std::to_string(entry.id), KeyHelpGroups::shownKeys(entry.key.key),
                                             entry.key.action, entry.key.context},
                                            root.get()));
        // The note goes under the rows of the one group whose keys have no button.
        if (group.context == KeyHelpSheet::notOnScreenContext()) {
            QLabel* note = captionLabel(KeyHelpSheet::notOnScreenNote(), scheme, root.get());
            note->setObjectName("notOnScreenNote");
            note->setWordWrap(true);
            block->addWidget(note);
        }
        column->addLayout(block);
    }
    QLabel* caption = captionLabel(keyHelpCaption, scheme, root.get());
    caption->setObjectName("keyHelpCaption");
    // Unwrapped, this long text would set the least width of the whole reference; wrapped, it
    // adapts to the width given at render time.
    caption->setWordWrap(true);
    column->addWidget(caption);
    return root;
}

// ---- The run.

int DebugSnapshot::runToolbarSnapshot(AppState& state, const std::vector<std::string>& arguments,
                                      SnapshotComposite::Hooks given) {
    const std::optional<std::filesystem::path> path = outputPath(arguments);
    // Leaves before anything is started or scheduled, so the caller can end the run at once.
    if (!path) return noOutputPathExitCode;
    const Hooks hooks = given.resolved();
    const int width = ToolbarSnapshot::rowWidth(arguments);
    PerfMonitor::shared().noteFirstWindow();
    // The services may be absent; the deferred startup is then skipped and the run goes on.
    if (const auto services = state.services()) services->runDeferredStartup();
    const double settle = startTestInputIfAsked(state, arguments, 6, 3);
    // The callback may run after this function has returned, so path, hooks and width are captured
    // by value. `state` is held by reference and must outlive the wait.
    hooks.wait(settle, [&state, path = *path, hooks, width] {
        // Appearance and time are read after the wait, so the picture follows the settings as they
        // are when it is drawn.
        const ColorScheme scheme = colorScheme(state.settings().appearance());
        const ToolbarSnapshot::Pieces pieces =
            ToolbarSnapshot::renderPieces(state, width, scheme, std::chrono::system_clock::now());
        Writes writes(hooks.errorLine);
        writes.png(ToolbarSnapshot::compose(pieces, scheme), path);
        // The exit code is asked for after the write, so that a failed write can count in it.
        windDown(state, hooks, writes.exitCode());
    });
    return stillRunning;
}

}  // namespace velmorant
