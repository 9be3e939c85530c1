#include "ingest/srt/SRTUnicode.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace velmorant::SRT {

namespace {

icu::UnicodeString unicode(std::string_view utf8) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), int32_t(utf8.size())));
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

/// Code-unit offsets of the grapheme cluster boundaries of `text`, calling `visit` for each
/// boundary after the start until it returns false.
template <class Visit>
void forEachCharacterEnd(const icu::UnicodeString& text, Visit&& visit) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {
        // Without break rules every code point counts as one character.
        for (int32_t i = 0; i < text.length();) {
            i = text.moveIndex32(i, 1);
            if (!visit(i)) return;
        }
        return;
    }
    it->setText(text);
    it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; end = it->next()) {
        if (!visit(end)) return;
    }
}

}  // namespace

size_t characterCount(std::string_view text) {
    size_t count = 0;
    forEachCharacterEnd(unicode(text), [&](int32_t) {
        ++count;
        return true;
    });
    return count;
}

std::string characterPrefix(std::string_view text, size_t count) {
    const icu::UnicodeString u = unicode(text);
    int32_t cut = 0;
    size_t taken = 0;
    if (count > 0) {
        forEachCharacterEnd(u, [&](int32_t end) {
            cut = end;
            return ++taken < count;
        });
    }
    return utf8(u.tempSubString(0, cut));
}

std::string decodeUTF8(ByteView bytes) {
    return utf8(icu::UnicodeString::fromUTF8(
        icu::StringPiece(reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()))));
}

bool canonicallyEquivalent(std::string_view a, std::string_view b) {
    if (a == b) return true;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !nfc) return false;
    const icu::UnicodeString na = nfc->normalize(unicode(a), status);
    const icu::UnicodeString nb = nfc->normalize(unicode(b), status);
    return U_SUCCESS(status) && na == nb;
}

std::string lowercased(std::string_view text) {
    icu::UnicodeString u = unicode(text);
    u.toLower(icu::Locale::getRoot());
    return utf8(u);
}

}  // namespace velmorant::SRT
