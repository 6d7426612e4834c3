// A standard ELM327 client's sequence against the stand-in served over a
// pseudo-terminal, as a serial adapter is reached: what the client reads
// (banner, OK, headers, values, codes) is what the vehicle model holds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "simulator/Elm327Interpreter.h"
#include "simulator/Scenario.h"

namespace kvx::sim {
namespace {

constexpr double kSeconds = 12.5;  // the interpreter's clock throughout

// Serves the stand-in on the master side of a pty until stopped.
class PtyStandIn final : public InterpreterOutput {
public:
    explicit PtyStandIn(const ScenarioVehicle& vehicle) : mElm(vehicle) {
        if (openpty(&mMaster, &mSlave, nullptr, nullptr, nullptr) != 0) return;
        for (int fd : {mMaster, mSlave}) {
            termios raw{};
            tcgetattr(fd, &raw);
            cfmakeraw(&raw);
            tcsetattr(fd, TCSANOW, &raw);
        }
        mThread = std::jthread([this](std::stop_token stop) { serve(stop); });
    }
    ~PtyStandIn() {
        mThread.request_stop();
        if (mThread.joinable()) mThread.join();
        if (mSlave >= 0) close(mSlave);
        if (mMaster >= 0) close(mMaster);
    }
    bool opened() const { return mSlave >= 0; }
    int clientFd() const { return mSlave; }
    const VehicleModel& vehicle() const { return mElm.vehicle(); }

    void put(std::string_view text) override {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = write(mMaster, text.data() + done, text.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

private:
    void serve(const std::stop_token& stop) {
        char buffer[256];
        while (!stop.stop_requested()) {
            pollfd p{mMaster, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = read(mMaster, buffer, sizeof buffer);
            if (n <= 0) return;
            mElm.receive(std::string_view(buffer, static_cast<std::size_t>(n)), kSeconds, *this);
        }
    }

    Elm327Interpreter mElm;
    int mMaster = -1;
    int mSlave = -1;
    std::jthread mThread;
};

// The client's side: a request with its CR, then everything up to the prompt.
std::string ask(int fd, const std::string& request) {
    const std::string line = request + "\r";
    EXPECT_EQ(write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
    std::string answer;
    while (answer.find('>') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) {
            ADD_FAILURE() << "no prompt after " << request << ": " << answer;
            break;
        }
        char buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    return answer;
}

std::string hexBytes(const std::uint8_t* bytes, std::size_t count) {
    std::string text;
    char pair[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof pair, "%02X ", bytes[i]);
        text += pair;
    }
    return text;
}

TEST(StandInOverPty, StandardClientSequenceReadsTheVehicleModel) {
    Scenario scenario = Scenario::benchCar();  // CAN 11/500, P0133 stored
    PtyStandIn standIn(scenario.vehicle);
    ASSERT_TRUE(standIn.opened());
    const int fd = standIn.clientFd();
    const VehicleModel& car = standIn.vehicle();

    EXPECT_EQ(ask(fd, "ATZ"), "ATZ\r\n\r\nELM327 v1.5\r\n\r\n>");
    EXPECT_EQ(ask(fd, "ATE0"), "ATE0\r\nOK\r\n\r\n>");  // this request still echoed
    EXPECT_EQ(ask(fd, "ATH1"), "OK\r\n\r\n>");
    EXPECT_EQ(ask(fd, "ATL0"), "OK\r\r>");
    EXPECT_EQ(ask(fd, "ATSP0"), "OK\r\r>");

    std::uint8_t data[VehicleModel::kMaxData];
    const std::size_t maskBytes = car.mode01(0x00, kSeconds, data);
    ASSERT_EQ(maskBytes, 4u);
    EXPECT_EQ(ask(fd, "0100"), "SEARCHING...\r7E8 06 41 00 " + hexBytes(data, maskBytes) + "\r\r>");
    EXPECT_EQ(ask(fd, "ATDPN"), "A6\r\r>");

    const std::size_t rpmBytes = car.mode01(0x0C, kSeconds, data);
    ASSERT_EQ(rpmBytes, 2u);
    EXPECT_EQ(ask(fd, "010C"), "7E8 04 41 0C " + hexBytes(data, rpmBytes) + "\r\r>");
    // The engine speed the client reads back: (256 A + B) / 4 rpm around the idle speed.
    const double rpm = (256.0 * data[0] + data[1]) / 4.0;
    EXPECT_NEAR(rpm, scenario.vehicle.idleRpm, 20.0);

    EXPECT_EQ(ask(fd, "03"), "7E8 04 43 01 01 33 \r\r>");
}

}  // namespace
}  // namespace kvx::sim
