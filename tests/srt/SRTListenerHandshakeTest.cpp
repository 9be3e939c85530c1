#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/un.h>
#include <unistd.h>

#include "ingest/srt/SRTListenerHandshake.h"
#include "SRTTestBytes.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;
using SRT::Bytes;
using SRT::Handshake;
using Listener = SRTListenerHandshake;

const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'050));  // 10 s into a minute
const int64_t minute = 1'700'000'050 / 60;

sockaddr_storage ipv6(const char* text, uint16_t port, uint32_t scope = 0) {
    sockaddr_storage storage{};
    auto& address = reinterpret_cast<sockaddr_in6&>(storage);
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(port);
    address.sin6_scope_id = scope;
    EXPECT_EQ(inet_pton(AF_INET6, text, &address.sin6_addr), 1) << text;
    return storage;
}

sockaddr_storage ipv4(const char* text, uint16_t port) {
    sockaddr_storage storage{};
    auto& address = reinterpret_cast<sockaddr_in&>(storage);
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    EXPECT_EQ(inet_pton(AF_INET, text, &address.sin_addr), 1) << text;
    return storage;
}

const sockaddr_storage caller = ipv6("::ffff:192.168.1.20", 40000);

Listener makeListener() {
    Listener listener;
    listener.socketID = 0x1111;
    listener.latencyMs = 200;
    return listener;
}

Handshake induction() {
    Handshake h;
    h.version = 4;
    h.extensionField = SRT::ExtensionFlag::callerInduction;
    h.initialSequence = 123456;
    h.type = SRT::HandshakeType::induction;
    h.socketID = 0x2222;
    h.peerIP = SRT::wordSwapped(SRT::test::hex("7f000001000000000000000000000000"));
    return h;
}

/// What a caller puts into its conclusion besides the fixed fields.
struct Conclusion {
    std::optional<std::string> streamID;
    std::optional<Bytes> keyMaterial;
    std::optional<int> latencyMs = 120;
    int64_t cookieMinute = minute;

    static Conclusion withStreamID(std::optional<std::string> id) {
        Conclusion c;
        c.streamID = std::move(id);
        return c;
    }
    static Conclusion withKeyMaterial(std::optional<Bytes> message) {
        Conclusion c;
        c.keyMaterial = std::move(message);
        return c;
    }
    static Conclusion withLatency(std::optional<int> latency) {
        Conclusion c;
        c.latencyMs = latency;
        return c;
    }
    static Conclusion withCookieMinute(int64_t m) {
        Conclusion c;
        c.cookieMinute = m;
        return c;
    }
};

/// A caller's conclusion carrying the cookie of the given minute.
Handshake conclusion(const Listener& listener, const Conclusion& c = {}) {
    Handshake h = induction();
    h.version = 5;
    h.type = SRT::HandshakeType::conclusion;
    h.cookie = listener.cookie(caller, c.cookieMinute);
    h.extensionField = SRT::ExtensionFlag::handshake;
    if (c.latencyMs) h.extensions.push_back({SRT::ExtensionType::handshakeRequest, SRT::handshakeOptions(*c.latencyMs)});
    if (c.keyMaterial) {
        h.extensionField |= SRT::ExtensionFlag::keyMaterial;
        h.extensions.push_back({SRT::ExtensionType::keyMaterialRequest, *c.keyMaterial});
    }
    if (c.streamID) {
        h.extensionField |= SRT::ExtensionFlag::streamID;
        h.extensions.push_back({SRT::ExtensionType::streamID, SRT::streamIDExtension(*c.streamID)});
    }
    return h;
}

TEST(SRTListenerHandshake, InductionReplyAdvertisesTheKeySizeAndACookie) {
    struct Case {
        std::string passphrase;
        int keyLength;
        uint16_t encryption;
    };
    const Case cases[] = {
        {"listener passphrase", 24, 3}, {"listener passphrase", 16, 2}, {"listener passphrase", 32, 4},
        {"listener passphrase", 0, 0},  {"", 16, 0},
    };
    for (const Case& c : cases) {
        Listener listener = makeListener();
        listener.passphrase = c.passphrase;
        listener.keyLength = c.keyLength;
        const auto answer = listener.answer(induction(), caller, now);
        const auto* reply = std::get_if<Listener::Reply>(&answer);
        ASSERT_TRUE(reply);
        const Handshake& h = reply->handshake;
        EXPECT_EQ(h.encryption, c.encryption) << c.keyLength;
        EXPECT_EQ(h.version, 5u);
        EXPECT_EQ(h.extensionField, 0x4A17);
        EXPECT_EQ(h.type, 1u);
        EXPECT_EQ(h.socketID, 0x1111u);
        EXPECT_EQ(h.initialSequence, 123456u);
        EXPECT_EQ(h.peerIP, induction().peerIP);
        EXPECT_EQ(h.mtu, 1500u);
        EXPECT_EQ(h.flowWindow, 8192u);
        EXPECT_EQ(h.cookie, listener.cookie(caller, minute));
        EXPECT_TRUE(h.extensions.empty());
    }
}

TEST(SRTListenerHandshake, CookiesAreNonZeroAndBoundToAddressSecretAndMinute) {
    const Listener listener = makeListener();
    Listener other = makeListener();
    other.cookieSecret = listener.cookieSecret == 1 ? 2 : listener.cookieSecret - 1;
    const uint32_t cookie = listener.cookie(caller, minute);
    EXPECT_NE(cookie, 0u);
    EXPECT_LT(cookie, 0x80000000u);
    EXPECT_NE(cookie, listener.cookie(caller, minute + 1));
    EXPECT_NE(cookie, listener.cookie(ipv6("::ffff:192.168.1.20", 40001), minute));
    EXPECT_NE(cookie, other.cookie(caller, minute));
    EXPECT_EQ(cookie, Listener(listener).cookie(caller, minute));
}

TEST(SRTListenerHandshake, StaleOrForeignConclusionsGetNoAnswer) {
    const Listener listener = makeListener();
    struct Case {
        const char* name;
        Handshake handshake;
        sockaddr_storage from;
        bool accepted;
    };
    Handshake version4 = conclusion(listener);
    version4.version = 4;
    Handshake rejection = conclusion(listener);
    rejection.type = 1010;
    Handshake rendezvous = conclusion(listener);
    rendezvous.type = 0;
    Handshake waveahand = conclusion(listener);
    waveahand.type = 0xFFFFFFFE;
    const Case cases[] = {
        {"current minute", conclusion(listener), caller, true},
        {"one minute old", conclusion(listener, Conclusion::withCookieMinute(minute - 1)), caller, true},
        {"two minutes old", conclusion(listener, Conclusion::withCookieMinute(minute - 2)), caller, false},
        {"from the next minute", conclusion(listener, Conclusion::withCookieMinute(minute + 1)), caller, false},
        {"other source port", conclusion(listener), ipv6("::ffff:192.168.1.20", 40001), false},
        {"version 4", version4, caller, false},
        {"rejection type", rejection, caller, false},
        {"rendezvous type 0", rendezvous, caller, false},
        {"rendezvous type 0xFFFFFFFE", waveahand, caller, false},
    };
    for (const Case& c : cases) {
        const auto answer = listener.answer(c.handshake, c.from, now);
        if (c.accepted) {
            EXPECT_TRUE(std::holds_alternative<Listener::Accepted>(answer)) << c.name;
        } else {
            EXPECT_TRUE(std::holds_alternative<Listener::None>(answer)) << c.name;
        }
    }
    // A cookie made at 10 s into the minute still holds 100 s later, not 120 s later.
    const Handshake fresh = conclusion(listener);
    EXPECT_TRUE(std::holds_alternative<Listener::Accepted>(listener.answer(fresh, caller, now + 109s)));
    EXPECT_TRUE(std::holds_alternative<Listener::None>(listener.answer(fresh, caller, now + 110s)));
}

TEST(SRTListenerHandshake, StreamIDMustMatchWhenOneIsSet) {
    struct Case {
        const char* name;
        std::string listenerStreamID;
        std::optional<std::string> callerStreamID;
        bool accepted;
    };
    const Case cases[] = {
        {"any accepted without a block", "", std::nullopt, true},
        {"any accepted with a block", "", "whatever", true},
        {"same", "live/main", "live/main", true},
        {"canonically equivalent", "caf\u00e9", "cafe\u0301", true},
        {"other stream ID", "live/main", "live/backup", false},
        {"no block at a listener with a stream ID", "live/main", std::nullopt, false},
        {"empty block", "live/main", "", false},
    };
    for (const Case& c : cases) {
        Listener listener = makeListener();
        listener.streamID = c.listenerStreamID;
        const Handshake request = conclusion(listener, Conclusion::withStreamID(c.callerStreamID));
        const auto answer = listener.answer(request, caller, now);
        if (c.accepted) {
            EXPECT_TRUE(std::holds_alternative<Listener::Accepted>(answer)) << c.name;
            continue;
        }
        const auto* refuse = std::get_if<Listener::Refuse>(&answer);
        ASSERT_TRUE(refuse) << c.name;
        EXPECT_EQ(refuse->why, "another stream ID");
        EXPECT_EQ(refuse->handshake.type, 2403u);
        EXPECT_EQ(SRT::rejectionDescription(refuse->handshake.type), "the server refused the stream ID (403 forbidden)");
    }
}

TEST(SRTListenerHandshake, EncryptionMustAgree) {
    const std::string passphrase = "listener passphrase";
    const Bytes rightKeyMaterial = SRTCrypto(passphrase, 16).keyMaterial();
    const Bytes otherKeyMaterial = SRTCrypto("another passphrase", 16).keyMaterial();
    struct Case {
        const char* name;
        std::string passphrase;
        std::optional<Bytes> keyMaterial;
        uint32_t type;  // 0: accepted
        std::string why;
    };
    const Case cases[] = {
        {"neither", "", std::nullopt, 0, ""},
        {"both, same passphrase", passphrase, rightKeyMaterial, 0, ""},
        {"passphrase, no key material", passphrase, std::nullopt, 1011, "it is unencrypted and a passphrase is set here"},
        {"key material, no passphrase", "", rightKeyMaterial, 1011, "it encrypts and no passphrase is set here"},
        {"wrong passphrase", passphrase, otherKeyMaterial, 1010, "The passphrase doesn't match the caller's."},
        {"unreadable key material", passphrase, Bytes(31, 0x12), 1010, "The caller's key material could not be read."},
    };
    for (const Case& c : cases) {
        Listener listener = makeListener();
        listener.passphrase = c.passphrase;
        const Handshake request = conclusion(listener, Conclusion::withKeyMaterial(c.keyMaterial));
        const auto answer = listener.answer(request, caller, now);
        if (c.type == 0) {
            const auto* accepted = std::get_if<Listener::Accepted>(&answer);
            ASSERT_TRUE(accepted) << c.name;
            EXPECT_EQ(bool(accepted->crypto), bool(c.keyMaterial)) << c.name;
            continue;
        }
        const auto* refuse = std::get_if<Listener::Refuse>(&answer);
        ASSERT_TRUE(refuse) << c.name;
        EXPECT_EQ(refuse->handshake.type, c.type) << c.name;
        EXPECT_EQ(refuse->why, c.why) << c.name;
    }
}

TEST(SRTListenerHandshake, AcceptedReplyCarriesLatencyAndTheKeyMaterialBack) {
    Listener listener = makeListener();
    listener.passphrase = "listener passphrase";
    SRTCrypto callerCrypto(listener.passphrase, 32);
    const Handshake request = conclusion(listener, [&] {
        Conclusion c = Conclusion::withKeyMaterial(callerCrypto.keyMaterial());
        c.latencyMs = std::nullopt;
        return c;
    }());
    Handshake withLatency = request;
    // 400 ms in the high half, 120 ms in the low half.
    withLatency.extensions.insert(withLatency.extensions.begin(),
                                  {SRT::ExtensionType::handshakeRequest, SRT::test::words({0x00010502, 0x3F, (400u << 16) | 120u})});

    const auto answer = listener.answer(withLatency, caller, now);
    const auto* accepted = std::get_if<Listener::Accepted>(&answer);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->latencyMs, 400);
    EXPECT_EQ(accepted->peerSocketID, 0x2222u);
    EXPECT_EQ(accepted->initialSequence, 123456u);
    const Handshake& reply = accepted->reply;
    EXPECT_EQ(reply.version, 5u);
    EXPECT_EQ(reply.encryption, 0);
    EXPECT_EQ(reply.extensionField, 3);
    EXPECT_EQ(reply.type, 0xFFFFFFFFu);
    EXPECT_EQ(reply.socketID, 0x1111u);
    EXPECT_EQ(reply.cookie, withLatency.cookie);
    EXPECT_EQ(reply.initialSequence, 123456u);
    EXPECT_EQ(reply.peerIP, withLatency.peerIP);
    ASSERT_EQ(reply.extensions.size(), 2u);
    EXPECT_EQ(reply.extensions[0], (SRT::Extension{2, SRT::test::words({0x00010502, 0x3F, (400u << 16) | 400u})}));
    EXPECT_EQ(reply.extensions[1], (SRT::Extension{4, callerCrypto.keyMaterial()}));
    // The accepted crypto decrypts what the caller encrypts.
    Bytes payload(1316, 0x47);
    ASSERT_TRUE(callerCrypto.crypt(payload, 99));
    ASSERT_TRUE(accepted->crypto->crypt(payload, 99));
    EXPECT_EQ(payload, Bytes(1316, 0x47));

    struct Case {
        int64_t listenerLatency;
        std::optional<int> callerLatency;
        int64_t negotiated;
        uint32_t halves;
    };
    for (const Case c : {Case{200, std::nullopt, 200, 200}, Case{70000, 120, 70000, 65535}, Case{80, 120, 120, 120}}) {
        Listener plain = makeListener();
        plain.latencyMs = c.listenerLatency;
        const auto a = plain.answer(conclusion(plain, Conclusion::withLatency(c.callerLatency)), caller, now);
        const auto* ok = std::get_if<Listener::Accepted>(&a);
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->latencyMs, c.negotiated);
        EXPECT_EQ(ok->reply.extensionField, 1);
        ASSERT_EQ(ok->reply.extensions.size(), 1u);
        EXPECT_EQ(ok->reply.extensions[0].contents, SRT::test::words({0x00010502, 0x3F, (c.halves << 16) | c.halves}));
    }
}

TEST(SRTListenerHandshake, RejectionHandshake) {
    const Listener listener = makeListener();
    const Handshake request = conclusion(listener, Conclusion::withStreamID("x"));
    const Handshake r = listener.rejection(request, 5);
    EXPECT_EQ(r.version, 5u);
    EXPECT_EQ(r.encryption, 0);
    EXPECT_EQ(r.extensionField, 0);
    EXPECT_EQ(r.initialSequence, request.initialSequence);
    EXPECT_EQ(r.mtu, 1500u);
    EXPECT_EQ(r.flowWindow, 8192u);
    EXPECT_EQ(r.type, 1005u);
    EXPECT_EQ(r.socketID, 0x1111u);
    EXPECT_EQ(r.cookie, request.cookie);
    EXPECT_EQ(r.peerIP, request.peerIP);
    EXPECT_TRUE(r.extensions.empty());
}

TEST(SRTListenerHandshake, BindReportsATakenPort) {
    auto first = Listener::bind(0);
    ASSERT_TRUE(std::holds_alternative<SRTSocket>(first));
    SRTSocket& socket = std::get<SRTSocket>(first);
    const int port = socket.localPort();
    ASSERT_GT(port, 0);
    EXPECT_TRUE(fcntl(socket.fd(), F_GETFL) & O_NONBLOCK);
    int v6only = 1;
    socklen_t length = sizeof(v6only);
    getsockopt(socket.fd(), IPPROTO_IPV6, IPV6_V6ONLY, &v6only, &length);
    EXPECT_EQ(v6only, 0);

    // A second listener on the same port (address reuse would let it share the packets).
    const auto second = Listener::bind(port);
    ASSERT_TRUE(std::holds_alternative<SRTListenError>(second));
    EXPECT_EQ(std::get<SRTListenError>(second), SRTListenError::portInUse(port));

    // Another program's IPv4 socket on the loopback address holds the port too.
    const int other = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_storage loopback = ipv4("127.0.0.1", 0);
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&loopback), sizeof(sockaddr_in)), 0);
    sockaddr_in bound{};
    socklen_t boundLength = sizeof(bound);
    getsockname(other, reinterpret_cast<sockaddr*>(&bound), &boundLength);
    const int otherPort = ntohs(bound.sin_port);
    EXPECT_EQ(Listener::bind(otherPort).index(), 1u);
    ::close(other);

    // Once closed, the port binds again at once.
    socket = SRTSocket();
    EXPECT_TRUE(std::holds_alternative<SRTSocket>(Listener::bind(port)));
    EXPECT_TRUE(std::holds_alternative<SRTSocket>(Listener::bind(otherPort)));
}

TEST(SRTListenerHandshake, ListenErrorTexts) {
    EXPECT_EQ(SRTListenError::portInUse(9000).message("another input or app"),
              "Port 9000 is already in use (another input or app listens on it).");
    EXPECT_EQ(SRTListenError::portInUse(9000).message("an SRT input or another app"),
              "Port 9000 is already in use (an SRT input or another app listens on it).");
    EXPECT_EQ(SRTListenError::socketFailed(24).message("x"), "Can't open a network socket (24)");
    EXPECT_EQ(SRTListenError::listenFailed(80, EACCES).message("x"), "Can't listen on port 80 (Permission denied).");
}

TEST(SRTListenerHandshake, DescribesAndComparesAddresses) {
    EXPECT_EQ(Listener::describe(ipv6("::ffff:10.0.0.2", 5000)), "10.0.0.2:5000");
    EXPECT_EQ(Listener::describe(ipv6("fe80::1", 9000)), "[fe80::1]:9000");
    const std::string scoped = Listener::describe(ipv6("fe80::1", 9000, 1));
    EXPECT_TRUE(scoped.starts_with("[fe80::1%")) << scoped;
    EXPECT_TRUE(scoped.ends_with("]:9000")) << scoped;
    EXPECT_EQ(Listener::describe(ipv4("192.168.1.20", 80)), "192.168.1.20:80");
    sockaddr_storage unix{};
    unix.ss_family = AF_UNIX;
    EXPECT_EQ(Listener::describe(unix), "?");

    struct Case {
        sockaddr_storage a, b;
        bool same;
    };
    const Case cases[] = {
        {ipv6("::ffff:10.0.0.2", 5000), ipv6("::ffff:10.0.0.2", 5000), true},
        {ipv6("fe80::1", 9000, 0), ipv6("fe80::1", 9000, 3), true},
        {ipv6("::ffff:10.0.0.2", 5000), ipv6("::ffff:10.0.0.2", 5001), false},
        {ipv6("::ffff:10.0.0.2", 5000), ipv6("::ffff:10.0.0.3", 5000), false},
        {ipv6("::ffff:10.0.0.2", 5000), ipv4("10.0.0.2", 5000), false},
        {ipv4("10.0.0.2", 5000), ipv4("10.0.0.2", 5000), true},
        {ipv4("10.0.0.2", 5000), ipv4("10.0.0.2", 5001), false},
    };
    for (const Case& c : cases) EXPECT_EQ(Listener::sameAddress(c.a, c.b), c.same) << Listener::describe(c.a);
}

TEST(SRTListenerHandshake, LocalAddressesAndCallLine) {
    struct Interface {
        const char* name;
        sockaddr_storage address;
        unsigned flags;
    };
    std::vector<Interface> interfaces = {
        {"lo", ipv4("127.0.0.1", 0), IFF_UP | IFF_LOOPBACK},
        {"eth0", ipv4("192.168.1.20", 0), IFF_UP},
        {"eth1", ipv4("169.254.3.4", 0), IFF_UP},
        {"eth2", ipv4("10.0.0.7", 0), 0},
        {"eth3", ipv6("fd00::5", 0), IFF_UP},
        {"eth4", ipv4("10.0.0.5", 0), IFF_UP},
        {"eth5", ipv4("192.168.1.20", 0), IFF_UP},
    };
    std::vector<ifaddrs> list(interfaces.size() + 1);
    for (size_t i = 0; i < interfaces.size(); ++i) {
        list[i] = {};
        list[i].ifa_name = const_cast<char*>(interfaces[i].name);
        list[i].ifa_flags = interfaces[i].flags;
        list[i].ifa_addr = reinterpret_cast<sockaddr*>(&interfaces[i].address);
        list[i].ifa_next = &list[i + 1];
    }
    list.back() = {};  // an entry without an address ends the list
    list.back().ifa_name = const_cast<char*>("tun0");
    list.back().ifa_flags = IFF_UP;

    const auto addresses = Listener::localAddresses(list.data());
    EXPECT_EQ(addresses, (std::vector<std::string>{"192.168.1.20", "10.0.0.5"}));
    EXPECT_EQ(Listener::callLine("Senders", 9000, addresses), "Senders call srt://192.168.1.20:9000 or srt://10.0.0.5:9000");

    // Only loopback and link-local: nobody can call.
    list[0].ifa_next = &list[2];
    list[2].ifa_next = nullptr;
    EXPECT_TRUE(Listener::localAddresses(list.data()).empty());
    EXPECT_EQ(Listener::callLine("Senders", 9000, Listener::localAddresses(list.data())),
              "No network connection: senders can't reach this computer.");
    EXPECT_EQ(Listener::callLine("Receivers", 9000, {}), "No network connection: receivers can't reach this computer.");
}

}  // namespace
}  // namespace velmorant
