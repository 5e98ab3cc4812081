// The test host: loads a plug-in file the way a host does and either prints
// what it finds, runs its self-checks, or renders a test signal through a
// preset into a WAV file.
//
//   testhost info   <plugin.vst3>
//   testhost check  <plugin.vst3> [module|factory|latency|state|fuzz|audio|reset|silence|tail|all ...]
//   testhost render <plugin.vst3> <out.wav> [--preset NAME] [--double] [--time]
//
// With --time, render also processes the test signal 5 x 16 more times and
// reports the CPU time the processing thread spent per 16 (median of the 5)
// against the audio's length.
//
// Paths may be Windows paths or absolute Unix paths (Wine maps those to Z:).

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/testhost/Audio.h"
#include "tools/testhost/HostedPlugin.h"
#include "tools/testhost/Vst3Checks.h"
#include "tools/testhost/Vst3Host.h"
#include "tools/testhost/Vst2Checks.h"
#include "tools/testhost/Vst2Host.h"

using namespace testhost;

namespace {

// Makes two calls: the first only measures the UTF-8 length, the second fills a string of exactly
// that size. Empty input returns early, since a length of 0 is also what the first call returns on
// failure.
std::string Narrow(const std::wstring& w) {
  if (w.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

// Turns '/' into '\'. Under Wine, an absolute Unix path such as "/tmp/a.vst3" becomes
// "\tmp\a.vst3", which Windows APIs resolve on the current drive.
std::wstring WinPath(std::wstring p) {
  for (wchar_t& ch : p)
    if (ch == L'/') ch = L'\\';
  return p;
}

// Exit code 2 sets a usage error apart from exit code 1, which the commands return when they fail.
int Usage() {
  std::fprintf(stderr,
               "usage: testhost info <plugin>\n"
               "       testhost check <plugin> [module|factory|latency|state|fuzz|audio|reset|silence|tail|all ...]\n"
               "       testhost check <plugin.dll> [module|programs|setup|audio|bypass|state|midi|fuzz|reset|tail|all ...]\n"
               "       testhost render <plugin> <out.wav> [--preset NAME] [--double] [--time]\n");
  return 2;
}

// Works at the module and factory level only, without creating a plug-in instance. It returns 1
// when the module does not load or there is no factory. The result of InitDll is not checked here.
int Info(const std::wstring& path) {
  Vst3Module m;
  std::string error;
  if (!m.Load(path, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("exports: InitDll %s, ExitDll %s, GetPluginFactory %s\n", m.initDll ? "yes" : "no",
              m.exitDll ? "yes" : "no", m.getPluginFactory ? "yes" : "no");
  if (m.initDll) m.initDll();
  v3::IPluginFactory* f = m.getPluginFactory();
  if (!f) return 1;
  v3::PFactoryInfo fi{};
  f->getFactoryInfo(&fi);
  std::printf("factory: vendor \"%s\", url \"%s\", e-mail \"%s\", flags %d\n", FieldString(fi.vendor, 64).c_str(),
              FieldString(fi.url, 256).c_str(), FieldString(fi.email, 128).c_str(), fi.flags);
  // Asks for IPluginFactory2 to reach the extended class info. Without it, the basic PClassInfo is
  // copied over the start of the zeroed PClassInfo2, which begins with the same fields. The fields
  // that only PClassInfo2 has then print as empty strings.
  void* obj = nullptr;
  v3::IPluginFactory2* f2 =
      f->queryInterface(v3::IPluginFactory2::iid.data(), &obj) == v3::kResultOk ? static_cast<v3::IPluginFactory2*>(obj) : nullptr;
  for (int i = 0; i < f->countClasses(); ++i) {
    v3::PClassInfo2 c{};
    if (f2) {
      f2->getClassInfo2(i, &c);
    } else {
      v3::PClassInfo c1{};
      f->getClassInfo(i, &c1);
      std::memcpy(&c, &c1, sizeof c1);
    }
    std::printf("class %d: \"%s\" id %s\n  category \"%s\", sub-categories \"%s\", version \"%s\", sdk \"%s\", flags %u, "
                "cardinality 0x%X\n",
                i, FieldString(c.name, 64).c_str(), UidHex(c.cid).c_str(), FieldString(c.category, 32).c_str(),
                FieldString(c.subCategories, 128).c_str(), FieldString(c.version, 64).c_str(),
                FieldString(c.sdkVersion, 64).c_str(), c.classFlags, static_cast<unsigned>(c.cardinality));
  }
  // Releases the extra interface, then the factory, and calls ExitDll last, mirroring the
  // destructor's order.
  if (f2) f2->release();
  f->release();
  if (m.exitDll) m.exitDll();
  return 0;
}

// The format follows the file name: a ".vst3" module is a VST3 plug-in. (A
// VST2 mode adds its own branch here and its own source files.)
std::unique_ptr<HostedPlugin> OpenHostedPlugin(const std::wstring& path, std::string& error) {
  // The extension is everything from the last dot, compared case-insensitively. "Eq.VST3" opens as
  // VST3, while a name with no dot gives an empty extension and an error.
  const size_t dot = path.rfind(L'.');
  const std::wstring ext = dot == std::wstring::npos ? L"" : path.substr(dot);
  if (_wcsicmp(ext.c_str(), L".vst3") == 0) return OpenVst3Plugin(path, error);
  if (_wcsicmp(ext.c_str(), L".dll") == 0) return OpenVst2Plugin(path, error);
  error = "unknown plug-in format (expected a .vst3 or a VST2 .dll file)";
  return nullptr;
}

// CPU time of the calling thread, in seconds.
double ThreadCpuSeconds() {
  FILETIME created, exited, kernel, user;
  // FILETIME counts 100 ns units, so multiplying by 1e-7 gives seconds. A failed query returns 0,
  // which makes the measured span 0.
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0.0;
  auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 1e-7;
  };
  return seconds(kernel) + seconds(user);
}

// Takes the high-resolution counter divided by its ticks per second. Only differences between two
// readings mean anything.
double WallSeconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Renders the input again in several passes (each long enough for the thread
// clock's coarse ticks) and prints the median CPU and wall time per pass, and
// how many times faster than real time that is.
bool TimeRender(HostedPlugin& plugin, const Stereo& input, int block, double rate) {
  // With 5 passes sorted, the median sits at index 2, which is `kPasses / 2`.
  constexpr int kPasses = 5;
  constexpr int kRendersPerPass = 16;
  std::vector<double> cpu, wall;
  Stereo scratch;
  for (int pass = 0; pass < kPasses; ++pass) {
    const double c0 = ThreadCpuSeconds(), w0 = WallSeconds();
    for (int r = 0; r < kRendersPerPass; ++r)
      if (!Render(plugin, input, block, 0, scratch)) return false;
    cpu.push_back(ThreadCpuSeconds() - c0);
    wall.push_back(WallSeconds() - w0);
  }
  std::sort(cpu.begin(), cpu.end());
  std::sort(wall.begin(), wall.end());
  // Each pass renders the input 16 times. An 8 s input, for example, counts as 128 s of audio per
  // pass.
  const double audio = kRendersPerPass * static_cast<double>(input.Frames()) / rate;
  // The zero guards cover a pass shorter than one tick of the thread clock. In that case the CPU
  // span reads 0, and the ratio prints as 0 instead of dividing by zero.
  const double c = cpu[kPasses / 2], w = wall[kPasses / 2];
  std::printf("time: %.2f s of stereo audio in blocks of %d, median of %d passes: %.3f s CPU (%.1f x real time), "
              "%.3f s wall (%.1f x real time)\n",
              audio, block, kPasses, c, c > 0.0 ? audio / c : 0.0, w, w > 0.0 ? audio / w : 0.0);
  return true;
}

// The preset is selected before Start, and the output is trimmed by the reported latency before
// levels are measured. The plug-in is only stopped on the path that succeeds.
int RenderCommand(const std::wstring& path, const std::wstring& outPath, const std::string& presetName, bool dbl,
                  bool timed) {
  constexpr double kRate = 44100.0;
  constexpr int kBlock = 512;
  std::string error;
  auto plugin = OpenHostedPlugin(path, error);
  if (!plugin) {
    std::fprintf(stderr, "cannot open the plug-in: %s\n", error.c_str());
    return 1;
  }
  std::printf("loaded %s from %s\n", plugin->Describe().c_str(), Narrow(path).c_str());
  const std::vector<std::string> names = plugin->PresetNames();
  std::printf("%zu presets\n", names.size());
  // When two presets share a name, the last match wins. A name that matches nothing ends the
  // command with exit code 1.
  int index = -1;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == presetName) index = static_cast<int>(i);
  if (index < 0) {
    std::fprintf(stderr, "no preset \"%s\"\n", presetName.c_str());
    return 1;
  }
  plugin->SelectPreset(index);
  std::printf("selected preset %d \"%s\" through the host's program-change parameter\n", index, presetName.c_str());
  if (!plugin->Start(kRate, kBlock, dbl, error)) {
    std::fprintf(stderr, "cannot start processing: %s\n", error.c_str());
    return 1;
  }
  const int latency = plugin->Latency();
  std::printf("processing: %.0f Hz, blocks of %d, %s samples; latency %d samples\n", kRate, kBlock,
              dbl ? "64-bit" : "32-bit", latency);

  const ToneSequence tones{{100, 250, 500, 1000, 2000, 3000, 5000, 8000}, 1.0, 0.1};
  const Stereo input = MakeTones(tones, kRate);
  Stereo rendered;
  if (!Render(*plugin, input, kBlock, latency, rendered)) {
    std::fprintf(stderr, "processing failed\n");
    return 1;
  }
  // Line the output up with the input: drop the latency.
  Stereo output;
  // Trimming assumes `rendered` holds at least `latency` frames beyond the input.
  output.left.assign(rendered.left.begin() + latency, rendered.left.end());
  output.right.assign(rendered.right.begin() + latency, rendered.right.end());
  std::printf("test signal: %zu tones of %.1f s at %.1f dBFS, %zu frames\n", tones.frequencies.size(), tones.toneSeconds,
              20.0 * std::log10(tones.amplitude), input.Frames());
  // The level is measured over a 16384-frame window centred in each tone. With 1 s tones at 44.1
  // kHz, `perTone` is 44100 and the window starts 13858 frames into each tone.
  const size_t perTone = static_cast<size_t>(tones.toneSeconds * kRate);
  const size_t measure = 16384;
  std::printf("  tone (Hz)   in (dBFS)   out (dBFS)   gain (dB)\n");
  for (size_t t = 0; t < tones.frequencies.size(); ++t) {
    const double f = tones.frequencies[t];
    const size_t start = t * perTone + (perTone - measure) / 2;
    const double in = ToneLevelDb(input.left, start, measure, f, kRate);
    const double out = ToneLevelDb(output.left, start, measure, f, kRate);
    // Below -140 dB there is nothing left to hear.
    const double gain = std::fabs(out - in) < 0.05 ? 0.0 : out - in;
    if (gain < -140.0)
      std::printf("  %9.0f   %9.1f   %10s   %9s\n", f, in, "silent", "< -140");
    else
      std::printf("  %9.0f   %9.1f   %10.1f   %9.1f\n", f, in, out, gain);
  }
  if (!WriteWav(outPath, output, static_cast<int>(kRate))) {
    std::fprintf(stderr, "cannot write %s\n", Narrow(outPath).c_str());
    return 1;
  }
  // The test signal is written next to the output: "out.wav" becomes "out-input.wav". If ".wav" is
  // absent (the search is case-sensitive), the suffix goes after the whole name. Whether this
  // write succeeds is not checked.
  std::wstring inPath = outPath;
  const size_t dot = inPath.rfind(L".wav");
  inPath = (dot == std::wstring::npos ? inPath : inPath.substr(0, dot)) + L"-input.wav";
  WriteWav(inPath, input, static_cast<int>(kRate));
  std::printf("wrote %s (the test signal: %s)\n", Narrow(outPath).c_str(), Narrow(inPath).c_str());
  // Timing reuses the started plug-in after the files are written, so a timing failure still
  // leaves both WAV files on disk.
  if (timed && !TimeRender(*plugin, input, kBlock, kRate)) {
    std::fprintf(stderr, "processing failed\n");
    return 1;
  }
  plugin->Stop();
  return 0;
}

}  // namespace

// Rebuilds wide arguments from the raw command line so non-ASCII paths survive. The array is
// copied into strings before LocalFree releases it.
int main() {
  int argc = 0;
  LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::vector<std::wstring> args(wargv, wargv + argc);
  LocalFree(wargv);
  // Every command needs at least a command name and a plug-in path.
  if (args.size() < 3) return Usage();
  const std::wstring command = args[1];
  const std::wstring plugin = WinPath(args[2]);

  if (command == L"info") return Info(plugin);
  if (command == L"check") {
    std::vector<std::string> groups;
    for (size_t i = 3; i < args.size(); ++i) groups.push_back(Narrow(args[i]));
    const size_t dot = plugin.rfind(L'.');
    // Unlike OpenHostedPlugin, checks send any extension other than ".dll" to the VST3 checks, not
    // to an error.
    if (dot != std::wstring::npos && _wcsicmp(plugin.c_str() + dot, L".dll") == 0) return RunVst2Checks(plugin, groups);
    return RunVst3Checks(plugin, groups);
  }
  // Render also needs an output path. The preset defaults to "Telephone".
  if (command == L"render" && args.size() >= 4) {
    std::string preset = "Telephone";
    bool dbl = false, timed = false;
    for (size_t i = 4; i < args.size(); ++i) {
      // A trailing "--preset" with no value fails the first test and matches nothing else, so it
      // ends in Usage.
      if (args[i] == L"--preset" && i + 1 < args.size()) preset = Narrow(args[++i]);
      else if (args[i] == L"--double") dbl = true;
      else if (args[i] == L"--time") timed = true;
      else return Usage();
    }
    return RenderCommand(plugin, WinPath(args[3]), preset, dbl, timed);
  }
  return Usage();
}
