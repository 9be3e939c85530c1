// Qt starts this program on the offscreen platform with three 5:4 screens: the configuration file is
// written before the application object exists (a static initialiser runs before main).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

struct ThreeOffscreenScreens {
    std::filesystem::path file;
    ThreeOffscreenScreens() {
        file = std::filesystem::temp_directory_path() / ("velmorant-screens-" + std::to_string(::getpid()) + ".json");
        std::ofstream(file) << R"({"screens": [
            {"name": "eDP-1", "x": 0, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "dpr": 1},
            {"name": "HDMI-1", "x": 1280, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "dpr": 1},
            {"name": "DP-2", "x": 2560, "y": 0, "width": 1280, "height": 1024, "logicalDpi": 96, "dpr": 1}
        ]})";
        ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file.string()).c_str(), 1);
    }
    ~ThreeOffscreenScreens() {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
} threeScreens;

}  // namespace
