// Turning an encoder's command into a program path and an argument vector.
#pragma once

#include <string>
#include <vector>

namespace qm::engine {

// Splits a command text into arguments: blanks (spaces and tabs) separate them, a run in double
// quotes keeps its blanks and loses the quotes, `""` alone gives an empty argument. Nothing else
// is special: no escapes, variables or redirections.
std::vector<std::string> SplitCommandLine(const std::string& text);

// The folder of the running executable (from /proc/self/exe), empty when unknown.
std::string OwnFolder();

// The executable that `name` stands for: a name with a '/' as it is; a bare name in the
// executable's own folder first, then along PATH. A trailing ".exe" (any case) is dropped when
// no program of the full name exists, so the Windows names "lame.exe" and "oggenc.exe" find
// `lame` and `oggenc`. Empty when nothing executable is found.
std::string FindProgram(const std::string& name);

}  // namespace qm::engine
