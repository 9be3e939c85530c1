#include "support/CommaDecimalLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmorant::test {

namespace {

constexpr const char* localeName = "de_DE.UTF-8";

bool writesComma() {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", 29.97);
    return std::strcmp(text, "29,97") == 0;
}

}  // namespace

CommaDecimalLocale::CommaDecimalLocale() {
    if (const char* path = std::getenv("LOCPATH")) previousLocPath_ = path;
    if (std::setlocale(LC_ALL, localeName) && writesComma()) return;
    const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder_.path() / localeName).string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        reason_ = "no comma-decimal locale: " + std::string(localeName) + " is not installed and localedef failed";
        return;
    }
    ::setenv("LOCPATH", folder_.path().c_str(), 1);
    if (!std::setlocale(LC_ALL, localeName) || !writesComma()) {
        std::setlocale(LC_ALL, "C");
        reason_ = "no comma-decimal locale: the locale made by localedef could not be set";
    }
}

CommaDecimalLocale::~CommaDecimalLocale() {
    std::setlocale(LC_ALL, "C");
    if (previousLocPath_) ::setenv("LOCPATH", previousLocPath_->c_str(), 1);
    else ::unsetenv("LOCPATH");
}

}  // namespace velmorant::test
