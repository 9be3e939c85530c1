#include "audio/qt/LocalizedCompare.h"

#include <QCollator>
#include <QLocale>
#include <QString>

namespace velmorant {

int localizedStandardCompare(std::string_view a, std::string_view b) {
    // A collator per thread: building one is far dearer than a comparison, and a collator
    // must not be used by two threads at once.
    thread_local QCollator collator = [] {
        // The current locale; the C locale has no collation of its own (Qt compares its texts
        // code point by code point and ignores the numeric mode), so it takes English order.
        QLocale locale;
        if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
        QCollator c(locale);
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(QString::fromUtf8(a.data(), qsizetype(a.size())),
                            QString::fromUtf8(b.data(), qsizetype(b.size())));
}

}  // namespace velmorant
