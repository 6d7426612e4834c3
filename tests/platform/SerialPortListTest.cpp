// The port list: which names an adapter may have, and their order.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/SerialPortList.h"
#include "support/ScratchFolder.h"

namespace kvx::test {
namespace {

TEST(SerialPortListTest, AdapterPortNames) {
    struct Case {
        const char* name;
        bool adapter;
    };
    constexpr Case kCases[] = {
        {"ttyUSB0", true}, {"ttyUSB12", true}, {"ttyACM1", true}, {"rfcomm0", true},
        {"ttyUSB", false}, {"ttyS0", false},   {"ttyUSB0x", false}, {"tty", false},
        {"pts", false},    {"rfcomm", false},  {"xttyUSB0", false},
    };
    for (const Case& c : kCases) EXPECT_EQ(isAdapterPortName(c.name), c.adapter) << c.name;
}

// Only the adapters' kinds, numbers by value; a missing folder lists nothing.
TEST(SerialPortListTest, ListsAdapterPortsInNaturalOrder) {
    ScratchFolder dev("serial-ports");
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "rfcomm0", "ttyS0", "console", "ttyUSB1"})
        std::ofstream(dev.path() / name).put('\n');
    std::vector<std::string> names;
    for (const SerialPortInfo& port : listSerialPorts(dev.path().string()))
        names.push_back(port.path.substr(dev.path().string().size() + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"rfcomm0", "ttyACM0", "ttyUSB1", "ttyUSB2", "ttyUSB10"}));
    EXPECT_TRUE(listSerialPorts((dev.path() / "none").string()).empty());
}

}  // namespace
}  // namespace kvx::test
