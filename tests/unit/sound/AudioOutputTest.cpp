/*
 * Checks how AudioOutput finds and opens a sound server that hangs, drops its clients or starts
 * late. The fixture points libpulse at a Unix socket in a temporary folder, and a test puts a
 * FakeServer on that path before or after it first asks for a device. The tests then time the
 * calls or count the connections. The output outlives a single call, so it is reset after each
 * test.
 */
#include "audio/AudioOutput.h"

#include "audio/PulseDevice.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

// libpulse waits this long for a server's answer before it gives a connection up.
constexpr auto LibpulseTimeout = std::chrono::seconds(30);

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A sound server's socket as a server that misbehaves leaves it: one that is stopped takes
// connections (the system queues them) and never answers; one that fails drops each
// connection at once.
class FakeServer {
public:
    enum class Kind { Stopped, Dropping };

    FakeServer(const std::string& path, Kind kind) : kind_(kind) {
        socket_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // std::string::copy adds no terminator. The zeroed address supplies it, because one byte
        // of sun_path is left out of the copy.
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        if (::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(socket_, 16) != 0)
            ADD_FAILURE() << "cannot listen on " << path;
        // Started last, once the socket is listening. A stopped server gets no thread, so its
        // count stays 0.
        if (kind_ == Kind::Dropping)
            dropper_ = std::thread([this] { Drop(); });
    }
    ~FakeServer() {
        // The flag must be set before the join, or the thread would loop on. The socket is closed
        // after the join, so the thread cannot poll a closed descriptor.
        stop_ = true;
        if (dropper_.joinable())
            dropper_.join();
        ::close(socket_);
    }

    int Connections() const { return connections_; }

private:
    void Drop() {
        while (!stop_) {
            pollfd waiting{socket_, POLLIN, 0};
            // The 20 ms limit bounds how long the destructor waits for the loop to see stop_. A
            // timeout (0) and an error (-1) both go round again.
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            const int client = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                ++connections_;
                ::close(client);
            }
        }
    }

    const Kind kind_;
    int socket_ = -1;
    std::atomic<bool> stop_{false};
    // Atomic because the test reads it while the dropping thread counts.
    std::atomic<int> connections_{0};
    std::thread dropper_;
};

class AudioOutputTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. The folder is static because the environment
    // names its file until the program ends.
    static void SetUpTestSuite() {
        // No ALSA or JACK device either: what is found is the sound server's or nothing.
        static QTemporaryDir alsa;
        const QString empty = alsa.filePath(QStringLiteral("empty.conf"));
        QFile(empty).open(QIODevice::WriteOnly);
        setenv("ALSA_CONFIG_PATH", empty.toLocal8Bit().constData(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
    }

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    }
    void TearDown() override { AudioOutput::Reset(); }

    QTemporaryDir folder;
    // Must stay declared after folder, whose path its initialiser reads.
    const std::string socket = folder.filePath(QStringLiteral("native")).toStdString();
};
} // namespace

TEST_F(AudioOutputTest, AStoppedServerIsTheOutputWithoutWaitingForItsAnswer) {
    FakeServer server(socket, FakeServer::Kind::Stopped);
    const auto start = Clock::now();
    const std::shared_ptr<AudioDevice> device = AudioOutput::Device();
    const double opening = SecondsSince(start);
    ASSERT_NE(device, nullptr) << "no output, or another path was taken to the stopped server";
    EXPECT_NE(dynamic_cast<PulseDevice*>(device.get()), nullptr);
    EXPECT_FALSE(device->Known()) << "a server that never answered cannot have placed a frame";
    // Far below the 30 seconds of LibpulseTimeout, so an opening that sat out the timeout fails
    // here.
    EXPECT_LT(opening, 5.0) << "the opening waited for the server's answer";

    const auto closing = Clock::now();
    AudioOutput::Reset();
    EXPECT_LT(SecondsSince(closing), 5.0) << "closing waited for the stopped server";
}

TEST_F(AudioOutputTest, WithoutAnyOutputAServerThatComesUpIsTakenAtTheNextRun) {
    EXPECT_EQ(AudioOutput::Device(), nullptr);
    EXPECT_EQ(AudioOutput::DeviceForRun(), nullptr);

    FakeServer server(socket, FakeServer::Kind::Stopped);
    const auto start = Clock::now();
    std::shared_ptr<AudioDevice> found;
    // The cap makes the test fail instead of hanging when no device is found.
    while (!found && Clock::now() - start < LibpulseTimeout) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        found = AudioOutput::DeviceForRun();
    }
    ASSERT_NE(found, nullptr) << "the server that came up was never found";
    EXPECT_NE(dynamic_cast<PulseDevice*>(found.get()), nullptr);
    EXPECT_LT(SecondsSince(start), 5.0) << "the server is looked for about once a second";
    // What DeviceForRun finds becomes the shared output, so Device returns the same object.
    EXPECT_EQ(AudioOutput::Device(), found);
}

TEST_F(AudioOutputTest, AServerThatDropsEveryConnectionIsTriedAgainAboutOnceASecond) {
    FakeServer server(socket, FakeServer::Kind::Dropping);
    const std::shared_ptr<AudioDevice> device = AudioOutput::Device();
    ASSERT_NE(device, nullptr);
    // At about one try a second, 4.5 seconds give four or five connections. The bounds of 3 and 8
    // leave room for a slow machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));
    EXPECT_GE(server.Connections(), 3) << "the connection is not tried again";
    EXPECT_LE(server.Connections(), 8) << "the connection is tried again without waiting between tries";
}
