#pragma once
#include <string>
#include <vector>

namespace testhost {

// Runs the named check groups (module, programs, setup, audio, bypass, state,
// midi, fuzz, reset, tail; none or "all" for every group) against a VST2
// module file. Returns the process exit code: 0 when every check passed.
int RunVst2Checks(const std::wstring& path, const std::vector<std::string>& groups);

}  // namespace testhost
