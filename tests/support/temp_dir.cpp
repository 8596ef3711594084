/*
 * Creates a uniquely named directory for a test's files under the system's temporary directory, or
 * under $VTX_TEST_TMP when that is set. It removes the directory with all its contents on
 * destruction, and write and read_file move whole files as raw bytes.
 */
#include "temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vtxtest {

TempDir::TempDir() {
    std::string root = std::filesystem::temp_directory_path().string();
    if (const char *env = std::getenv("VTX_TEST_TMP")) {
        std::filesystem::create_directories(env);
        root = env;
    }
    std::string pattern = root + "/vtxtest-XXXXXX";
    // mkdtemp fills in the XXXXXX inside pattern itself; a failure throws.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary directory under " + root);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing in the destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string &name, const std::string &content) const {
    std::string p = file(name);
    std::ofstream out(p, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out)
        throw std::runtime_error("cannot write " + p);
    return p;
}

std::string read_file(const std::string &path, bool *ok) {
    std::ifstream in(path, std::ios::binary);
    if (ok)
        *ok = static_cast<bool>(in);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace vtxtest
