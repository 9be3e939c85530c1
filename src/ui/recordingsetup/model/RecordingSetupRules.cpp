/*
 * Builds everything the recording setup shows from one copied set of values, without keeping state
 * or calling back into the model. The central step fills the item lists first and then finds each
 * selection by searching the finished list, so the indexes always refer to the items beside them.
 * The smallest allowed buffer is worked out from the delay and decides which lengths can be
 * picked. Separate helpers word the question asked before the kept footage is deleted.
 */
#include "ui/recordingsetup/model/RecordingSetupRules.h"

#include <algorithm>
#include <cmath>

#include "app/ReplayRules.h"
#include "format/ByteCount.h"
#include "format/UIFormat.h"
#include "recording/MountTable.h"
#include "recording/RecordingDestination.h"
#include "ui/recordings/model/RecordingDriveMenuRules.h"

namespace velmorant {

namespace {

// A lone em dash counts as no name, just like an empty one, so `loadingTitle` then falls back to
// the folder's own name.
bool isKnownName(const std::string& name) { return !name.empty() && name != "\u2014"; }

std::string folderName(const std::filesystem::path& folder) { return standardizedPath(folder).filename().string(); }

}  // namespace

const QString RecordingSetupRules::stopRecordingText =
    QStringLiteral("Stop recording to change where and how Velmorant Vazaro records.");

QString RecordingSetupRules::loadingTitle(const Inputs& in) {
    if (in.diskAvailable && isKnownName(in.diskVolumeName))
        return QString::fromStdString(in.diskVolumeName + " \u2014 " + UIFormat::byteCount(in.diskFreeBytes) + " free");
    return QString::fromStdString(folderName(in.recordingRoot));
}

// A sampled delay is used as it is, while the set one is rounded up first: a sampled 45.5 gives
// 165.5 seconds, a set delay of 30.2 becomes 31 and gives 151. A zero, negative or infinite delay
// gives just 120.
double RecordingSetupRules::minimumBuffer(std::optional<double> footageDelay, double programDelaySeconds) {
    const double delay = footageDelay ? *footageDelay : std::ceil(programDelaySeconds);
    // A delay that is not a number asks for nothing beyond the two minutes.
    return (std::isfinite(delay) && delay > 0 ? delay : 0) + 120;
}

// With 60 in use and a minimum of 150, the items 15, 30 and 120 are disabled, 60 stays enabled
// because it is in use, and 300 and above are enabled.
std::vector<RecordingSetupRules::BufferItem> RecordingSetupRules::bufferItems(double current, double minimum) {
    std::vector<BufferItem> items;
    bool offered = false;
    for (double v : bufferLengths) {
        // The comparison is exact, so a stored 60.5 is not taken for 60 and ends up as the custom
        // item.
        offered = offered || v == current;
        items.push_back({QString::fromStdString(UIFormat::seconds(v)), v, v == current || v >= minimum});
    }
    // The custom item goes last and is enabled even below the minimum, so the length in use is not
    // shown as one that can't be chosen.
    if (!offered) items.push_back({QString::fromStdString("Custom (" + UIFormat::seconds(current) + ")"), current, true});
    return items;
}

RecordingSetupRules::ViewState RecordingSetupRules::derive(const Inputs& in) {
    ViewState view;
    // Record to: the drives, then the folder when it is not a drive's default one.
    for (const RecordingDrive& drive : in.drives)
        view.rootItems.push_back({RootItem::Kind::drive, RecordingDriveMenuRules::itemText(drive),
                                  std::string(RecordingDriveMenuRules::driveSymbol(drive)), drive.url});
    const bool isDefault = RecordingDestination::isDefaultFolder(in.recordingRoot, in.drives, in.standardRoot);
    // Stays empty for a folder that is no drive's default one; the selection loop below then looks
    // for the custom item instead of a drive.
    std::optional<std::filesystem::path> selected;
    if (isDefault)
        if (const auto drive = RecordingDrives::drive(in.recordingRoot, in.drives)) selected = drive->url;
    // With no drives listed, one custom item stands for the folder whether or not it is a default
    // one, so the picker has something to show above the divider.
    if (in.drives.empty())
        view.rootItems.push_back({RootItem::Kind::custom, loadingTitle(in), "internaldrive", {}});
    else if (!isDefault) {
        const std::string name = folderName(in.recordingRoot);
        if (in.missingDrive)
            view.rootItems.push_back({RootItem::Kind::custom, QString::fromStdString(name + " \u2014 " + *in.missingDrive + " missing"),
                                      "externaldrive.badge.xmark", {}});
        else
            view.rootItems.push_back({RootItem::Kind::custom, QString::fromStdString(name), "folder", {}});
    }
    view.rootItems.push_back({RootItem::Kind::divider, {}, {}, {}});
    view.rootItems.push_back({RootItem::Kind::other, QStringLiteral("Other Folder\u2026"), {}, {}});
    view.rootSelection = 0;
    // Runs once all items are in place. Only a drive or custom item can match, so the divider and
    // the other-folder item are not selected here; if nothing matches, the first item stays
    // selected.
    for (size_t i = 0; i < view.rootItems.size(); ++i) {
        const RootItem& item = view.rootItems[i];
        if (selected ? item.kind == RootItem::Kind::drive && item.url == *selected : item.kind == RootItem::Kind::custom)
            view.rootSelection = int(i);
    }

    for (RecordingCodec codec : RecordingCodecs::allCases) {
        // The cap of 9e18 lies just below the largest int64_t, about 9.22e18, so the cast further
        // down can't overflow; a negative figure becomes 0 there.
        const double hour = std::min(double(estimatedBytesPerSecond(codec, in.format)) * 3600, 9e18);
        view.codecItems.push_back(
            QString::fromStdString(std::string(label(codec)) + " \u2014 " + UIFormat::byteCount(int64_t(std::max(hour, 0.0))) + " per hour"));
        // The item was just appended, so its index is the new size minus one.
        if (codec == in.codec) view.codecSelection = int(view.codecItems.size()) - 1;
    }

    view.bufferItems = bufferItems(in.buffer, minimumBuffer(in.footageDelay, in.programDelaySeconds));
    // `bufferItems` lists the length in use, either as an offered one or as the custom one, so an
    // ordinary number finds its item here.
    for (size_t i = 0; i < view.bufferItems.size(); ++i)
        if (view.bufferItems[i].seconds == in.buffer) view.bufferSelection = int(i);

    // This flag and the root, codec, buffer and Program tips all switch on `recording`. The
    // keep-whole-show tip depends only on its own setting and the buffer length, so it does not
    // show the lock text.
    view.controlsEnabled = !in.recording;
    const QString locked = stopRecordingText;
    view.rootTip = in.recording ? locked : QStringLiteral("Record to. The drive or folder Velmorant Vazaro records into.");
    view.codecTip = in.recording ? locked
                                 : QStringLiteral("Codec. ProRes keeps stepping and reverse play exact; ProRes 422 "
                                                  "Proxy needs the least space.");
    view.bufferTip = in.recording ? locked
                                  : QStringLiteral("Keep the last. How much recording stays on the drive for Vazaro "
                                                   "and the delay; older footage makes room for new.");
    view.programTip = in.recording ? locked
                                   : QStringLiteral("Also record Program. Writes a second file with Program as it aired, "
                                                    "the same pictures and sound as the stream, for the whole recording.");
    const std::string kept = UIFormat::seconds(in.buffer);
    view.wholeShowTip =
        in.keepWholeShow
            ? QString::fromStdString("Keep the whole show. Nothing is deleted while the drive has room; only if it runs nearly full does the "
                "oldest footage go, never the last " + kept +
                ". The show is kept until the recording after next starts. Turning this off while recording asks "
                "first: it deletes everything older than the last " + kept + ".")
            : QString::fromStdString("Keep the whole show. Keeps every minute of this recording for replay, edits and clips instead of "
                "only the last " + kept + ".");
    view.keepWholeShow = in.keepWholeShow;
    view.recordProgram = in.recordProgram;

    view.folderPath = QString::fromStdString(in.recordingRoot.string());
    view.sizes = QString::fromStdString("Sizes at " + in.format.standardName() + ". ") +
                 QStringLiteral("Estimated at the codec's full rate; slides and simple pictures use less, so you'll "
                                "usually get more.");
    // The running recording is tested first, which keeps the two footer lines exclusive: the
    // caution speaks of the next start and appears only when at least one byte would be freed.
    if (in.recording)
        view.stopLine = locked;
    else if (in.estimate && in.estimate->inputs.reclaimableBytes >= 1)
        view.caution = QString::fromStdString("Starting a recording deletes older recordings in this folder and frees " +
                         UIFormat::byteCount(in.estimate->inputs.reclaimableBytes) +
                         ". Only your most recent recording is kept. Move recordings elsewhere to keep them.");
    return view;
}

// Title and button word the amount through the same `footageAmount`, so for the same `deletes`
// they name the same figure.
QString RecordingSetupRules::wholeShowOffTitle(double deletes) {
    return QString::fromStdString("Delete the first " + ReplayRules::footageAmount(deletes) + " of this recording?");
}

QString RecordingSetupRules::wholeShowOffButton(double deletes) {
    return QString::fromStdString("Delete " + ReplayRules::footageAmount(deletes));
}

// Takes the buffer length that is kept, not the amount deleted that the title and button take;
// swapping the two would still compile.
QString RecordingSetupRules::wholeShowOffMessage(double bufferSeconds) {
    return QString::fromStdString("Keep the whole show is being turned off. Everything older than the last " +
             UIFormat::seconds(bufferSeconds) + " is deleted from the drive now and cannot be brought back.");
}

}  // namespace velmorant
