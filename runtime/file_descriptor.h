// file_descriptor.h - owners of file descriptors: closed by their owner, on every path.
#pragma once

#include <utility>

namespace vtx::serial {

// Owns one descriptor and closes it when it goes (or when reset). Move-only.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor &&other) noexcept : fd_(other.release()) {}
    FileDescriptor &operator=(FileDescriptor &&other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }

    // Closes the descriptor held (if any) and takes `fd`; the result of the close, 0 when there was none.
    int reset(int fd = -1);

private:
    int fd_ = -1;
};

} // namespace vtx::serial
