#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kvx::sim {

class SimulatedLogger;

// Presents a SimulatedLogger to libusb as a real USB device, through umockdev.
//
// Only works in a process started under `umockdev-wrapper` (see available()).
// The constructor creates a testbed with one device, vendor 04d8 / product 000c,
// interface 0 with bulk endpoints 1, 2 and 3 in both directions, and serves the
// usbfs requests libusb makes on its device node: bulk URBs go to the simulated
// logger's endpoints (OUT at once, IN as soon as the logger has data; an IN URB
// without data stays pending until libusb discards it on its time-out; one
// that got part of a packet before the logger's read timed out, as with the
// dataSplitBytes fault, completes with those bytes when it is discarded).
//
// plug() and unplug() add and remove the device, which libusb sees as hotplug
// arrival and removal. unplug() also unplugs the simulated logger, so URBs in
// flight end as "no device".
class UmockdevLogger {
public:
    static constexpr const char* kDeviceNode = "/dev/bus/usb/001/002";

    // Whether this process runs under umockdev-wrapper.
    static bool available();

    explicit UmockdevLogger(std::shared_ptr<SimulatedLogger> logger, bool plugged = true);
    ~UmockdevLogger();
    UmockdevLogger(const UmockdevLogger&) = delete;
    UmockdevLogger& operator=(const UmockdevLogger&) = delete;

    // Adds the device (replugging the simulated logger if it was unplugged).
    void plug();
    // Unplugs the simulated logger and removes the device.
    void unplug();
    bool isPlugged() const;

    SimulatedLogger& logger();

    // Counters of what libusb asked for, for tests.
    struct Counters {
        std::uint64_t submitted = 0;
        std::uint64_t reaped = 0;
        std::uint64_t discarded = 0;
        std::uint64_t claims = 0;
    };
    Counters counters() const;

private:
    struct State;
    std::unique_ptr<State> mState;
};

}  // namespace kvx::sim
