// message_stream.h - the base protocol of the Debug Adapter and Language Server Protocols: messages
// of JSON text, each after a header with its Content-Length, on a pair of file descriptors.
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace vtxcli {

class MessageStream {
public:
    MessageStream(int in, int out) : in_(in), out_(out) {}

    // The next message's content; nullopt at the end of the input or on a broken header.
    std::optional<std::string> read();
    // True when more input is there to read without waiting (a server catching up on a burst
    // of messages leaves work that only the last one needs until the burst is read).
    bool pending() const;
    // Writes one message; safe from several threads (each message is written whole).
    void write(const std::string &content);

    // Largest content accepted: a client that announces more is cut off rather than trusted.
    static constexpr size_t kMaxContent = 64u << 20;

private:
    bool fill();
    int in_;
    int out_;
    std::string buffer_;
    std::mutex writing_;
};

} // namespace vtxcli
