// The input picker offscreen over a test model: what it does when shown, the list's groups, rows
// and actions, the detail pane, the footer's buttons and question, and putting the recording
// settings back on every close that does not apply.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "InputPickerTestSupport.h"
#include "ViewTestSupport.h"
#include "app/InputFamilies.h"
#include "app/SRTInputActions.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureDeviceManager.h"
#include "settings/AppSettings.h"
#include "support/TestSupport.h"
#include "ui/inputsetup/DeviceDetailPane.h"
#include "ui/recordingsetup/RecordingSetupSection.h"
#include "ui/inputsetup/DeviceListView.h"
#include "ui/kit/EmptyStateView.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/StatusDot.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {
namespace {

using M = CaptureManufacturer;
using Button = DeviceSelectionView::Button;
using test::pickerDevice;
using test::pickerFormat;

// Each rate is written as a frame's duration over its time scale: 1001/60000 s per frame is 60000
// / 1001 = 59.94 frames a second, and 1/25 s is 25.
const FrameRate view5994{1001, 60000}, view25{1, 25}, view50{1, 50};

// Three devices that differ where the picker has to decide: a card with two connections and format
// detection, a test source with one connection and two formats, and a sample file that lists no
// formats. The families not filled here keep what the base fixture gives them.
class InputPicker : public test::InputPickerFixture {
protected:
    // The formats used below are declared further down with initial values. Members are
    // initialised before the constructor's body runs, so they are ready here.
    InputPicker() {
        // The last two arguments give the card format detection and 16 audio channels. The test
        // sources leave both at their defaults, and the detail tests rely on the sample file
        // having neither.
        card = pickerDevice(M::blackmagic, "card", "DeckLink Duo", {CaptureConnection::sdi, CaptureConnection::hdmi}, true, 16);
        pattern = pickerDevice(M::mock, "pattern", "Test Pattern", {CaptureConnection::virtual_});
        sample = pickerDevice(M::mock, "sample-file", "Sample File", {CaptureConnection::virtual_});
        // The 25 fps format is the only one both connections share. SDI alone has 1080p59.94 and
        // HDMI alone has 576i50, so changing the connection either keeps a format or forces
        // another one.
        list(M::blackmagic, {stub(card, {{CaptureConnection::sdi, {hd5994, hd25}}, {CaptureConnection::hdmi, {pal, hd25}}})});
        // The sample file is listed without formats, which makes the detail pane offer the common
        // ones.
        list(M::mock, {stub(pattern, {{CaptureConnection::virtual_, {hd5994, hd720}}}), stub(sample)});
    }

    /// Shown, as the presenter shows it.
    std::unique_ptr<DeviceSelectionView> shownView() {
        // Showing is what reads the model, so anything a test wants picked up at that moment must
        // be set before this call. The caller owns the view, and it goes when the pointer does.
        auto view = makeView();
        view->show();
        return view;
    }

    CaptureDeviceInfo card, pattern, sample;
    const CaptureFormat hd5994 = pickerFormat(1920, 1080, view5994);
    const CaptureFormat hd25 = pickerFormat(1920, 1080, view25);
    const CaptureFormat hd720 = pickerFormat(1280, 720, view5994);
    const CaptureFormat pal = pickerFormat(720, 576, view25, ScanMode::interlacedUpperFieldFirst);
};

// ---- Showing

TEST_F(InputPicker, ShowingRecordsTheSettingsPreselectsAndTakesTheHandedOverLink) {
    AppSettings& settings = model->settings();
    settings.networkSourceURL.set("https://example.com/a.m3u8");
    // The configuration is a copy. Changing its fields does nothing to the settings until the
    // whole value is set again.
    CaptureConfiguration saved = settings.captureConfiguration();
    // These three values differ on purpose from what a fresh click on the card gives, which is
    // SDI, detection on and 1080p59.94. A picker that ignored the saved configuration would fail
    // below.
    saved.connection = CaptureConnection::hdmi;
    saved.format = pal;
    saved.autoDetectFormat = false;
    settings.captureConfiguration.set(saved);
    setEngine(card.id);
    // The blanks and the line break around the link have to be trimmed off before it is used.
    model->deviceSheetNetworkPrefill.set("  https://example.com/b.m3u8 \n");
    model->deviceSheetPrefersNetwork.set(true);

    auto view = shownView();
    const DeviceSelectionState& selection = view->selection();
    // This is the state that Cancel puts back, so it has to be taken on showing, before the user
    // can change anything.
    ASSERT_TRUE(selection.recordingBefore.has_value());
    EXPECT_EQ(selection.recordingBefore->root, settings.recordingRootURL());
    EXPECT_EQ(selection.recordingBefore->buffer, settings.bufferDurationSeconds());
    // The saved connection, detection and format of the device in use, not its first connection.
    EXPECT_EQ(selection.selectedID, card.id);
    EXPECT_EQ(selection.connection, CaptureConnection::hdmi);
    EXPECT_FALSE(selection.autoDetect);
    EXPECT_EQ(selection.format, pal);
    // The handed-over link replaced the stored address, and was consumed.
    EXPECT_EQ(selection.networkURL, "https://example.com/b.m3u8");
    EXPECT_EQ(view->deviceList()->networkField()->text(), "https://example.com/b.m3u8");
    EXPECT_FALSE(model->deviceSheetPrefersNetwork());
    EXPECT_EQ(model->deviceSheetNetworkPrefill(), std::nullopt);
    // A counter and not a flag: a second request while the sheet is open raises it to 2, where a
    // flag that was already set would show no change.
    EXPECT_EQ(selection.networkFocusRequest, 1);
    EXPECT_EQ(view->focusWidget(), view->deviceList()->networkField());

    // A request while open is taken in the same way, without reopening.
    model->deviceSheetNetworkPrefill.set("https://example.com/c.m3u8");
    // Nothing turns the event loop between this and the checks, so the open view has to take the
    // request in while the value is being set.
    model->deviceSheetPrefersNetwork.set(true);
    EXPECT_EQ(view->selection().networkURL, "https://example.com/c.m3u8");
    EXPECT_EQ(view->selection().networkFocusRequest, 2);
    EXPECT_FALSE(model->deviceSheetPrefersNetwork());
}

TEST_F(InputPicker, WithoutADeviceInUseNothingIsSelectedAndTheDetailIsEmpty) {
    model->settings().networkSourceURL.set("https://example.com/a.m3u8");
    // Two ways to have no device in use: the engine has none, or it names one that no family
    // lists. Both must leave the selection empty, not pointing at a device the list cannot show.
    for (const std::optional<CaptureDeviceID>& engine : {std::optional<CaptureDeviceID>(),
                                                         std::optional(CaptureDeviceID{M::usb, "unplugged"})}) {
        setEngine(engine);
        auto view = shownView();
        EXPECT_EQ(view->selection().selectedID, std::nullopt);
        EXPECT_FALSE(view->detail()->showsDevice());
        EXPECT_EQ(view->detail()->emptyState()->titleLabel()->text(), "No Device Selected");
        EXPECT_EQ(view->selection().networkURL, "https://example.com/a.m3u8");
        EXPECT_EQ(view->selection().networkFocusRequest, 0) << "no request, no scroll";
    }
}

TEST_F(InputPicker, TheToolStateIsCheckedOnShowingOnlyWhenNeverCheckedAndNotBusy) {
    // Busy stands for a check or another job already running. Showing the picker must not start a
    // second one beside it.
    model->youTubeSupport.mutate([](YouTubeSupportStatus& support) { support.isBusy = true; });
    {
        auto view = shownView();
        // Runs the work queued for the main thread, so a check that wrongly reported back through
        // it would be seen by the next line.
        test::mainExecutor().drain();
        EXPECT_FALSE(model->youTubeSupport().hasChecked);
    }
    // The state is still unchecked, and the first view went at the end of its block. The next
    // showing is therefore the one that has to start the check.
    model->youTubeSupport.mutate([](YouTubeSupportStatus& support) { support.isBusy = false; });
    auto view = shownView();
    // The result arrives later, through the main queue. The test has to drain that queue on every
    // turn of the wait, or the flag would not be seen to change.
    EXPECT_TRUE(test::waitFor([&] {
        test::mainExecutor().drain();
        return model->youTubeSupport().hasChecked;
    })) << "the check ran";
}

// ---- The list

TEST_F(InputPicker, TheListShowsEveryFamilyWithItsNotesExtrasAndDriverStrip) {
    families[M::blackmagic]->set({});
    families[M::blackmagic]->setAvailability(ProviderAvailability::unavailable("No DeckLink driver."));
    families[M::aja]->setAvailability(ProviderAvailability::unavailable("AJA driver not loaded"));
    // The availability was changed in the test's families only. The manager has to read them again
    // before the view is built on it.
    model->deviceManager->refresh();
    auto view = shownView();
    DeviceListView& picker = *view->deviceList();

    const std::vector<std::pair<M, QString>> groups{
        {M::blackmagic, "Blackmagic Design"}, {M::aja, "AJA"}, {M::usb, "USB Video"}, {M::network, "Network Stream"},
        {M::ndi, "NDI\u00AE"}, {M::srt, "SRT"}, {M::mock, "Test Sources (no camera needed)"}};
    for (const auto& [manufacturer, title] : groups) {
        EXPECT_EQ(picker.sectionTitle(manufacturer)->text(), title);
        EXPECT_TRUE(picker.section(manufacturer)->isVisible()) << title.toStdString();
        // The refresh button sits only in the first group's title row.
        EXPECT_EQ(picker.section(manufacturer)->findChildren<QToolButton*>().size(), manufacturer == M::blackmagic ? 1 : 0);
    }
    EXPECT_EQ(picker.refreshButton()->toolTip(), "Refresh Devices. Looks for newly connected hardware.");
    // The Blackmagic group has its own wording for a missing driver and does not repeat the
    // provider's "No DeckLink driver." The AJA group shows the provider's reason as it is.
    EXPECT_EQ(picker.emptyNote(M::blackmagic)->text(), "Install Blackmagic Desktop Video to use DeckLink and UltraStudio.");
    EXPECT_EQ(picker.emptyNote(M::aja)->text(), "AJA driver not loaded");
    EXPECT_EQ(picker.emptyNote(M::usb)->text(), "No devices found.");
    // These groups have something to show without a found device: the address row, the NDI
    // explanation, the button to add an SRT input, or the test sources. A "nothing found" note
    // would be wrong in them.
    for (M none : {M::network, M::ndi, M::srt, M::mock}) EXPECT_FALSE(picker.emptyNote(none)->isVisible());
    EXPECT_TRUE(picker.addSRTButton()->isVisible());
    EXPECT_TRUE(picker.section(M::srt)->isAncestorOf(picker.addSRTButton()));
    // The network group's row, named for scrolling to, with a focusable field.
    EXPECT_EQ(picker.networkRow()->objectName(), "network-stream-row");
    EXPECT_TRUE(picker.section(M::network)->isAncestorOf(picker.networkRow()));
    // The focus policy is a set of bits. Testing the Tab bit accepts any policy that lets the
    // keyboard reach the field.
    EXPECT_NE(picker.networkField()->focusPolicy() & Qt::TabFocus, 0);
    // NDI while discovery is off: the explanation, the button, and the notice last.
    EXPECT_TRUE(picker.ndiExplanation()->isVisible());
    EXPECT_EQ(picker.ndiExplanation()->text(),
              "Sources from other apps and devices on this network: cameras, vMix, OBS, TriCaster, another computer.");
    EXPECT_TRUE(picker.lookForNDIButton()->isVisible());
    EXPECT_FALSE(picker.ndiStatus()->isVisible());
    QLayout* ndi = picker.section(M::ndi)->layout();
    // Reads the layout's last entry, because the notice has to stay below whatever else the group
    // shows.
    EXPECT_EQ(ndi->itemAt(ndi->count() - 1)->widget(), picker.ndiNotice());
    EXPECT_TRUE(picker.ndiNotice()->openExternalLinks());
    EXPECT_TRUE(picker.ndiNotice()->toolTip().endsWith(": about NDI and its free tools."));
    // The driver strip.
    EXPECT_EQ(picker.deckLinkStripLabel()->text(), "DeckLink API: not installed \u00B7 SDK 16.0");
    EXPECT_EQ(picker.ajaStripLabel()->text(), "AJA: AJA driver not loaded");
    // The test sources' rows, with their symbols' device IDs.
    ASSERT_EQ(picker.rows().size(), 2u);
    EXPECT_EQ(picker.rows()[0]->info().id, pattern.id);
    EXPECT_EQ(picker.rows()[1]->info().id, sample.id);

    // Refresh reads the registry again: a newly connected card appears.
    families[M::blackmagic]->setAvailability(ProviderAvailability::available());
    // Fills the family without telling the picker. The card can only appear because the click
    // below makes the registry be read again.
    families[M::blackmagic]->set({stub(card)});
    QTest::mouseClick(picker.refreshButton(), Qt::LeftButton);
    ASSERT_NE(picker.row(card.id), nullptr);
    EXPECT_FALSE(picker.emptyNote(M::blackmagic)->isVisible());
}

TEST_F(InputPicker, TheInUseMarkFollowsTheEngineAndIsReadAsTheRowsValue) {
    setEngine(pattern.id);
    auto view = shownView();
    DeviceListView& picker = *view->deviceList();
    // Asks for the text a screen reader would get, so the mark is not only visible but also
    // spoken.
    auto value = [](QWidget* row) { return QAccessible::queryAccessibleInterface(row)->text(QAccessible::Value); };
    DeviceRow* patternRow = picker.row(pattern.id);
    DeviceRow* sampleRow = picker.row(sample.id);
    ASSERT_NE(patternRow, nullptr);
    ASSERT_NE(sampleRow, nullptr);
    EXPECT_EQ(value(patternRow), "In use");
    EXPECT_EQ(value(sampleRow), "");
    EXPECT_EQ(patternRow->toolTip(), "Test Pattern. In use now.");
    EXPECT_EQ(sampleRow->toolTip(), "Sample File");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(patternRow)->text(QAccessible::Name), "Test Pattern");

    // The drawn mark is in the Program colour.
    QCoreApplication::processEvents();
    const QImage picture = patternRow->grab().toImage();
    ASSERT_NE(patternRow->inUseMark(), nullptr);
    const QRect mark = patternRow->inUseMark()->geometry();
    // One close pixel is enough. Edges are blended with the background, so the mark cannot be
    // expected to be one flat colour, and 24 is the tolerance for the comparison.
    bool programColoured = false;
    for (int y = mark.top(); y <= mark.bottom() && !programColoured; ++y)
        for (int x = mark.left(); x <= mark.right() && !programColoured; ++x)
            programColoured = test::near(picture.pixelColor(x, y), Theme::program(), 24);
    EXPECT_TRUE(programColoured);

    // The two row pointers from before are used again: the mark has to move between existing rows,
    // without building the list anew.
    setEngine(sample.id);
    EXPECT_EQ(value(patternRow), "");
    EXPECT_EQ(value(sampleRow), "In use");
    EXPECT_FALSE(patternRow->inUseMark()->isVisible());
    EXPECT_TRUE(sampleRow->inUseMark()->isVisible());
}

TEST_F(InputPicker, LookingForNDISourcesTurnsDiscoveryOnForGood) {
    auto view = shownView();
    DeviceListView& picker = *view->deviceList();
    ASSERT_TRUE(picker.lookForNDIButton()->isVisible());
    QTest::mouseClick(picker.lookForNDIButton(), Qt::LeftButton);
    // The click has two effects that must stay together: the setting, which later showings read,
    // and the provider, which starts looking now.
    EXPECT_TRUE(model->settings().ndiDiscovery());
    EXPECT_TRUE(model->ndiProvider->isDiscoveryWanted());
    EXPECT_FALSE(picker.lookForNDIButton()->isVisible());
    EXPECT_FALSE(picker.ndiExplanation()->isVisible());
    EXPECT_TRUE(picker.ndiStatus()->isVisible());
    EXPECT_EQ(picker.ndiStatus()->text(), "Looking for NDI sources on this network\u2026");

    // Sources found: only they and the notice.
    list(M::ndi, {stub(pickerDevice(M::ndi, "CAM (A)", "CAM (A)"))});
    EXPECT_FALSE(picker.ndiStatus()->isVisible());
    EXPECT_TRUE(picker.ndiNotice()->isVisible());

    // A later presentation offers no button.
    auto again = shownView();
    EXPECT_FALSE(again->deviceList()->lookForNDIButton()->isVisible());
}

TEST_F(InputPicker, TwoHundredArrivingNDISourcesKeepSelectionScrollAndFocus) {
    auto view = shownView();
    DeviceListView& picker = *view->deviceList();
    DeviceRow* patternRow = picker.row(pattern.id);
    // The click gives the row both the selection and the keyboard focus. The arriving sources must
    // take neither away.
    QTest::mouseClick(patternRow, Qt::LeftButton);
    ASSERT_EQ(view->selection().selectedID, pattern.id);
    ASSERT_EQ(view->focusWidget(), patternRow);
    QScrollBar* bar = picker.scrollArea()->verticalScrollBar();

    // The devices are made once and handed over in growing slices, so each batch contains the very
    // same sources as the one before plus new ones, as real discovery would.
    std::vector<std::shared_ptr<CaptureDevice>> sources;
    for (int index = 0; index < 200; ++index) {
        const std::string name = "HOST-" + std::to_string(index) + " (Camera)";
        sources.push_back(stub(pickerDevice(M::ndi, name, name)));
    }
    // They arrive in several batches, as discovery reports them; the list is scrolled meanwhile.
    list(M::ndi, std::vector(sources.begin(), sources.begin() + 20));
    // The new rows are laid out on the next turns of the event loop.
    ASSERT_TRUE(test::waitFor([&] {
        QCoreApplication::processEvents();
        return bar->maximum() > 0;
    }));
    // Somewhere in the middle, so that a jump to either end would be noticed.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    // One single new source first, then two large steps. Both kinds of change must leave the list
    // where the user put it.
    for (size_t count : {21u, 120u, 200u}) {
        list(M::ndi, std::vector(sources.begin(), sources.begin() + std::ptrdiff_t(count)));
        QCoreApplication::processEvents();
        EXPECT_EQ(picker.row(pattern.id), patternRow) << "the row is kept, not rebuilt";
        EXPECT_EQ(view->focusWidget(), patternRow);
        EXPECT_EQ(view->selection().selectedID, pattern.id);
        EXPECT_TRUE(patternRow->isSelected());
        // The range of the bar grows with each batch, but its position must stay, or the rows
        // would move under the pointer.
        EXPECT_EQ(bar->value(), scrolled);
    }
    // 200 NDI sources, the two test sources and the card.
    EXPECT_EQ(picker.rows().size(), 203u);

    // ↓ and ↑ move the selection through the rows.
    QTest::keyClick(patternRow, Qt::Key_Down);
    EXPECT_EQ(view->selection().selectedID, sample.id);
    EXPECT_EQ(view->focusWidget(), picker.row(sample.id));
    QTest::keyClick(picker.row(sample.id), Qt::Key_Up);
    EXPECT_EQ(view->selection().selectedID, pattern.id);
}

TEST_F(InputPicker, SRTRowsOfferEditAndDeleteOnlyWithASavedSetting) {
    SRTInputSetting saved;
    saved.id = Uuid::random();
    saved.name = "Phone";
    saved.mode = SRTReceiverMode::listener(9000);
    model->settings().srtInputs.set({saved});
    // The device's ID is derived from the setting's, and that is the link between a row and its
    // saved setting. The name plays no part in it.
    const CaptureDeviceInfo phone = pickerDevice(M::srt, srtInputDeviceID(saved.id).persistentID, "Phone");
    // A random ID that matches no saved setting, so there is nothing to edit or delete for this
    // row.
    const CaptureDeviceInfo orphan = pickerDevice(M::srt, Uuid::random().toString(), "Orphan");
    list(M::srt, {stub(phone), stub(orphan)});
    auto view = shownView();
    DeviceListView& picker = *view->deviceList();

    EXPECT_EQ(picker.contextMenu(picker.row(orphan.id)), nullptr);
    EXPECT_EQ(picker.contextMenu(picker.row(pattern.id)), nullptr);
    QMenu* menu = picker.contextMenu(picker.row(phone.id));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), "Edit SRT Input\u2026");
    EXPECT_EQ(menu->actions()[1]->text(), "Delete SRT Input");

    // Edit shows the SRT sheet over the picker for that setting.
    menu->actions()[0]->trigger();
    ASSERT_EQ(srtRequests.size(), 1u);
    EXPECT_EQ(srtRequests[0].setting, saved);
    EXPECT_FALSE(srtRequests[0].addToSwitcher);
    ASSERT_NE(view->srtSheet(), nullptr);
    EXPECT_EQ(view->selection().srtRequest, srtRequests[0]);
    // The sheet has to be closed before the next request, and closing it must clear the request,
    // or the picker would still hold an old one.
    view->srtSheet()->reject();
    EXPECT_EQ(view->selection().srtRequest, std::nullopt);

    // "Add SRT Input…" asks for a new one.
    QTest::mouseClick(picker.addSRTButton(), Qt::LeftButton);
    ASSERT_EQ(srtRequests.size(), 2u);
    // No setting in the request means a new input. The request has an ID of its own, so two in a
    // row can be told apart even if all else is equal.
    EXPECT_EQ(srtRequests[1].setting, std::nullopt);
    EXPECT_NE(srtRequests[1].id, srtRequests[0].id);
    view->srtSheet()->reject();

    // The SRT input that is input 1 is refused by the model: the row stays.
    model->settings().selectedDeviceID.set(phone.id);
    picker.contextMenu(picker.row(phone.id))->actions()[1]->trigger();
    EXPECT_EQ(model->settings().srtInputs().size(), 1u);
    EXPECT_FALSE(model->alertsModel.alerts().empty());

    // Otherwise it is deleted.
    model->settings().selectedDeviceID.set(pattern.id);
    picker.contextMenu(picker.row(phone.id))->actions()[1]->trigger();
    EXPECT_TRUE(model->settings().srtInputs().empty());
}

TEST_F(InputPicker, ClosedFromOutsideWithTheSRTSheetUpBothCloseAndTheSettingsGoBack) {
    // The flag the presenter watches. The test closes the picker by clearing it, as code outside
    // the view would, and not through a button of the sheet.
    model->isDeviceSheetPresented.set(true);
    auto view = shownView();
    const auto before = model->settings().recordingRootURL();
    // What the section's folder chooser writes.
    model->settings().recordingRootURL.set("/tmp/elsewhere");
    ASSERT_EQ(model->settings().recordingRootURL(), "/tmp/elsewhere");
    QTest::mouseClick(view->deviceList()->addSRTButton(), Qt::LeftButton);
    // Becomes null by itself if the sheet is deleted on closing. A plain pointer would be left
    // dangling, and the check below has to accept both a hidden and a deleted sheet.
    QPointer<QDialog> srt = view->srtSheet();
    ASSERT_NE(srt, nullptr);
    ASSERT_TRUE(srt->isVisible());

    model->isDeviceSheetPresented.set(false);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(!srt || !srt->isVisible());
    // Nothing is recording, so this way of closing counts as a cancel, and the folder goes back
    // like it does there.
    EXPECT_EQ(model->settings().recordingRootURL(), before);
}

// ---- The detail pane

TEST_F(InputPicker, TheDetailFollowsTheSelectedDeviceAndItsConnection) {
    auto view = shownView();
    DeviceDetailPane& detail = *view->detail();
    QTest::mouseClick(view->deviceList()->row(card.id), Qt::LeftButton);
    ASSERT_TRUE(detail.showsDevice());
    EXPECT_EQ(detail.nameLabel()->text(), "DeckLink Duo");
    EXPECT_EQ(detail.subtitleLabel()->text(), "Blackmagic Design \u00B7 Model \u00B7 Bus");
    EXPECT_EQ(detail.connectionPicker()->count(), 2);
    // Nothing is saved for the card, so the click takes its first connection, and with it that
    // connection's first format.
    EXPECT_EQ(detail.connectionPicker()->currentText(), "SDI");
    EXPECT_TRUE(detail.autoDetectToggle()->isEnabled());
    EXPECT_TRUE(detail.autoDetectToggle()->isChecked());
    EXPECT_EQ(detail.formatTitle()->text(), "Starting Format");
    EXPECT_EQ(detail.audioLabel()->text(), "Embedded \u00B7 up to 16 channels \u00B7 48 kHz");
    EXPECT_EQ(detail.footerLabel()->text(),
              "Velmorant Vazaro follows the camera's format; the starting format is used until the signal is detected.");
    EXPECT_EQ(detail.formatPicker()->currentText(), "1080p59.94  YCbCr 4:2:2 8-bit");
    EXPECT_EQ(detail.recordingSection()->title(), "Recording");

    // HDMI offers other formats: the 59.94 one is gone, so the preferred fallback is chosen.
    detail.connectionPicker()->setCurrentIndex(1);
    // A combo box reports activated only for a choice made by the user. Setting the index in code
    // does not, so the test sends the signal itself.
    Q_EMIT detail.connectionPicker()->activated(1);
    EXPECT_EQ(view->selection().connection, CaptureConnection::hdmi);
    ASSERT_EQ(detail.formatPicker()->count(), 2);
    EXPECT_EQ(detail.formatPicker()->itemText(0), "576i50 (720 \u00D7 576)  YCbCr 4:2:2 8-bit");
    EXPECT_EQ(view->selection().format, pal) << "neither the test source's format nor 1080p59.94: the first";
    // Back on SDI a format offered there stays.
    Q_EMIT detail.formatPicker()->activated(1);
    EXPECT_EQ(view->selection().format, hd25);
    // The 25 fps format is kept although 1080p59.94 comes first on SDI: the fallback is used only
    // if the current format is not offered.
    Q_EMIT detail.connectionPicker()->activated(0);
    EXPECT_EQ(view->selection().format, hd25);

    detail.autoDetectToggle()->setChecked(false);
    EXPECT_FALSE(view->selection().autoDetect);
    // With detection off the format is no longer just a starting point, so the title drops that
    // word.
    EXPECT_EQ(detail.formatTitle()->text(), "Format");

    // A device without detection: disabled toggle that keeps its value without effect.
    QTest::mouseClick(view->deviceList()->row(sample.id), Qt::LeftButton);
    // Asks for detection on a device that cannot do it. The wish is kept and shown, but the title
    // and the footer go by what the device can do, so the format below is still the one in force.
    view->setAutoDetect(true);
    EXPECT_FALSE(detail.autoDetectToggle()->isEnabled());
    EXPECT_TRUE(detail.autoDetectToggle()->isChecked());
    EXPECT_EQ(detail.formatTitle()->text(), "Format");
    EXPECT_EQ(detail.audioLabel()->text(), "None");
    EXPECT_EQ(detail.footerLabel()->text(), "This device can't detect formats. Choose the one the camera or switcher sends.");
    EXPECT_EQ(detail.formatPicker()->count(), int(CaptureFormat::commonFormats().size())) << "no formats: the common ones";
    EXPECT_EQ(detail.connectionPicker()->count(), 1);
}

TEST_F(InputPicker, TheSignalRowsChangeInPlaceWithTheEngine) {
    // The engine already holds the card while it starts, so the pane may speak about its state,
    // but there is no signal to describe yet.
    setEngine(card.id, CaptureState::starting());
    auto view = shownView();
    DeviceDetailPane& detail = *view->detail();
    QLabel* format = detail.signalFormatLabel();
    EXPECT_EQ(detail.statusText(), "Starting recording\u2026");
    EXPECT_EQ(format->text(), "\u2014");
    // Interlaced at 30000 / 1001 = 29.97 frames a second. The short name counts fields, two to a
    // frame, and reads 1080i59.94, while the long row gives the frame rate.
    const CaptureFormat locked =
        pickerFormat(1920, 1080, FrameRate{1001, 30000}, ScanMode::interlacedUpperFieldFirst, CapturePixelFormat::yuv422_10bit);
    setEngine(card.id, CaptureState::capturing(), SignalStatus::locked(locked));
    EXPECT_EQ(detail.signalFormatLabel(), format) << "the same label, updated";
    EXPECT_EQ(detail.statusText(), "Receiving 1080i59.94");
    EXPECT_EQ(format->text(), "1920 \u00D7 1080 \u00B7 Interlaced (upper first) \u00B7 29.97 fps \u00B7 YCbCr 4:2:2 10-bit \u00B7 Rec. 709");
    setEngine(card.id, CaptureState::capturing(), SignalStatus::noSignal());
    EXPECT_EQ(detail.statusText(), "No signal");
    // Another device feeds the engine.
    setEngine(pattern.id, CaptureState::capturing(), SignalStatus::locked(locked));
    EXPECT_EQ(detail.statusText(), "Shown after you use this input");
    EXPECT_EQ(format->text(), "\u2014");
}

TEST_F(InputPicker, AVanishedSelectionShowsTheEmptyDetailAndCannotBeUsed) {
    auto view = shownView();
    QTest::mouseClick(view->deviceList()->row(card.id), Qt::LeftButton);
    ASSERT_TRUE(view->detail()->showsDevice());
    list(M::blackmagic, {});
    // Kept so that the choice is still there if the device comes back. Everything that would use
    // it has to check that the device is listed, as the following lines do.
    EXPECT_EQ(view->selection().selectedID, card.id) << "the selection stays";
    EXPECT_FALSE(view->detail()->showsDevice());
    EXPECT_FALSE(view->button(Button::useAndStart)->isEnabled());
    EXPECT_FALSE(view->button(Button::useWithoutStarting)->isEnabled());
    EXPECT_FALSE(view->hasChanges());
    const auto before = model->settings().selectedDeviceID();
    // Called directly because the buttons are disabled. Applying must refuse by itself and not
    // count on the footer.
    view->apply();
    EXPECT_EQ(model->settings().selectedDeviceID(), before);
}

// ---- The footer

TEST_F(InputPicker, IdleFooterUsesAndStartsWithReturnAndEscapeCancels) {
    auto view = shownView();
    EXPECT_TRUE(view->button(Button::cancel)->isVisible());
    EXPECT_FALSE(view->button(Button::done)->isVisible());
    EXPECT_FALSE(view->button(Button::switchInput)->isVisible());
    EXPECT_FALSE(view->button(Button::useAndStart)->isEnabled()) << "nothing selected";
    QTest::mouseClick(view->deviceList()->row(pattern.id), Qt::LeftButton);
    ASSERT_TRUE(view->button(Button::useAndStart)->isEnabled());
    // The default button is the one Return presses, so it must be one that can act.
    EXPECT_TRUE(view->button(Button::useAndStart)->isDefault());
    // Use and Start Recording is the prominent one, filled with the accent; the others are bordered.
    for (Button kind : {Button::useAndStart, Button::useWithoutStarting, Button::cancel}) {
        QPushButton* each = view->button(kind);
        // Compares each button's painted face with the accent colour, within a tolerance of 12.
        // Only the prominent one may match.
        EXPECT_EQ(test::near(test::buttonFace(*each), each->palette().color(QPalette::Highlight), 12),
                  kind == Button::useAndStart)
            << each->text().toStdString();
    }
    EXPECT_FALSE(view->button(Button::useWithoutStarting)->isDefault());
    EXPECT_FALSE(view->button(Button::cancel)->isDefault());
    EXPECT_EQ(view->button(Button::useWithoutStarting)->toolTip(),
              "Use Without Starting. Selects this input; start recording later (Ctrl+Shift+R).");

    // Return in the network address field belongs to the field, not to the sheet's default.
    QTest::keyClick(view->deviceList()->networkField(), Qt::Key_Return);
    EXPECT_TRUE(view->isVisible());
    EXPECT_NE(model->settings().selectedDeviceID(), pattern.id);

    // "Use Without Starting" stores the choice and closes.
    QTest::mouseClick(view->button(Button::useWithoutStarting), Qt::LeftButton);
    EXPECT_EQ(model->settings().selectedDeviceID(), pattern.id);
    EXPECT_EQ(model->settings().captureConfiguration().connection, CaptureConnection::virtual_);
    // The test source has no detection, so the stored value is off whatever the toggle held. Code
    // that reads the settings later does not have to ask the device.
    EXPECT_FALSE(model->settings().captureConfiguration().autoDetectFormat) << "stored as the device can do it";
    EXPECT_FALSE(view->isVisible());

    // Escape: Cancel, nothing stored.
    auto other = shownView();
    QTest::mouseClick(other->deviceList()->row(card.id), Qt::LeftButton);
    // Sent to the row, which has the focus after the click. Escape must reach the sheet from there
    // too.
    QTest::keyClick(other->deviceList()->row(card.id), Qt::Key_Escape);
    EXPECT_FALSE(other->isVisible());
    EXPECT_EQ(model->settings().selectedDeviceID(), pattern.id);
}

TEST_F(InputPicker, WhileRecordingTheFooterOffersDoneOrSwitchingAndAsksWhenOnAir) {
    AppSettings& settings = model->settings();
    // The saved values and the selected device are made to match what the running engine uses, so
    // that the sheet opens with nothing to switch.
    CaptureConfiguration saved = settings.captureConfiguration();
    saved.connection = CaptureConnection::sdi;
    saved.format = hd5994;
    saved.autoDetectFormat = true;
    settings.captureConfiguration.set(saved);
    settings.selectedDeviceID.set(card.id);
    settings.programDelayEnabled.set(true);
    settings.programDelaySeconds.set(30);
    setEngine(card.id, CaptureState::capturing());
    auto view = shownView();

    // The same configuration: Done, no note; Return presses it.
    EXPECT_TRUE(view->button(Button::done)->isVisible());
    EXPECT_TRUE(view->button(Button::done)->isDefault());
    EXPECT_FALSE(view->switchNoteView()->isVisible());
    EXPECT_FALSE(view->button(Button::useAndStart)->isVisible());

    // Another format: the note and "Switch Input", which is nobody's Return.
    view->setFormat(hd25);
    EXPECT_TRUE(view->switchNoteView()->isVisible());
    EXPECT_EQ(view->switchNoteView()->text(),
              "Velmorant Vazaro is recording. Switching restarts the recording and the 30 s delay builds again: "
              "Program shows the first recorded frame until then.");
    EXPECT_TRUE(view->button(Button::switchInput)->isVisible());
    EXPECT_FALSE(view->button(Button::done)->isVisible());
    // A switch restarts the recording, so a stray Return must not be able to set it off.
    EXPECT_FALSE(view->button(Button::switchInput)->isDefault());

    // On air: asked first; the question's Cancel leaves the sheet and the settings alone.
    model->program.mutate([](ProgramStatus& program) {
        program.outputWindowShowing = true;
        program.source = ProgramSource::media;
    });
    ASSERT_TRUE(model->programIsOnAir());
    QTest::mouseClick(view->button(Button::switchInput), Qt::LeftButton);
    QMessageBox* question = view->confirmation();
    ASSERT_NE(question, nullptr);
    EXPECT_TRUE(view->selection().confirmSwitch);
    EXPECT_EQ(question->text(), "Switch input while live?");
    EXPECT_TRUE(question->informativeText().endsWith(" Media on Program is replaced by Delay."));
    // Found by object name, so the wording of the buttons can change without breaking the test.
    auto* confirm = question->findChild<QPushButton*>("confirmSwitch");
    auto* cancel = question->findChild<QPushButton*>("cancelSwitch");
    ASSERT_NE(confirm, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(question->buttonRole(confirm), QMessageBox::DestructiveRole);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_FALSE(view->selection().confirmSwitch);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(settings.captureConfiguration(), saved);
    // Cancelling the question drops only the switch. The format picked in the sheet stays, and the
    // next click asks about the same change.
    EXPECT_EQ(view->selection().format, hd25);

    // Confirmed: applied and closed.
    QTest::mouseClick(view->button(Button::switchInput), Qt::LeftButton);
    ASSERT_NE(view->confirmation(), nullptr);
    QTest::mouseClick(view->confirmation()->findChild<QPushButton*>("confirmSwitch"), Qt::LeftButton);
    EXPECT_EQ(settings.captureConfiguration().format, hd25);
    EXPECT_FALSE(view->isVisible());

    // Off air: "Switch Input" applies at once.
    model->program.mutate([](ProgramStatus& program) { program.outputWindowShowing = false; });
    ASSERT_FALSE(model->programIsOnAir());
    auto again = shownView();
    // The 25 fps format was stored by the confirmed switch, so going back to 59.94 is a change
    // again and the switch button appears.
    again->setFormat(hd5994);
    QTest::mouseClick(again->button(Button::switchInput), Qt::LeftButton);
    EXPECT_EQ(again->confirmation(), nullptr);
    EXPECT_EQ(settings.captureConfiguration().format, hd5994);
    EXPECT_FALSE(again->isVisible());
}

TEST_F(InputPicker, WhileRecordingTheFooterFollowsTheDelayAndTheStoredConfiguration) {
    AppSettings& settings = model->settings();
    CaptureConfiguration saved = settings.captureConfiguration();
    saved.connection = CaptureConnection::sdi;
    saved.format = hd5994;
    saved.autoDetectFormat = true;
    settings.captureConfiguration.set(saved);
    settings.selectedDeviceID.set(card.id);
    settings.programDelayEnabled.set(true);
    settings.programDelaySeconds.set(30);
    setEngine(card.id, CaptureState::capturing());
    auto view = shownView();
    // The note is only shown while there is something to switch, so a difference has to exist
    // before its text can be followed.
    view->setFormat(hd25);
    ASSERT_TRUE(view->switchNoteView()->isVisible());

    // A new delay length, set elsewhere while the sheet is up, is the one the note names.
    settings.programDelaySeconds.set(45);
    EXPECT_EQ(view->switchNoteView()->text(),
              "Velmorant Vazaro is recording. Switching restarts the recording and the 45 s delay builds again: "
              "Program shows the first recorded frame until then.");

    // The chosen format stored elsewhere: nothing left to switch, so Done again.
    saved.format = hd25;
    settings.captureConfiguration.set(saved);
    EXPECT_FALSE(view->switchNoteView()->isVisible());
    EXPECT_TRUE(view->button(Button::done)->isVisible());
    EXPECT_FALSE(view->button(Button::switchInput)->isVisible());
}

TEST_F(InputPicker, CancelPutsBackOnlyTheChangedRecordingSettingsWhileIdle) {
    AppSettings& settings = model->settings();
    const auto root = settings.recordingRootURL();
    const double buffer = settings.bufferDurationSeconds();
    // An entry appears only when its setting is written, so comparing the whole map later also
    // proves that the three settings not listed there were left alone.
    std::map<std::string, int> writes;
    // Declared after the counters and so destroyed before them. The connected functions write to
    // the counters by reference and must not outlive them.
    ConnectionBag spies;
    spies.add(settings.recordingRootURL.connect([&](const auto&) { ++writes["root"]; }));
    spies.add(settings.codec.connect([&](const auto&) { ++writes["codec"]; }));
    spies.add(settings.bufferDurationSeconds.connect([&](const auto&) { ++writes["buffer"]; }));
    spies.add(settings.recordProgramOutput.connect([&](const auto&) { ++writes["program"]; }));
    spies.add(settings.keepWholeRecording.connect([&](const auto&) { ++writes["whole"]; }));

    auto view = shownView();
    RecordingSetupSection& recording = *view->detail()->recordingSection();
    settings.recordingRootURL.set("/tmp/other-drive");
    const int longest = recording.bufferPicker()->findText("1 h");
    // The search gives -1 when there is no such entry, and sending that index on would test
    // nothing.
    ASSERT_GE(longest, 0);
    Q_EMIT recording.bufferPicker()->activated(longest);
    ASSERT_EQ(settings.recordingRootURL(), "/tmp/other-drive");
    ASSERT_EQ(settings.bufferDurationSeconds(), 3600);
    QTest::mouseClick(view->button(Button::cancel), Qt::LeftButton);
    EXPECT_EQ(settings.recordingRootURL(), root);
    EXPECT_EQ(settings.bufferDurationSeconds(), buffer);
    // Two writes each: the change made above and the one that puts it back. Writing back unchanged
    // settings would add entries here.
    EXPECT_EQ(writes, (std::map<std::string, int>{{"root", 2}, {"buffer", 2}})) << "the others never written";
    EXPECT_EQ(recording.shown().folderPath, QString::fromStdString(root.string()));

    // While recording nothing goes back.
    setEngine(pattern.id, CaptureState::capturing());
    auto recordingView = shownView();
    settings.codec.set(RecordingCodec::h264Intra);
    QTest::keyClick(recordingView.get(), Qt::Key_Escape);
    EXPECT_EQ(settings.codec(), RecordingCodec::h264Intra);

    // "Done" keeps them.
    settings.selectedDeviceID.set(pattern.id);
    auto doneView = shownView();
    // With nothing selected there is no change to apply either, and the footer must still offer
    // Done while recording.
    doneView->setSelectedID(std::nullopt);
    // Flipped, not set to a fixed value, so it differs from the state taken on showing whatever
    // the default is. A wrong restore would then show.
    settings.keepWholeRecording.set(!settings.keepWholeRecording());
    const bool whole = settings.keepWholeRecording();
    ASSERT_TRUE(doneView->button(Button::done)->isVisible());
    QTest::mouseClick(doneView->button(Button::done), Qt::LeftButton);
    EXPECT_EQ(settings.keepWholeRecording(), whole);
}

}  // namespace
}  // namespace velmorant
