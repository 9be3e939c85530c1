/*
 * Splits the kernel's NUL-separated command line into a list and searches it for the flag, keeping
 * list and verdict in function-local statics that C++ initialises once even when threads race.
 */
#include "snapshot/flag/DebugSnapshot.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace velmorant::DebugSnapshot {

bool isActive() {
    static const bool active = isActiveIn(processArguments());
    return active;
}

bool isActiveIn(const std::vector<std::string>& arguments) { return hasArgument(arguments, "--snapshot"); }

const std::vector<std::string>& processArguments() {
    static const std::vector<std::string> arguments = [] {
        std::vector<std::string> result;
        std::ifstream file("/proc/self/cmdline", std::ios::binary);
        // If the file cannot be opened, this reads nothing, the list stays empty and isActive()
        // stays false for good.
        std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        size_t start = 0;
        while (start < all.size()) {
            size_t end = all.find('\0', start);
            if (end == std::string::npos) end = all.size();
            result.emplace_back(all.substr(start, end - start));
            // Steps past the NUL: "app\0--snapshot\0" has 15 bytes, so start goes 0, 4, 15 and the
            // last terminator adds no empty entry.
            start = end + 1;
        }
        return result;
    }();
    return arguments;
}

bool hasArgument(const std::vector<std::string>& arguments, std::string_view argument) {
    // The program name, entry 0, is compared too.
    return std::find(arguments.begin(), arguments.end(), argument) != arguments.end();
}

}  // namespace velmorant::DebugSnapshot
