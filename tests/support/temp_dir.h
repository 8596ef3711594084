// temp_dir.h - a temporary directory that tests write their files into; removed at the end.
#pragma once

#include <string>

namespace vtxtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    // Writes content to NAME inside the directory and returns the file's path.
    std::string write(const std::string &name, const std::string &content) const;
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// The whole content of a file ("" when it cannot be read); ok tells whether it could.
std::string read_file(const std::string &path, bool *ok = nullptr);

} // namespace vtxtest
