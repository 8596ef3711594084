// serial_port.h - COM port numbers, their devices, and the port device itself.
//
// COM n (1..32) is the entry "COMn" of the port directory when that entry exists (a symbolic link
// to a serial device or a pseudo-terminal), otherwise /dev/ttyS(n-1). The port directory is
// $VTX_PORT_DIR when set, else $XDG_CONFIG_HOME/vtx/ports, else ~/.config/vtx/ports.
#pragma once

#include "runtime/file_descriptor.h"

#include <cstdint>
#include <string>

namespace vtx::serial {

constexpr int kFirstPort = 1;
constexpr int kLastPort = 32;

// The folder that holds the COMn links.
std::string port_directory();

// The device path of COM `port` (1..32).
std::string port_device_path(int port);

// An open port device. It holds the device exclusively while it is open and gives it back (the
// terminal's exclusive mode, the lock and the descriptor) when it is closed or goes.
class PortDevice {
public:
    PortDevice() = default;
    ~PortDevice() { close(); }
    PortDevice(PortDevice &&) noexcept = default;
    PortDevice &operator=(PortDevice &&other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::move(other.fd_);
        }
        return *this;
    }

    int fd() const { return fd_.get(); }
    explicit operator bool() const { return static_cast<bool>(fd_); }

    // 0, or -1 with errno set when closing the descriptor failed; 0 when nothing was open.
    int close();

private:
    friend PortDevice open_port_device(const std::string &path);
    explicit PortDevice(int fd) : fd_(fd) {}
    FileDescriptor fd_;
};

// Opens the device for reading and writing, exclusively: O_EXCL, TIOCEXCL and an advisory lock
// (flock) held while the descriptor stays open, so that a port held by anyone else (root
// included) cannot be opened twice. Reads never block. An unopened device (errno set) on failure.
PortDevice open_port_device(const std::string &path);

// Line speed for the baud text: its first two characters choose it ("96" 9600, "11" 115200,
// "19" 19200, "38" 38400, "57" 57600); anything else gives 9600.
int32_t baud_from_text(const char *text);

// Sets the line to raw 8N1 at `baud`, without hardware or software flow control; false with
// errno set when the settings cannot be read (`readFailed` true) or written.
bool configure_line(int fd, int32_t baud, bool &readFailed);

// Raises DTR and RTS. A device without modem-control lines (a pseudo-terminal) counts as success.
bool raise_modem_lines(int fd);

// Error flags of the line since the previous call, in the classic communication-error bit values
// (0x0001 receive overrun, 0x0002 overrun, 0x0004 parity, 0x0008 framing, 0x0010 break).
// `counters` keeps the totals seen so far. False with errno set when the device gives no counters.
struct LineErrorCounters {
    int overrun = 0, bufferOverrun = 0, parity = 0, frame = 0, brk = 0;
};
bool clear_line_errors(int fd, LineErrorCounters &counters, uint32_t &flags);

} // namespace vtx::serial
