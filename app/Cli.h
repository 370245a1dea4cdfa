#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace dt {

// The `downtown` program: play, check and --help. Returns the exit status.
int runCli(int argc, char** argv);
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace dt
