#pragma once
// A small check recorder for the test host's self-checks: every check prints
// one line, failures are counted, the program's exit code follows them.

#include <cstdio>
#include <string>

namespace testhost {

class Checks {
public:
  bool Check(bool ok, const std::string& what) {
    ++mCount;
    if (!ok) ++mFailures;
    std::printf("  [%s] %s\n", ok ? " ok " : "FAIL", what.c_str());
    std::fflush(stdout);
    return ok;
  }
  void Note(const std::string& text) {
    std::printf("  %s\n", text.c_str());
    std::fflush(stdout);
  }
  void Section(const std::string& name) {
    std::printf("%s\n", name.c_str());
    std::fflush(stdout);
  }
  int Failures() const { return mFailures; }
  int Count() const { return mCount; }

private:
  int mCount = 0;
  int mFailures = 0;
};

}  // namespace testhost
