// message_stream.cpp - Content-Length framing over file descriptors.
#include "message_stream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <strings.h>

namespace vtxcli {

// Appends at most one chunk per call and retries a read interrupted by a signal; false means end
// of input or a read error.
bool MessageStream::fill() {
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(in_, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return false;
    }
}

std::optional<std::string> MessageStream::read() {
    // Header lines end with CR LF; an empty line ends the header.
    size_t end;
    // A header that grows past 8192 bytes without its blank line ends the stream rather than
    // buffering without limit.
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos) {
        if (buffer_.size() > 8192 || !fill())
            return std::nullopt;
    }
    long long length = -1;
    size_t at = 0;
    // Header lines other than Content-Length are skipped, and a repeated Content-Length overrides
    // the one before it.
    while (at < end) {
        size_t lineEnd = buffer_.find("\r\n", at);
        const std::string line = buffer_.substr(at, lineEnd - at);
        at = lineEnd + 2;
        constexpr char kName[] = "Content-Length:";
        if (line.size() > sizeof kName - 1 && strncasecmp(line.c_str(), kName, sizeof kName - 1) == 0) {
            char *rest = nullptr;
            length = std::strtoll(line.c_str() + sizeof kName - 1, &rest, 10);
            // strtoll skips leading blanks; after the number only the line's end or a space is
            // accepted, so "Content-Length: 12x" ends the stream.
            if (*rest != '\0' && *rest != ' ')
                return std::nullopt;
        }
    }
    // A header without Content-Length leaves the length at -1 and is refused here.
    if (length < 0 || static_cast<unsigned long long>(length) > kMaxContent)
        return std::nullopt;
    buffer_.erase(0, end + 4);
    while (buffer_.size() < static_cast<size_t>(length))
        if (!fill())
            return std::nullopt;
    // Bytes past this message stay in buffer_ for the next read.
    std::string content = buffer_.substr(0, static_cast<size_t>(length));
    buffer_.erase(0, static_cast<size_t>(length));
    return content;
}

bool MessageStream::pending() const {
    // Buffered bytes count as pending even when they do not yet make a whole message.
    if (!buffer_.empty())
        return true;
    pollfd input{in_, POLLIN, 0};
    return ::poll(&input, 1, 0) > 0 && (input.revents & POLLIN) != 0;
}

void MessageStream::write(const std::string &content) {
    // The whole message is built before locking, so the lock is held only for the writes, and two
    // threads' messages never interleave.
    const std::string message = "Content-Length: " + std::to_string(content.size()) + "\r\n\r\n" + content;
    std::lock_guard<std::mutex> lock(writing_);
    size_t done = 0;
    while (done < message.size()) {
        const ssize_t n = ::write(out_, message.data() + done, message.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;   // the client went away; the reader sees the end of its input
        done += static_cast<size_t>(n);
    }
}

} // namespace vtxcli
