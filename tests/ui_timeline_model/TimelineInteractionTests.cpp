// The interaction state's notifications, the trim guide's arithmetic and thumbnails as images.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cstring>

#include "ModelTestSupport.h"
#include "ui/timeline/model/TimelineInteraction.h"
#include "ui/timeline/model/TimelineThumbnailImage.h"

namespace velmorant {
namespace {

TEST(TimelineInteraction, ObservedFieldsNotifyOnChangeAndTrimOnEveryWrite) {
    TimelineInteraction interaction;
    // The spies must exist before the first write, since a spy counts only signals emitted after
    // it is connected.
    QSignalSpy hover(&interaction, &TimelineInteraction::hoverFrameChanged);
    QSignalSpy edge(&interaction, &TimelineInteraction::archiveRightEdgeChanged);
    QSignalSpy tracks(&interaction, &TimelineInteraction::customTracksLiveChanged);
    QSignalSpy trim(&interaction, &TimelineInteraction::trimChanged);
    QSignalSpy trimTo(&interaction, &TimelineInteraction::trimToChanged);

    interaction.setHoverFrame(5);
    interaction.setHoverFrame(5);
    // Writes the values these two fields already hold by default, so no signal may follow.
    interaction.setArchiveRightEdge(std::nullopt);
    interaction.setCustomTracksLive(false);
    interaction.setTrimTo(130);
    interaction.setTrimTo(130);
    const TimelineTrim guide{{100, 160}, CutEdge::start};
    // The guide is identical both times and still counts twice, unlike hoverFrame and trimTo,
    // which stay silent on an equal value.
    interaction.setTrim(guide);
    interaction.setTrim(guide);
    EXPECT_EQ(hover.count(), 1);
    EXPECT_EQ(edge.count(), 0);
    EXPECT_EQ(tracks.count(), 0);
    EXPECT_EQ(trimTo.count(), 1);
    EXPECT_EQ(trim.count(), 2);

    // Bookkeeping never notifies.
    interaction.magnifyBase = 60;
    interaction.dragStartFrame = 10;
    interaction.pressedMarker = ReplayMarker{};
    interaction.lastThumbKey = "0-100";
    interaction.resizeCursor = true;
    // The total is unchanged from above: 1 hover + 2 trim + 1 trimTo = 4.
    EXPECT_EQ(hover.count() + edge.count() + tracks.count() + trim.count() + trimTo.count(), 4);
    // QVariant::value returns a default-constructed, here empty, optional when the type does not
    // match, so this checks the property's type as well as its value.
    EXPECT_EQ(interaction.property("hoverFrame").value<std::optional<qint64>>(), 5);
}

TEST(TimelineTrim, CountsTheFramesThatStayRemoved) {
    struct Case {
        CutEdge edge;
        int64_t to, staying;
    };
    // Moving the start to 130 leaves 160 - 130 = 30 frames removed; moving the end there leaves
    // 130 - 100 = 30. An edge dragged past the opposite one stops at 0 instead of going negative,
    // and one dragged outwards removes more: 160 - 90 = 70.
    const Case cases[] = {{CutEdge::start, 130, 30}, {CutEdge::end, 130, 30},  {CutEdge::start, 160, 0},
                          {CutEdge::start, 200, 0},  {CutEdge::end, 100, 0},   {CutEdge::end, 50, 0},
                          {CutEdge::start, 90, 70},  {CutEdge::end, 170, 70}};
    for (const Case& c : cases)
        EXPECT_EQ((TimelineTrim{{100, 160}, c.edge}.framesStayingRemoved(c.to)), c.staying)
            << (c.edge == CutEdge::start ? "start " : "end ") << c.to;
}

TEST(TimelineThumbnailImage, WrapsTheThumbnailsBytesAndKeepsThemAlive) {
    PixelBufferRef picture = PixelBuffer::create(PixelFormat::bgra, 85, 48);
    for (int row = 0; row < 48; ++row)
        for (int x = 0; x < 85; ++x) {
            // Rows are stepped by stride, which may be larger than 85 * 4 bytes. Red holds the
            // column, so a wrong stride or swapped channels would show up in the pixel read below.
            uint8_t* p = picture->data() + picture->stride() * size_t(row) + size_t(x) * 4;
            p[0] = 10, p[1] = 20, p[2] = uint8_t(x), p[3] = 255;  // B G R A
        }
    const uint8_t* bytes = picture->data();
    QImage image = thumbnailImage(picture);
    // Drops the test's own reference, so from here on the image alone must keep the pixels alive.
    picture.reset();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(85, 48));
    // constBits is needed here, because bits() may detach and return the address of a copy.
    EXPECT_EQ(image.constBits(), bytes) << "no copy";
    EXPECT_EQ(image.pixel(40, 7), qRgba(40, 20, 10, 255));
    // No picture, or one that is not BGRA, gives a null image, so callers must check isNull.
    EXPECT_TRUE(thumbnailImage(nullptr).isNull());
    EXPECT_TRUE(thumbnailImage(PixelBuffer::create(PixelFormat::uyvy422, 8, 8)).isNull());
}

}  // namespace
}  // namespace velmorant
