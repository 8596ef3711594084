// file_descriptor.cpp - closing an owned descriptor.
#include "runtime/file_descriptor.h"

#include <unistd.h>

namespace vtx::serial {

int FileDescriptor::reset(int fd) {
    const int old = std::exchange(fd_, fd);
    return old >= 0 ? ::close(old) : 0;
}

} // namespace vtx::serial
