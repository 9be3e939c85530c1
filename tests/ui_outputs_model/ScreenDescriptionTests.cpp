// How a screen is named for the settings and the operator, without widgets.
#include <gtest/gtest.h>

#include <QRect>

#include "ui/outputs/model/ScreenDirectory.h"

namespace velmorant {
namespace {

TEST(QScreenDirectory, NamesScreensByConnectorElseByDisplayName) {
    struct Case {
        const char *connector, *manufacturer, *model, *id, *name;
    };
    const Case cases[] = {
        {"HDMI-1", "Acme", "Studio 24", "HDMI-1", "Acme Studio 24"},
        {"", "Acme", "Studio 24", "Acme Studio 24", "Acme Studio 24"},
        {"DP-2", "", "", "DP-2", "DP-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.connector);
        const auto info = ScreenDirectory::describe(c.connector, c.manufacturer, c.model, QRect(0, 0, 10, 10), false);
        EXPECT_EQ(info.id, c.id);
        EXPECT_EQ(info.name, c.name);
    }
}

}  // namespace
}  // namespace velmorant
