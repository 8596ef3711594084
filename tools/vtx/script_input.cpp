// script_input.cpp - scripts are read as they stand until the build preprocessor is wired in.
#include "script_input.h"

namespace vtxcli {

bool take_build_options(std::vector<std::string> &, BuildOptions &, std::string &) { return true; }

std::string prepare_script(const std::string &path, const BuildOptions &) { return path; }

} // namespace vtxcli
