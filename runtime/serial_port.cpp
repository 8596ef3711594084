// serial_port.cpp - COM port numbers, their devices, and the port device itself.
#include "runtime/serial_port.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace vtx::serial {

std::string port_directory() {
    // A set but empty variable counts as unset and falls through to the next choice.
    if (const char *dir = std::getenv("VTX_PORT_DIR"); dir && *dir)
        return dir;
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/vtx/ports";
    const char *home = std::getenv("HOME");
    // With HOME unset or empty, the result is "/.config/vtx/ports", taken from the filesystem
    // root.
    return std::string(home && *home ? home : "") + "/.config/vtx/ports";
}

std::string port_device_path(int port) {
    std::string link = port_directory() + "/COM" + std::to_string(port);
    struct stat info;
    // lstat checks the link itself, so a dangling COMn link is still returned and the later open
    // fails on it. Without a link, COM3 maps to /dev/ttyS2.
    if (lstat(link.c_str(), &info) == 0)
        return link;
    return "/dev/ttyS" + std::to_string(port - 1);
}

PortDevice open_port_device(const std::string &path) {
    // O_EXCL without O_CREAT refuses a block device in use; for terminals TIOCEXCL and the advisory
    // lock do the work (TIOCEXCL does not stop a privileged process, the lock does).
    FileDescriptor fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_EXCL | O_CLOEXEC));
    if (!fd)
        return {};
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || (isatty(fd.get()) && ioctl(fd.get(), TIOCEXCL) != 0)) {
        // Closing the descriptor can overwrite errno, so the lock or ioctl error is kept for the
        // caller of the failed open.
        const int saved = errno;
        fd.reset();
        errno = saved;
        return {};
    }
    // release hands the descriptor to the PortDevice, so the local wrapper does not close it on
    // return.
    return PortDevice(fd.release());
}

int PortDevice::close() {
    // Exclusive mode is cleared while the descriptor is still open; closing it also drops the
    // flock.
    if (fd_ && isatty(fd_.get()))
        ioctl(fd_.get(), TIOCNXCL);
    return fd_.reset();
}

int32_t baud_from_text(const char *text) {
    // A null text or one shorter than two characters gives the default. For example, "115200"
    // matches "11", but "1200" matches nothing and gives 9600.
    if (!text || !text[0] || !text[1])
        return 9600;
    if (text[0] == '9' && text[1] == '6')
        return 9600;
    if (text[0] == '1' && text[1] == '1')
        return 115200;
    if (text[0] == '1' && text[1] == '9')
        return 19200;
    if (text[0] == '3' && text[1] == '8')
        return 38400;
    if (text[0] == '5' && text[1] == '7')
        return 57600;
    return 9600;
}

static speed_t speed_constant(int32_t baud) {
    switch (baud) {
    case 115200: return B115200;
    case 57600: return B57600;
    case 38400: return B38400;
    case 19200: return B19200;
    // Unknown rates fall back to 9600, the same default that baud_from_text uses.
    default: return B9600;
    }
}

bool configure_line(int fd, int32_t baud, bool &readFailed) {
    termios line;
    readFailed = false;
    if (tcgetattr(fd, &line) != 0) {
        readFailed = true;
        return false;
    }
    // cfmakeraw runs first; the later lines then pin size, parity, stop bits and flow control
    // whatever it left.
    cfmakeraw(&line);
    line.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    line.c_cflag |= CS8 | CREAD | CLOCAL;
    line.c_iflag &= ~(IXON | IXOFF | IXANY);
    line.c_cc[VMIN] = 0;    // a read returns at once with whatever has arrived
    line.c_cc[VTIME] = 0;
    cfsetispeed(&line, speed_constant(baud));
    cfsetospeed(&line, speed_constant(baud));
    return tcsetattr(fd, TCSANOW, &line) == 0;
}

bool raise_modem_lines(int fd) {
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (ioctl(fd, TIOCMBIS, &lines) == 0)
        return true;
    // Pseudo-terminals have no modem-control lines.
    return errno == ENOTTY || errno == EINVAL;
}

bool clear_line_errors(int fd, LineErrorCounters &counters, uint32_t &flags) {
    serial_icounter_struct now {};
    if (ioctl(fd, TIOCGICOUNT, &now) != 0)
        return false;
    // flags is only cleared once the counters have been read, so it is left untouched on failure.
    flags = 0;
    if (now.buf_overrun != counters.bufferOverrun)
        flags |= 0x0001;
    if (now.overrun != counters.overrun)
        flags |= 0x0002;
    if (now.parity != counters.parity)
        flags |= 0x0004;
    if (now.frame != counters.frame)
        flags |= 0x0008;
    if (now.brk != counters.brk)
        flags |= 0x0010;
    // Storing the current totals makes the next call report only new changes. If parity goes from
    // 2 to 3, 0x0004 is set once, and a following call that still sees 3 sets nothing.
    counters = {now.overrun, now.buf_overrun, now.parity, now.frame, now.brk};
    return true;
}

} // namespace vtx::serial
