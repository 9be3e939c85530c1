// The delay drive rows: the drive summary always, the warning only while the delay is on and the
// drive lacks room, and the button's help by recording state, without widgets.
#include <gtest/gtest.h>

#include <QString>

#include "DelayDriveHelps.h"
#include "capture/CaptureState.h"
#include "ui/settingsviews/model/DelayDriveRowsRules.h"

namespace velmorant {
namespace {

using test::chooseAnother;
using test::stopFirst;

// Feeds DelayDriveRowsRules::derive with plain inputs and checks the view state it returns. The
// first loop covers the drive summary and the caution, the second the button's help. The expected
// help texts come from the shared test helpers.
TEST(DelayDriveRowsTest, TheWarningShowsOnlyWhileTheDelayIsOnAndTheDriveLacksRoom) {
    struct Case {
        bool delayOn;
        bool advice;
        bool caution;
    };
    // All four combinations of the two flags are covered; the caution needs both, so advice with
    // the delay off stays hidden.
    for (const Case& c : {Case{false, true, false}, Case{true, true, true}, Case{true, false, false},
                          Case{false, false, false}}) {
        DelayDriveRowsRules::Inputs in;
        in.summary = "Holds about 12 GB of ProRes 422 on Media \u00b7 3 GB free.";
        if (c.advice) in.advice = "Not enough free space.";
        in.delayOn = c.delayOn;
        const DelayDriveRowsRules::ViewState view = DelayDriveRowsRules::derive(in);
        // The summary must come through unchanged in all four cases, including those with a
        // caution.
        EXPECT_EQ(view.summary, QString::fromStdString(in.summary));
        EXPECT_EQ(view.showsCaution, c.caution) << c.delayOn << c.advice;
    }
    for (CaptureState::Kind kind : {CaptureState::Kind::starting, CaptureState::Kind::capturing,
                                    CaptureState::Kind::reconnecting, CaptureState::Kind::idle, CaptureState::Kind::error}) {
        DelayDriveRowsRules::Inputs in;
        in.advice = "Not enough free space.";
        in.delayOn = true;
        // derive sees just this flag, not the capture state. Reconnecting counts as active, so the
        // help asks to stop first, while idle and error allow choosing another drive.
        in.captureActive = kind == CaptureState::Kind::starting || kind == CaptureState::Kind::capturing ||
                           kind == CaptureState::Kind::reconnecting;
        EXPECT_EQ(DelayDriveRowsRules::derive(in).buttonHelp.toStdString(), in.captureActive ? stopFirst : chooseAnother);
    }
}

}  // namespace
}  // namespace velmorant
