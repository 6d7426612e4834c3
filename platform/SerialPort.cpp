#include "platform/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace kvx {

namespace {

SerialPort::OpenResult openFault(int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return SerialPort::OpenResult::NotFound;
    case EBUSY:
    case EWOULDBLOCK:
        return SerialPort::OpenResult::Busy;
    case EACCES:
    case EPERM:
        return SerialPort::OpenResult::NotPermitted;
    default:
        return SerialPort::OpenResult::Failed;
    }
}

// Milliseconds left of `total` since `start`, 0 once it is over.
int remainingMs(std::chrono::steady_clock::time_point start, std::uint32_t total) {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    return spent >= total ? 0 : static_cast<int>(total - spent);
}

}  // namespace

unsigned SerialPort::speedOf(std::uint32_t baud) {
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 500000: return B500000;
    case 921600: return B921600;
    case 1000000: return B1000000;
    case 2000000: return B2000000;
    default: return 0;
    }
}

SerialPort::OpenResult SerialPort::open(std::string_view path, std::uint32_t baud) {
    close();
    mPath.assign(path);
    // Not the controlling terminal of this program; non-blocking, so an open
    // that waits for carrier returns, and so a read never blocks past its poll.
    const int fd = ::open(mPath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return openFault(errno);
    if (!isatty(fd)) {
        ::close(fd);
        return OpenResult::NotSerial;
    }
    // Another program holding the port (a terminal program, a second copy of
    // this one) would read half the answers.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        const int error = errno;
        ::close(fd);
        return openFault(error == EWOULDBLOCK ? EBUSY : error);
    }
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        ::close(fd);
        return OpenResult::NotSerial;
    }
    cfmakeraw(&tio);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS | CSIZE);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        ::close(fd);
        return OpenResult::Failed;
    }
    mFd = fd;
    mGone.store(false);
    // Some adapters take their power or their wake-up from these lines; a
    // pseudo-terminal has none, which is no fault.
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)ioctl(fd, TIOCMBIS, &lines);
    if (!setBaud(baud)) {
        close();
        return OpenResult::Failed;
    }
    discardInput();
    return OpenResult::Opened;
}

void SerialPort::close() {
    if (mFd < 0) return;
    ::close(mFd);  // the lock and the exclusive mode go with it
    mFd = -1;
    mBaud = 0;
}

bool SerialPort::setBaud(std::uint32_t baud) {
    const unsigned speed = speedOf(baud);
    if (mFd < 0 || speed == 0) return false;
    termios tio{};
    if (tcgetattr(mFd, &tio) != 0) return false;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    if (tcsetattr(mFd, TCSADRAIN, &tio) != 0) return false;
    mBaud = baud;
    return true;
}

std::size_t SerialPort::read(std::uint8_t* into, std::size_t capacity, std::uint32_t timeoutMs) {
    if (mFd < 0 || gone() || capacity == 0) return 0;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        pollfd pfd{mFd, POLLIN, 0};
        const int ready = poll(&pfd, 1, remainingMs(start, timeoutMs));
        if (ready < 0) {
            if (errno == EINTR) continue;
            markGone();
            return 0;
        }
        if (ready == 0) return 0;
        const ssize_t n = ::read(mFd, into, capacity);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // End of file or an error (EIO) after the poll said there was
        // something: the far end has hung up.
        markGone();
        return 0;
    }
}

bool SerialPort::write(const std::uint8_t* data, std::size_t length, std::uint32_t timeoutMs) {
    if (mFd < 0 || gone()) return false;
    const auto start = std::chrono::steady_clock::now();
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(mFd, data + done, length - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            markGone();
            return false;
        }
        pollfd pfd{mFd, POLLOUT, 0};
        const int left = remainingMs(start, timeoutMs);
        if (left == 0 || poll(&pfd, 1, left) <= 0) return false;
        if ((pfd.revents & (POLLHUP | POLLERR)) != 0) {
            markGone();
            return false;
        }
    }
    return true;
}

void SerialPort::discardInput() {
    if (mFd >= 0) (void)tcflush(mFd, TCIFLUSH);
}

}  // namespace kvx
