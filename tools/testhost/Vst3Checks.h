#pragma once
#include <string>
#include <vector>

namespace testhost {

// Runs the named check groups (module, factory, latency, state, fuzz, audio,
// reset, silence, tail; none or "all" for every group) against a VST3 module
// file. Returns the process exit code: 0 when every check passed.
int RunVst3Checks(const std::wstring& path, const std::vector<std::string>& groups);

}  // namespace testhost
