#pragma once
// A scripted RTMP server for the connection and link tests: an `RTMPConnection` over a
// `FakeTransport`, with the server's side of the handshake and commands played by the test, and
// the messages the connection wrote read back.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "FakeTransport.h"
#include "streaming/RTMPChunkReader.h"
#include "streaming/RTMPConnection.h"
#include "support/TestSupport.h"

namespace velmorant::test {

inline Bytes serverMessage(uint32_t csid, RTMPMessageType type, uint32_t streamID, const Bytes& payload, int chunkSize = 128) {
    RTMPChunkWriter writer;
    writer.chunkSize = chunkSize;
    return writer.chunks({csid, type, 0, streamID, payload});
}

inline Bytes command(const std::vector<AMF0Value>& values) {
    return serverMessage(3, RTMPMessageType::commandAMF0, 0, AMF0::encode(values));
}

inline AMF0Value info(std::initializer_list<std::pair<const char*, const char*>> entries) {
    AMF0Value::Properties pairs;
    for (const auto& [key, value] : entries) pairs.push_back({key, AMF0Value::string(value)});
    return AMF0Value::object(std::move(pairs));
}

inline Bytes onStatus(AMF0Value information) {
    return serverMessage(5, RTMPMessageType::commandAMF0, 1,
                         AMF0::encode({AMF0Value::string("onStatus"), AMF0Value::number(0), AMF0Value::null(),
                                       std::move(information)}));
}

inline Bytes handshakeReply(uint8_t version = 3) {
    Bytes out{version};
    for (int i = 0; i < 2 * RTMPConnection::handshakeSize; ++i) out.push_back(uint8_t(i * 7 + 1));
    return out;
}

class ScriptedRTMPServerTest : public ::testing::Test {
protected:
    using Kind = RTMPConnectionState::Kind;
    using Message = RTMPChunkReader::Message;

    void SetUp() override {
        listener = connection->connectStateChange([this](const RTMPConnectionState& state) {
            std::lock_guard lock(mutex);
            states.push_back(state);
        });
    }

    std::vector<RTMPConnectionState> seen() {
        std::lock_guard lock(mutex);
        return states;
    }
    bool reaches(Kind kind) {
        return waitFor([&] { return connection->state().kind == kind; });
    }

    void startHandshake(const std::string& url = "rtmp://ingest/live", const std::string& key = "secret-key") {
        connection->connect(url, key);
        ASSERT_TRUE(waitFor([&] { return transport->connects().size() == 1; }));
        transport->report(StreamTransportState::ready());
        ASSERT_TRUE(waitFor([&] { return transport->writeCount() == 1; }));
    }

    void completeHandshake(const Bytes& after = {}) {
        Bytes reply = handshakeReply();
        reply.insert(reply.end(), after.begin(), after.end());
        transport->deliver(reply);
        ASSERT_TRUE(reaches(Kind::connected));
        ASSERT_TRUE(waitFor([&] { return transport->writeCount() >= 4; }));
    }

    /// The messages the connection wrote after its handshake.
    std::vector<Message> clientMessages() {
        const auto writes = transport->writes();
        RTMPChunkReader reader;
        std::vector<Message> out;
        for (size_t i = 2; i < writes.size(); ++i) {
            auto got = reader.feed(writes[i]);
            out.insert(out.end(), got.begin(), got.end());
        }
        return out;
    }
    std::vector<std::vector<AMF0Value>> clientCommands() {
        std::vector<std::vector<AMF0Value>> out;
        for (const Message& m : clientMessages())
            if (m.type == 20) out.push_back(AMF0::decode(m.payload));
        return out;
    }
    bool sentCommand(const std::string& name) {
        return waitFor([&] {
            for (const auto& values : clientCommands())
                if (!values.empty() && values[0] == AMF0Value::string(name)) return true;
            return false;
        });
    }

    /// Waits until the connection has handled everything delivered so far: a ping's answer
    /// comes back only after it.
    void roundTrip() {
        const uint32_t stamp = ++pings;
        Bytes ping{0x00, 0x06};
        const auto b = bigEndianBytes(stamp);
        ping.insert(ping.end(), b.begin(), b.end());
        transport->deliver(serverMessage(2, RTMPMessageType::userControl, 0, ping));
        Bytes pong{0x00, 0x07};
        pong.insert(pong.end(), b.begin(), b.end());
        ASSERT_TRUE(waitFor([&] {
            for (const Message& m : clientMessages())
                if (m.type == 4 && m.payload == pong) return true;
            return false;
        }));
    }

    void connectAccepted() {
        transport->deliver(command({AMF0Value::string("_result"), AMF0Value::number(1), AMF0Value::null(),
                                    info({{"level", "status"}, {"code", "NetConnection.Connect.Success"}})}));
        ASSERT_TRUE(sentCommand("createStream"));
    }

    void createStreamAnswered(AMF0Value id = AMF0Value::number(1)) {
        transport->deliver(
            command({AMF0Value::string("_result"), AMF0Value::number(2), AMF0Value::null(), std::move(id)}));
        ASSERT_TRUE(sentCommand("publish"));
    }

    void reachPublishing(const std::string& url = "rtmp://ingest/live", const std::string& key = "secret-key") {
        startHandshake(url, key);
        completeHandshake();
        connectAccepted();
        createStreamAnswered();
        transport->deliver(onStatus(info({{"level", "status"}, {"code", "NetStream.Publish.Start"}})));
        ASSERT_TRUE(reaches(Kind::publishing));
    }

    TestHostClock clock;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<RTMPConnection> connection = std::make_shared<RTMPConnection>(transport, clock);
    std::mutex mutex;
    std::vector<RTMPConnectionState> states;
    uint32_t pings = 0x1000;
    Connection listener;
};

}  // namespace velmorant::test
