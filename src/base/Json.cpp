#include "base/Json.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <limits>
#include <system_error>
#include <type_traits>

#include <fmt/format.h>

#include "base/FileError.h"

namespace velmorant {

namespace Json {

namespace {
[[noreturn]] void fail(std::string_view what, std::string_view problem) {
    throw JsonDecodeError(fmt::format("\"{}\": {}", what, problem));
}
}  // namespace

void requireObject(const nlohmann::json& value, std::string_view what) {
    if (!value.is_object()) fail(what, "expected an object");
}

const nlohmann::json& required(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) fail(key, "enclosing value is not an object");
    auto it = object.find(key);
    if (it == object.end()) fail(key, "missing key");
    return *it;
}

const char* const dateOutOfRange = "date outside 1677-09-21T00:12:44Z to 2262-04-11T23:47:16.854775807Z, the dates that can be held";

int64_t asInt64(const nlohmann::json& v, std::string_view what) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()))
            fail(what, "integer out of range");
        return v.get<int64_t>();
    }
    fail(what, "expected an integer");
}

int32_t asInt32(const nlohmann::json& v, std::string_view what) {
    int64_t x = asInt64(v, what);
    if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max())
        fail(what, "integer out of 32-bit range");
    return int32_t(x);
}

int64_t int64At(const nlohmann::json& o, std::string_view key) { return asInt64(required(o, key), key); }
int32_t int32At(const nlohmann::json& o, std::string_view key) { return asInt32(required(o, key), key); }

double doubleAt(const nlohmann::json& o, std::string_view key) {
    const auto& v = required(o, key);
    if (!v.is_number()) fail(key, "expected a number");
    return v.get<double>();
}

bool boolAt(const nlohmann::json& o, std::string_view key) {
    const auto& v = required(o, key);
    if (!v.is_boolean()) fail(key, "expected a boolean");
    return v.get<bool>();
}

std::string stringAt(const nlohmann::json& o, std::string_view key) {
    const auto& v = required(o, key);
    if (!v.is_string()) fail(key, "expected a string");
    return v.get<std::string>();
}

Uuid uuidAt(const nlohmann::json& o, std::string_view key) {
    auto u = Uuid::parse(stringAt(o, key));
    if (!u) fail(key, "malformed UUID");
    return *u;
}

Date dateAt(const nlohmann::json& o, std::string_view key) {
    auto whole = parseDateSeconds(stringAt(o, key));
    if (!whole) fail(key, "expected an ISO-8601 date such as 2025-03-01T18:30:05Z");
    auto d = dateFromSeconds(*whole);
    if (!d) fail(key, dateOutOfRange);
    return *d;
}

std::optional<int64_t> optionalInt64At(const nlohmann::json& o, std::string_view key) {
    if (!o.is_object()) fail(key, "enclosing value is not an object");
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return std::nullopt;
    return asInt64(*it, key);
}

std::optional<std::string> optionalStringAt(const nlohmann::json& o, std::string_view key) {
    if (!o.is_object()) fail(key, "enclosing value is not an object");
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) fail(key, "expected a string");
    return it->get<std::string>();
}

Date truncatedToSeconds(Date date) { return std::chrono::floor<std::chrono::seconds>(date); }

std::string formatDate(Date date) {
    auto secs = std::chrono::floor<std::chrono::seconds>(date);
    time_t t = std::chrono::system_clock::to_time_t(secs);
    std::tm tm{};
    gmtime_r(&t, &tm);
    return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string formatDateMillis(Date date) {
    auto secs = std::chrono::floor<std::chrono::seconds>(date);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(date - secs).count();
    std::string whole = formatDate(date);
    whole.pop_back();  // 'Z'
    return fmt::format("{}.{:03d}Z", whole, millis);
}

std::optional<std::chrono::sys_seconds> parseDateSeconds(std::string_view s) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (s.size() != 20 || s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != 't') || s[13] != ':' ||
        s[16] != ':' || (s[19] != 'Z' && s[19] != 'z'))
        return std::nullopt;
    auto num = [&](size_t at, size_t len) -> int {
        int v = 0;
        for (size_t i = at; i < at + len; ++i) {
            if (s[i] < '0' || s[i] > '9') return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), se = num(17, 2);
    if (y < 0 || mo < 1 || mo > 12 || d < 1 || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 60)
        return std::nullopt;
    using namespace std::chrono;
    year_month_day ymd{year(y), month(unsigned(mo)), day(unsigned(d))};
    if (!ymd.ok()) return std::nullopt;
    // Days and seconds of years 0000–9999 fit easily in 64-bit seconds.
    return sys_seconds(sys_days(ymd)) + hours(h) + minutes(mi) + seconds(se);
}

std::optional<Date> dateFromSeconds(std::chrono::sys_seconds whole, std::chrono::nanoseconds fraction) {
    using namespace std::chrono;
    static_assert(std::is_same_v<Date::duration, nanoseconds>);
    // From the first whole second Date holds to the last one plus what remains of it; the
    // partial second at the bottom is refused, so that a date read can be floored to whole
    // seconds again. Compared in seconds, nothing here overflows.
    constexpr auto lowest = ceil<seconds>(Date::min().time_since_epoch());
    constexpr auto highest = floor<seconds>(Date::max().time_since_epoch());
    auto secs = whole.time_since_epoch();
    if (fraction < 0ns || fraction >= 1s || secs < lowest || secs > highest) return std::nullopt;
    if (secs == highest && fraction > Date::max().time_since_epoch() - nanoseconds(highest)) return std::nullopt;
    return Date(nanoseconds(secs) + fraction);
}

std::optional<Date> parseDate(std::string_view s) {
    auto whole = parseDateSeconds(s);
    if (!whole) return std::nullopt;
    return dateFromSeconds(*whole);
}

std::string pretty(const nlohmann::json& value) { return value.dump(2) + "\n"; }

std::string readText(const std::filesystem::path& path, std::optional<uint64_t> maxBytes) {
    // Read through the descriptor, so that what stands in the file's place (a folder, a file
    // without permission) is reported as such and not as an empty text.
    auto unreadableBecause = [&](const std::string& reason) {
        return JsonDecodeError(fmt::format("{} cannot be read: {}", path.filename().string(), reason));
    };
    auto unreadable = [&](int err) { return unreadableBecause(std::generic_category().message(err)); };
    // Non-blocking, so that a pipe in the file's place cannot hold the reader.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) throw unreadable(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        throw unreadable(err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        throw S_ISDIR(st.st_mode) ? unreadable(EISDIR) : unreadableBecause("not a regular file");
    }
    auto tooLarge = [&] {
        ::close(fd);
        return unreadableBecause(fmt::format("it is larger than {} bytes", *maxBytes));
    };
    if (maxBytes && uint64_t(st.st_size) > *maxBytes) throw tooLarge();
    std::string text;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            throw unreadable(err);
        }
        if (n == 0) break;
        text.append(chunk, size_t(n));
        // The file may grow while it is read.
        if (maxBytes && text.size() > *maxBytes) throw tooLarge();
    }
    ::close(fd);
    return text;
}

nlohmann::json readFile(const std::filesystem::path& path, std::optional<uint64_t> maxBytes) {
    const std::string text = readText(path, maxBytes);
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw JsonDecodeError(fmt::format("{} is not valid JSON: {}", path.filename().string(), e.what()));
    }
}

}  // namespace Json

void writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    auto tmp = path;
    tmp += ".tmp";
    auto raise = [&](const char* what) { throwFileError(what, path, errno); };
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) raise("cannot create temporary file");
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            errno = err;
            raise("cannot write temporary file");
        }
        written += size_t(n);
    }
    // Closed whether or not the flush worked: a file left open would keep its drive busy.
    int err = ::fsync(fd) != 0 ? errno : 0;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        errno = err;
        raise("cannot flush temporary file");
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        errno = err;
        raise("cannot replace file");
    }
    auto parent = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    int dir = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace velmorant
