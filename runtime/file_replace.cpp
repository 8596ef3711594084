// file_replace.cpp - write a temporary file beside the target, then rename it over the target.
#include "runtime/file_replace.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vtx {
namespace {

std::string folder_of(const std::string &name) {
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// The file a path names once every symbolic link on its end is followed (also a link to a file that
// does not exist yet); a loop of links is left to the rename to report.
std::string follow_links(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        char link[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), link, sizeof link - 1);
        if (n <= 0)
            return path;
        const std::string to(link, static_cast<size_t>(n));
        path = to[0] == '/' ? to : folder_of(path) + to;
    }
    return path;
}

// Creates a fresh temporary file in folder; returns its descriptor or -1 with errno set. O_EXCL
// with O_NOFOLLOW: a link planted under the temporary name is an existing name, never a way out.
int create_temporary(const std::string &folder, std::string &path) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + ".vtx-build-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool write_all(int fd, const uint8_t *data, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// A device or a pipe stays what it is: it receives the bytes. O_NONBLOCK keeps the open from
// waiting for a reader of a pipe that has none (which then fails with ENXIO); the writes block.
ReplaceResult write_in_place(const std::string &target, const uint8_t *data, std::size_t length) {
    const int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {ReplaceResult::create, errno};
    int error = 0;
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || !write_all(fd, data, length))
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0)
        return {ReplaceResult::write, error};
    return {};
}

} // namespace

bool file_holds(const char *name, const uint8_t *data, std::size_t length) {
    // O_NOFOLLOW: a link is never taken for the file it names. O_NONBLOCK: a pipe put in the
    // file's place does not hold the open; it is no regular file anyway.
    const int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    bool same = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) == length;
    uint8_t chunk[16384];
    std::size_t at = 0;
    while (same) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            same = n == 0 && at == length;
            break;
        }
        const auto got = static_cast<std::size_t>(n);
        same = got <= length - at && std::memcmp(chunk, data + at, got) == 0;
        at += got;
    }
    close(fd);
    return same;
}

ReplaceResult replace_file(const char *name, const uint8_t *data, std::size_t length, Links links) {
    const std::string target = links == Links::follow ? follow_links(name) : std::string(name);
    struct stat old;
    const bool exists = lstat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode) && !S_ISDIR(old.st_mode))
        return write_in_place(target, data, length);

    std::string temporary;
    const int fd = create_temporary(folder_of(target), temporary);
    if (fd < 0)
        return {ReplaceResult::create, errno};

    int error = 0;
    if (exists && S_ISREG(old.st_mode) && fchmod(fd, old.st_mode & 07777) != 0)
        error = errno;
    if (error == 0 && (!write_all(fd, data, length) || fsync(fd) != 0))
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return {ReplaceResult::write, error};
    }
    // rename never follows a link at its destination: a link there is itself replaced.
    if (rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
        unlink(temporary.c_str());
        return {ReplaceResult::create, error};
    }
    return {};
}

} // namespace vtx
