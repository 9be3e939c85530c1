/*
 * Turns the launch arguments into a picture, a text check and a status text. `renderAndWrite` has
 * `chooseRoot` pick the view, `buildRoot` assemble it and `render` draw it offscreen, while
 * "--menu" takes a separate path that uses the screen's pixels. A view travels as a unique pointer
 * until a Qt parent takes it over. The appearance must be in place before any view is built, and
 * choosing the root can already build one. Each failed step prints a line if there is a stream for
 * it and turns the result from 0 to 2.
 */
#include "snapshot/SnapshotRender.h"

#include <cmath>

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLayout>
#include <QPalette>
#include <QSaveFile>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "app/AppState.h"
#include "app/WindowRegistry.h"
#include "settings/AppSettings.h"
#include "snapshot/SnapshotComposite.h"
#include "snapshot/SnapshotMenuGrab.h"
#include "snapshot/SnapshotSheetPreviews.h"
#include "snapshot/model/SnapshotStatusText.h"
#include "snapshot/TextCheck.h"
#include "ui/alerts/DiagnosticsView.h"
#include "ui/deck/DeckSurface.h"
#include "ui/frame/WindowSheets.h"
#include "ui/kit/PaintedText.h"
#include "ui/mixer/AudioMixerView.h"
#include "ui/shelf/ShelfDrawer.h"
#include "ui/shelf/ShelfPanes.h"

namespace velmorant {

namespace DebugSnapshot {

// The order of the tests is the precedence. "--sheet checklist" beats "--mixer", which beats any
// other sheet, so with "--mixer" the preview callback is not called. A sheet name it does not know
// falls through to the tests below.
SnapshotRoot chooseRoot(const SnapshotArgs& args, const std::function<bool(const std::string&)>& sheetPreviewFor) {
    const auto sheet = args.value("--sheet");
    if (sheet == "checklist") return SnapshotRoot::checklist;
    if (args.has("--mixer")) return SnapshotRoot::mixer;
    if (sheet && sheetPreviewFor && sheetPreviewFor(*sheet)) return SnapshotRoot::sheetPreview;
    if (args.has("--media-window")) return SnapshotRoot::mediaWindow;
    // Past this test a drawer tab is known to exist, and `buildRoot` relies on that when it
    // dereferences the tab for the two drawer roots. "--drawer-only" without a tab therefore gives
    // the deck.
    if (!args.drawerTab()) return SnapshotRoot::deck;
    if (args.has("--drawer-only")) return SnapshotRoot::drawerOnly;
    return SnapshotRoot::deckAndDrawer;
}

ColorScheme snapshotColorScheme(AppearanceMode mode) { return SnapshotComposite::colorScheme(mode); }

QColor canvasColor(ColorScheme scheme) { return SnapshotComposite::canvasColor(scheme); }

namespace {

// The shelf panes as the tab windows have them: the diagnostics view over the model.
ShelfPaneFactory panes(AppState& state) {
    // The factory refers to `state` and must not outlive it. Each call makes a new pane.
    return [&state](ShelfTab tab, bool compact) -> ShelfPane* {
        if (tab == ShelfTab::diagnostics) return new DiagnosticsView(state, state, state.alertsModel, state);
        return ShelfPanes::standard(state)(tab, compact);
    };
}

// Rounds to the nearest pixel: 899.6 gives 900, where a plain cast would give 899.
QSize side(double width, double height) { return QSize(int(std::lround(width)), int(std::lround(height))); }

std::unique_ptr<QWidget> framed(QWidget* content, QSize size) {
    auto frame = std::make_unique<QWidget>();
    frame->setFixedSize(size);
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // From here the frame owns the content and deletes it.
    content->setParent(frame.get());
    layout->addWidget(content);
    return frame;
}

// The deck at the canvas size, or at its smallest when the canvas is smaller: the deck window
// never gets smaller than that either.
std::unique_ptr<QWidget> framedDeck(AppState& state, QSize size) {
    auto* surface = new DeckSurface(state, DeckSurface::Options{});
    // Each side is taken separately: a canvas of 800 by 900 against a minimum of 1000 by 600 gives
    // 1000 by 900.
    return framed(surface, size.expandedTo(surface->minimumSizeHint()));
}

QWidget* drawer(AppState& state, ShelfTab tab) {
    ShelfDrawer::Environment environment;
    environment.makePane = panes(state);
    // A fixed tab: a click on another tab changes nothing.
    environment.select = [](ShelfTab) {};
    environment.openWindow = [](std::string_view) {};
    return new ShelfDrawer(state, tab, std::move(environment));
}

}  // namespace

// For the drawer roots `args.drawerTab()` must have a value. `preview` is used for the sheet
// preview root alone; with any other root it is destroyed here.
std::unique_ptr<QWidget> buildRoot(AppState& state, const SnapshotArgs& args, SnapshotRoot root,
                                   std::unique_ptr<QWidget> preview) {
    const SnapshotArgs::CanvasSize canvas = args.canvasSize();
    const QSize canvasSize = side(canvas.width, canvas.height);
    const QSize drawerSize = side(args.drawerWidth(), canvas.height);
    switch (root) {
    case SnapshotRoot::checklist: {
        auto checklist = std::make_unique<ShowChecklist>(state, [](std::optional<ChecklistFollowUp>) {}, nullptr);
        // Plain widget flags let the sheet sit inside another widget's layout instead of being a
        // window.
        checklist->setWindowFlags(Qt::Widget);
        return checklist;
    }
    case SnapshotRoot::mixer: {
        auto frame = std::make_unique<QWidget>();
        // A fixed size: the canvas arguments have no effect on the mixer.
        frame->setFixedSize(420, 320);
        auto* layout = new QVBoxLayout(frame.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new AudioMixerView(state, false, AudioMixerView::Hooks{}, frame.get()));
        return frame;
    }
    case SnapshotRoot::sheetPreview:
        // Without a preview this root falls back to the deck.
        if (preview) return preview;
        return framedDeck(state, canvasSize);
    case SnapshotRoot::mediaWindow: return framed(panes(state)(ShelfTab::media, false), canvasSize);
    case SnapshotRoot::deck: return framedDeck(state, canvasSize);
    case SnapshotRoot::drawerOnly: return framed(drawer(state, *args.drawerTab()), drawerSize);
    case SnapshotRoot::deckAndDrawer: {
        auto row = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(row.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The layout is already installed on the row, so adding the released frame makes the row
        // its owner. Centring matters when the heights differ, as when the deck's minimum exceeds
        // the canvas. Canvas 1280 and drawer 400 give a row 1681 wide, divider included.
        layout->addWidget(framedDeck(state, canvasSize).release(), 0, Qt::AlignVCenter);
        auto* divider = new QFrame(row.get());
        divider->setFrameShape(QFrame::VLine);
        divider->setFixedWidth(1);
        layout->addWidget(divider);
        layout->addWidget(framed(drawer(state, *args.drawerTab()), drawerSize).release(), 0, Qt::AlignVCenter);
        return row;
    }
    }
    // Reached only by a value outside the enumeration.
    return framedDeck(state, canvasSize);
}

QImage render(std::unique_ptr<QWidget> view, ColorScheme scheme, TextCheckReport* check) {
    const QColor canvas = canvasColor(scheme);
    QWidget dressed;
    // The registry may have no palette for the scheme; the application's then serves as the base.
    QPalette palette = WindowRegistry::palette(scheme == ColorScheme::dark ? AppearanceMode::dark : AppearanceMode::light)
                           .value_or(QApplication::palette());
    palette.setColor(QPalette::Window, canvas);
    dressed.setPalette(palette);
    dressed.setAutoFillBackground(true);
    // The widget has to count as shown to be laid out and polished, but no window may appear.
    dressed.setAttribute(Qt::WA_DontShowOnScreen);
    auto* layout = new QVBoxLayout(&dressed);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the window's size to the layout's size hint, so the image below is exactly as large as
    // the content asks.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QWidget* content = view.release();
    content->setParent(&dressed);
    layout->addWidget(content);
    content->show();
    dressed.show();
    dressed.ensurePolished();
    // Layout requests and the views' first resize land before the picture is taken.
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::sendPostedEvents();
        layout->activate();
    }
    // Allocated only after the passes above, since they can still change the window's size.
    QImage image(dressed.size(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    // A new image holds undefined pixels until it is filled.
    image.fill(canvas);
    // Custom-painted controls note their texts while this paint runs, for the check.
    if (check) PaintedText::setNoting(true);
    dressed.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    if (check) {
        // Noting covers this one paint only. The check runs while the widgets still exist, since
        // it takes the window as well as the image.
        PaintedText::setNoting(false);
        *check = TextCheck::check(dressed, image);
    }
    dressed.hide();
    return image;
}

namespace {

void reportFailure(std::FILE* errors, const QString& path, const QString& reason) {
    // A null stream silences the message; the caller still gets its failure result.
    if (!errors) return;
    std::fprintf(errors, "snapshot: could not write %s: %s\n", path.toLocal8Bit().constData(),
                 reason.toLocal8Bit().constData());
    std::fflush(errors);
}

}  // namespace

namespace {

// Opens `path` for a whole replacement, lets `write` fill it and commits; one line on failure.
bool replaceFile(const QString& path, std::FILE* errors, const std::function<bool(QSaveFile&, QString&)>& write) {
    // The data goes to a temporary file that replaces `path` on commit, so a failed write leaves
    // an older file as it was.
    QSaveFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly))
        reason = file.errorString();
    else if (!write(file, reason))
        file.cancelWriting();
    else if (!file.commit())
        reason = file.errorString();
    else
        return true;
    // `writeText` gives no reason of its own, so the file's error text stands in.
    reportFailure(errors, path, reason.isEmpty() ? file.errorString() : reason);
    return false;
}

}  // namespace

bool writePng(const QImage& image, const QString& path, std::FILE* errors) {
    // Tested before the file is opened, so an older picture is kept.
    if (image.isNull()) {
        reportFailure(errors, path, "no image was rendered");
        return false;
    }
    return replaceFile(path, errors, [&](QSaveFile& file, QString& reason) {
        // The format is fixed, so the file is a PNG whatever its extension.
        QImageWriter writer(&file, "png");
        if (writer.write(image)) return true;
        reason = writer.errorString();
        return false;
    });
}

bool writeText(const std::string& text, const QString& path, std::FILE* errors) {
    return replaceFile(path, errors, [&](QSaveFile& file, QString&) {
        // A short write counts as a failure, and the file is then not committed.
        return file.write(text.data(), qint64(text.size())) == qint64(text.size());
    });
}

int renderAndWrite(AppState& state, const SnapshotArgs& args, const std::string& note, std::FILE* errors) {
    const QString output = QString::fromStdString(args.outputPath().value_or(""));
    const ColorScheme scheme = snapshotColorScheme(state.settings().appearance());
    if (args.has("--menu")) {
        // The screen's picture of an open menu: a popup that reached the screen empty fails.
        const QImage menu = grabMenuOnScreen(state, args, scheme);
        // Null is tested first because `oneColour` also answers true for a null image, which would
        // give the wrong message.
        if (menu.isNull()) reportFailure(errors, output, "the menu did not come up");
        else if (oneColour(menu)) reportFailure(errors, output, "the menu reached the screen as one colour, with nothing drawn");
        // A missing menu counts as following the window, so it is reported once, not twice.
        const bool followsWindow = menu.isNull() || schemeOf(menu) == scheme;
        if (!followsWindow) reportFailure(errors, output, "the menu does not follow the window's appearance");
        // A menu that fails a test is not saved, but the status text below is still written.
        const bool menuWritten = !menu.isNull() && !oneColour(menu) && followsWindow && writePng(menu, output, errors);
        const bool statusWritten = writeText(SnapshotText::status(SnapshotStatus::read(state, note)), output + ".txt", errors);
        return menuWritten && statusWritten ? 0 : 2;
    }
    TextCheckReport check;
    QImage image;
    {
        // Views that take their colours from the appearance when they are built take the render's.
        const SnapshotComposite::ScopedAppearance appearance(scheme);
        std::unique_ptr<QWidget> preview;
        const SnapshotRoot root = chooseRoot(args, [&](const std::string& name) {
            // Asking whether a preview exists builds it, and it is kept here so that it need not
            // be built again.
            preview = sheetPreview(name, state);
            return preview != nullptr;
        });
        image = render(buildRoot(state, args, root, std::move(preview)), scheme, &check);
    }
    const bool imageWritten = writePng(image, output, errors);
    // The check describes the saved picture, so it is skipped when that failed; the result is 2
    // then anyway. For "a.png" it goes to "a.png.texts.json".
    const bool checkWritten = !imageWritten || writeText(toJson(check).dump(2) + "\n", output + ".texts.json", errors);
    const std::string text = SnapshotText::status(SnapshotStatus::read(state, note));
    const bool textWritten = writeText(text, output + ".txt", errors);
    return imageWritten && textWritten && checkWritten ? 0 : 2;
}

}  // namespace DebugSnapshot

}  // namespace velmorant
