/*
 * Answers the usbfs ioctls libusb makes on a umockdev device node and turns each bulk URB into a
 * read or write on the simulated logger. An OUT URB is carried out inside its submit; an IN URB
 * waits in one queue until the logger has data, then moves to a second queue from which reaps are
 * answered in completion order. No thread or timer runs here, so waiting URBs are offered data
 * only when an IN URB is submitted or a reap comes in. Both queues, the plugged flag and the
 * counters share one mutex, because ioctls and plug or unplug calls can overlap. The descriptors
 * and sysfs text are what libusb finds the device by, before it sends an ioctl.
 */
#include "simulator/umockdev/UmockdevLogger.h"

#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>
#include <umockdev.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/LoggerContract.h"
#include "simulator/SimulatedLogger.h"

namespace kvx::sim {
namespace {

// Device descriptor, then configuration 1 with interface 0 (vendor class) and
// six bulk endpoints of 64 bytes: 0x01/0x81 CMD, 0x02/0x82 DATA, 0x03/0x83 OBD.
std::vector<std::uint8_t> descriptors() {
    using logger::Pipe;
    // Two-byte fields go low byte first, as USB has them: vendor 04d8 is sent as D8 04.
    std::vector<std::uint8_t> d = {
        18, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 64,
        static_cast<std::uint8_t>(logger::kVendorId & 0xFF), static_cast<std::uint8_t>(logger::kVendorId >> 8),
        static_cast<std::uint8_t>(logger::kProductId & 0xFF), static_cast<std::uint8_t>(logger::kProductId >> 8),
        0x01, 0x00,  // bcdDevice 0.01
        0, 0, 0,     // no string descriptors
        1,           // one configuration
    };
    // 9 + 9 + 42 = 60 bytes for the configuration, the interface and six endpoints. It fits one
    // byte, which is why the high byte after it in config is a plain 0; adding an endpoint changes
    // this sum and the 6 in the interface descriptor.
    const std::uint8_t total = 9 + 9 + 6 * 7;
    // 0x80 is bus-powered without remote wake-up, and 50 counts units of 2 mA: 100 mA.
    const std::uint8_t config[] = {9, 0x02, total, 0, 1, 1, 0, 0x80, 50};
    const std::uint8_t interface[] = {9, 0x04, logger::kInterfaceNumber, 0, 6, 0xFF, 0, 0, 0};
    d.insert(d.end(), std::begin(config), std::end(config));
    d.insert(d.end(), std::begin(interface), std::end(interface));
    for (Pipe pipe : {Pipe::Cmd, Pipe::Data, Pipe::Obd}) {
        for (std::uint8_t address : {logger::endpointOut(pipe), logger::endpointIn(pipe)}) {
            // Transfer type 0x02 is bulk; 64, 0 is the packet size, low byte first.
            const std::uint8_t endpoint[] = {7, 0x05, address, 0x02, 64, 0, 0};
            d.insert(d.end(), std::begin(endpoint), std::end(endpoint));
        }
    }
    return d;
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    // Two digits and the terminating zero.
    char two[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02X", b);
        text += two;
    }
    return text;
}

// A descriptor number as sysfs shows it: `digits` lower-case hex digits (0: as few as it takes).
std::string sysfsHex(unsigned value, int digits) {
    char text[8];
    // Vendor 04d8 gives "04d8" with 4 digits and "4d8" with 0. The buffer has room for seven
    // digits, enough for the 16-bit numbers passed here.
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

// The device as umockdev-record would describe it. Numeric attributes end in a
// newline, as the kernel writes them.
std::string deviceDescription() {
    std::string text;
    // With /sys in front this is the syspath that unplug() removes, and the N: line under /dev is
    // kDeviceNode. Each pair has to change together, or the ioctl handler or the removal misses
    // the device.
    text += "P: /devices/pci0000:00/0000:00:14.0/usb1/1-1\n";
    text += "N: bus/usb/001/002\n";
    text += "E: SUBSYSTEM=usb\n";
    text += "E: DEVTYPE=usb_device\n";
    text += "E: DRIVER=usb\n";
    text += "E: BUSNUM=001\n";
    text += "E: DEVNUM=002\n";
    text += "E: DEVNAME=" + std::string(UmockdevLogger::kDeviceNode) + "\n";
    text += "E: PRODUCT=" + sysfsHex(logger::kVendorId, 0) + "/" + sysfsHex(logger::kProductId, 0) + "/1\n";
    // The escaped \\n stays in the text as a backslash and an n, which umockdev turns into the
    // attribute's final newline; the real newline after it ends the line of the description.
    text += "A: busnum=1\\n\n";
    text += "A: devnum=2\\n\n";
    text += "A: speed=12\\n\n";
    text += "A: bConfigurationValue=1\\n\n";
    text += "A: bNumConfigurations=1\\n\n";
    text += "A: idVendor=" + sysfsHex(logger::kVendorId, 4) + "\\n\n";
    text += "A: idProduct=" + sysfsHex(logger::kProductId, 4) + "\\n\n";
    text += "A: bcdDevice=0001\\n\n";
    // An H: line carries a binary attribute in hex, since the raw descriptors contain zero bytes.
    text += "H: descriptors=" + hex(descriptors()) + "\n";
    return text;
}

}  // namespace

// The signal handler holds a raw pointer to this object, so it has to keep its address while the
// handler is attached.
struct UmockdevLogger::State {
    // One URB libusb submitted and has not reaped yet.
    struct Urb {
        UMockdevIoctlData* urb = nullptr;     // the client's struct usbdevfs_urb (a reference we hold)
        UMockdevIoctlData* buffer = nullptr;  // its data buffer
        int endpoint = 0;                     // 1..3
        bool in = false;
        // The logger sent part of a packet and then nothing more: the URB takes
        // no more data and completes short when libusb discards it on its time-out.
        bool held = false;
        // Bytes already in the buffer when the URB was held. It stays 0 otherwise, so an ordinary
        // time-out ends with a length of 0.
        int heldBytes = 0;
        usbdevfs_urb* fields() const { return reinterpret_cast<usbdevfs_urb*>(urb->data); }
        // Status is 0 or a negative errno value, the form the kernel uses in an URB.
        void finish(int status, int actualLength) const {
            fields()->status = status;
            fields()->actual_length = actualLength;
        }
        // An Urb is copied from queue to queue as bare pointers, without new references. Each
        // submitted URB therefore needs one release, by whoever takes it out for good: reap(), the
        // destructor, or submit() when it refuses the URB.
        void release() const {
            g_object_unref(buffer);
            g_object_unref(urb);
        }
    };

    std::shared_ptr<SimulatedLogger> logger;
    UMockdevTestbed* testbed = nullptr;
    UMockdevIoctlBase* handler = nullptr;
    std::string syspath;

    mutable std::mutex mutex;   // guards everything below
    bool plugged = false;
    std::deque<Urb> pending;    // IN URBs waiting for data from the logger
    std::deque<Urb> completed;  // ready to be reaped, in completion order
    Counters counters;

    static gboolean onIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer self) {
        return static_cast<State*>(self)->handle(client);
    }

    // Each path completes the client once, errors included, and returns TRUE to tell umockdev that
    // the request was dealt with. A path that returned without completing would leave libusb's
    // ioctl call hanging.
    gboolean handle(UMockdevIoctlClient* client) {
        UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
        switch (umockdev_ioctl_client_get_request(client)) {
        case USBDEVFS_GET_CAPABILITIES: {
            UMockdevIoctlData* caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(std::uint32_t), nullptr);
            if (!caps) return fail(client, EFAULT);
            *reinterpret_cast<std::uint32_t*>(caps->data) =
                USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM | USBDEVFS_CAP_REAP_AFTER_DISCONNECT;
            umockdev_ioctl_client_complete(client, 0, 0);
            g_object_unref(caps);
            return TRUE;
        }
        case USBDEVFS_CLAIMINTERFACE: {
            std::lock_guard lock(mutex);
            // Counted before the plugged check, so refused claims are in the number too.
            ++counters.claims;
            if (!plugged) return fail(client, ENODEV);
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
        // These succeed without touching the queues or the logger; a reset leaves pending URBs
        // where they are.
        case USBDEVFS_RELEASEINTERFACE:
        case USBDEVFS_CLEAR_HALT:
        case USBDEVFS_RESET:
        case USBDEVFS_RESETEP:
        case USBDEVFS_SETINTERFACE:
        case USBDEVFS_SETCONFIGURATION:
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        case USBDEVFS_GETDRIVER:
            return fail(client, ENODATA);  // no kernel driver is bound to the logger
        case USBDEVFS_SUBMITURB: return submit(client, arg);
        case USBDEVFS_REAPURB:
        case USBDEVFS_REAPURBNDELAY: return reap(client, arg);
        case USBDEVFS_DISCARDURB: return discard(client, arg);
        // ENOTTY is the usual kernel answer to an ioctl the device does not know.
        default: return fail(client, ENOTTY);
        }
    }

    static gboolean fail(UMockdevIoctlClient* client, int error) {
        umockdev_ioctl_client_complete(client, -1, error);
        return TRUE;
    }

    gboolean submit(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
        UMockdevIoctlData* urbData = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
        if (!urbData) return fail(client, EFAULT);
        auto* fields = reinterpret_cast<usbdevfs_urb*>(urbData->data);
        // The low four bits are the endpoint number and the top bit the direction: 0x82 is
        // endpoint 2, IN. The range check below also keeps the number within the array
        // serveLocked() indexes with it.
        const int endpoint = fields->endpoint & 0x0F;
        if (fields->type != USBDEVFS_URB_TYPE_BULK || endpoint < 1 || endpoint > 3 || fields->buffer_length < 0) {
            g_object_unref(urbData);
            return fail(client, EINVAL);
        }
        // Follows the buffer pointer inside the URB. A negative length has been refused above, as
        // the cast to gsize would make it enormous.
        UMockdevIoctlData* buffer = umockdev_ioctl_data_resolve(
            urbData, offsetof(usbdevfs_urb, buffer), static_cast<gsize>(fields->buffer_length), nullptr);
        if (!buffer) {
            g_object_unref(urbData);
            return fail(client, EFAULT);
        }
        // The buffer pointer inside the resolved URB now points at the local copy.
        fields = reinterpret_cast<usbdevfs_urb*>(urbData->data);
        Urb urb{urbData, buffer, endpoint, (fields->endpoint & 0x80) != 0};

        std::lock_guard lock(mutex);
        // Checked under the same lock as the queueing. unplug() clears the flag and empties
        // pending in one locked step, so no URB can slip into pending after it.
        if (!plugged) {
            urb.release();
            return fail(client, ENODEV);
        }
        ++counters.submitted;
        if (urb.in) {
            pending.push_back(urb);
            // Data the logger already has completes the URB now, unless an older one on the same
            // endpoint is still waiting.
            serveLocked();
        } else {
            // A failed write does not fail the submit. The error goes into the URB's status and
            // comes out at the reap, as with the kernel's asynchronous URBs.
            const HostResult r = logger->hostWrite(endpoint, buffer->data, static_cast<std::uint32_t>(buffer->data_len), 0);
            finishLocked(urb, r);
            completed.push_back(urb);
        }
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }

    // Anything but Ok reports 0 bytes. The Timeout case is reached from OUT URBs only, because
    // serveLocked() deals with a read's time-out itself.
    static void finishLocked(const Urb& urb, const HostResult& r) {
        switch (r.status) {
        case HostResult::Status::Ok: urb.finish(0, static_cast<int>(r.bytes)); break;
        case HostResult::Status::DeviceGone: urb.finish(-ESHUTDOWN, 0); break;
        case HostResult::Status::Invalid: urb.finish(-EPIPE, 0); break;  // a stall
        case HostResult::Status::Timeout: urb.finish(-ETIMEDOUT, 0); break;
        }
    }

    // Hands data the logger has ready to the oldest pending IN URB of each endpoint.
    void serveLocked() {
        // Indexed by endpoint, 1 to 3. With URBs pending on endpoints 2, 2, 1, the first and the
        // third are tried and the second waits for a later pass, even if the first has just
        // completed.
        bool tried[4] = {false, false, false, false};
        for (auto it = pending.begin(); it != pending.end();) {
            const int ep = it->endpoint;
            if (tried[ep]) {  // keep the order: only the oldest URB of an endpoint may take data
                ++it;
                continue;
            }
            tried[ep] = true;
            // A held URB still counts as its endpoint's turn. Otherwise a younger URB would get
            // the bytes that follow the gap before this one was finished.
            if (it->held) {
                ++it;
                continue;
            }
            const HostResult r = logger->hostRead(ep, it->buffer->data, static_cast<std::uint32_t>(it->buffer->data_len), 0);
            if (r.status == HostResult::Status::Timeout) {
                // The partial bytes are already in the buffer, so asking again would write over
                // them. With 0 bytes nothing was taken and the URB is simply tried again in the
                // next pass.
                if (r.bytes > 0) {
                    it->held = true;
                    it->heldBytes = static_cast<int>(r.bytes);
                }
                ++it;
                continue;
            }
            finishLocked(*it, r);
            completed.push_back(*it);
            it = pending.erase(it);
        }
    }

    gboolean reap(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
        std::unique_lock lock(mutex);
        // libusb's reaping is what draws data out of the logger. After an unplug the logger is no
        // longer asked.
        if (plugged) serveLocked();
        // The queue is looked at before the plugged flag: URBs that ended with the unplug can
        // still be collected, as USBDEVFS_CAP_REAP_AFTER_DISCONNECT promises. ENODEV comes once
        // they are gone; EAGAIN means that nothing is ready yet.
        if (completed.empty()) {
            const int error = plugged ? EAGAIN : ENODEV;
            lock.unlock();
            return fail(client, error);
        }
        const Urb urb = completed.front();
        // Once out of the queue the URB belongs to this call alone, so the rest needs no lock.
        completed.pop_front();
        ++counters.reaped;
        lock.unlock();

        UMockdevIoctlData* where = umockdev_ioctl_data_resolve(arg, 0, sizeof(void*), nullptr);
        if (!where) {
            urb.release();
            return fail(client, EFAULT);
        }
        // The caller gets back the address of the URB it submitted, by which libusb finds its
        // transfer.
        umockdev_ioctl_data_set_ptr(where, 0, urb.urb);
        umockdev_ioctl_client_complete(client, 0, 0);
        g_object_unref(where);
        urb.release();
        return TRUE;
    }

    gboolean discard(UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
        // The argument is the client's URB pointer itself.
        const gulong address = *reinterpret_cast<const gulong*>(arg->data);
        std::lock_guard lock(mutex);
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            // Compared by the address in the client's memory, as the local copy lies elsewhere.
            if (it->urb->client_addr != address) continue;
            // ENOENT is the kernel's status for a discarded URB. If 100 bytes were held, the
            // length is 100 and libusb can still deliver them. The URB moves to completed because
            // libusb reaps it even after discarding it.
            it->finish(-ENOENT, it->heldBytes);
            completed.push_back(*it);
            pending.erase(it);
            ++counters.discarded;
            umockdev_ioctl_client_complete(client, 0, 0);
            return TRUE;
        }
        return fail(client, EINVAL);  // already completed
    }

    void addDevice() {
        GError* error = nullptr;
        if (!umockdev_testbed_add_from_string(testbed, deviceDescription().c_str(), &error)) {
            const std::string message = error ? error->message : "unknown error";
            g_clear_error(&error);
            throw std::runtime_error("umockdev: cannot add the logger: " + message);
        }
    }
};

bool UmockdevLogger::available() {
    // umockdev-wrapper preloads umockdev's library; without it the testbed is not seen.
    const char* preload = std::getenv("LD_PRELOAD");
    return preload && std::strstr(preload, "libumockdev-preload") != nullptr;
}

UmockdevLogger::UmockdevLogger(std::shared_ptr<SimulatedLogger> logger, bool plugged) : mState(new State) {
    if (!available()) throw std::runtime_error("umockdev: not running under umockdev-wrapper");
    mState->logger = std::move(logger);
    mState->testbed = umockdev_testbed_new();
    mState->handler = umockdev_ioctl_base_new();
    // The state goes along as user data and comes back as the last argument of onIoctl.
    g_signal_connect(mState->handler, "handle-ioctl", G_CALLBACK(&State::onIoctl), mState.get());
    GError* error = nullptr;
    // Attached before the device exists, so libusb never sees the node unserved.
    if (!umockdev_testbed_attach_ioctl(mState->testbed, kDeviceNode, mState->handler, &error)) {
        const std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        throw std::runtime_error("umockdev: cannot attach the ioctl handler: " + message);
    }
    mState->syspath = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1";
    if (plugged) plug();
}

UmockdevLogger::~UmockdevLogger() {
    // Unplugging and detaching come first, so that no new URB is queued while the leftovers are
    // released.
    if (isPlugged()) unplug();
    umockdev_testbed_detach_ioctl(mState->testbed, kDeviceNode, nullptr);
    {
        std::lock_guard lock(mState->mutex);
        for (const State::Urb& urb : mState->pending) urb.release();
        // URBs that were never reaped still hold their two references.
        for (const State::Urb& urb : mState->completed) urb.release();
        mState->pending.clear();
        mState->completed.clear();
    }
    g_object_unref(mState->handler);
    g_object_unref(mState->testbed);
}

void UmockdevLogger::plug() {
    {
        std::lock_guard lock(mState->mutex);
        if (mState->plugged) return;
        // The logger may have been unplugged directly, apart from this class.
        if (!mState->logger->isPlugged()) mState->logger->replug();
        mState->plugged = true;
    }
    // Called with the mutex free and the flag already set: once the device appears, libusb may
    // claim it from another thread, which needs the lock and would get ENODEV with the flag still
    // false.
    mState->addDevice();
}

void UmockdevLogger::unplug() {
    {
        std::lock_guard lock(mState->mutex);
        if (!mState->plugged) return;
        // Flag, logger and URBs change under one lock, so an ioctl sees either the whole device or
        // none of it.
        mState->plugged = false;
        mState->logger->unplug();
        // URBs in flight end as the kernel ends them when a device goes away.
        for (const State::Urb& urb : mState->pending) {
            // The length is 0 even for a held URB; its partial bytes are not reported.
            urb.finish(-ESHUTDOWN, 0);
            mState->completed.push_back(urb);
        }
        mState->pending.clear();
    }
    // Announced while the device is still in the testbed, and outside the lock, so that ioctls
    // libusb makes in response can be answered.
    umockdev_testbed_uevent(mState->testbed, mState->syspath.c_str(), "remove");
    umockdev_testbed_remove_device(mState->testbed, mState->syspath.c_str());
}

bool UmockdevLogger::isPlugged() const {
    std::lock_guard lock(mState->mutex);
    return mState->plugged;
}

SimulatedLogger& UmockdevLogger::logger() { return *mState->logger; }

UmockdevLogger::Counters UmockdevLogger::counters() const {
    std::lock_guard lock(mState->mutex);
    return mState->counters;
}

}  // namespace kvx::sim
