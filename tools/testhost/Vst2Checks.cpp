// Self-checks of a VST2 module, run the way a VST 2.4 host meets it: the
// entry points and the effect record, programs, set-up calls, latency and
// audio, bypass, chunks, MIDI and robustness.

#include "tools/testhost/Vst2Checks.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "kit/vst2/IPlugVST2.h"
#include "tools/testhost/Checks.h"
#include "tools/testhost/MessagePump.h"
#include "tools/testhost/ResetCheck.h"
#include "tools/testhost/TailCheck.h"
#include "tools/testhost/Vst2Host.h"

namespace testhost {

namespace {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;
constexpr int kLatency = 8192;

// Compared entry for entry with program names and bank record names, so index i must be the name
// of program i, spelling included.
const char* const kPresetNames[22] = {
    "Default",           "2 Semitone Comb",         "3 Semitone Comb",         "4 Semitone Comb",
    "A Major Classic Comb", "A Minor Classic Comb", "A Major Pentatonic Comb", "A Minor Pentatonic Comb",
    "AM Radio",          "Cut 50 Hz Ground Loop",   "Cut 60 Hz Ground Loop",   "Cut Microphone Rumble",
    "Cut Subbass",       "Cassette Tape",           "Mastering Narrow",        "Mastering Wide",
    "Psychedelic Voice", "RIAA",                    "Subbass",                 "Telephone",
    "Underwather",       "Walkie-Talkie"};

// Parameter names in dispatcher index order; the indices in the second enum below point into this
// table.
const char* const kParamNames[9] = {"Range Max",     "Range Min", "FFT Size",      "Window Type",    "Logarithmic Level",
                                    "Spline Curves", "Limiter",   "Dry/Wet Ratio", "Internal Change"};

// Program numbers used by the checks, each the index of its name in kPresetNames (19 is
// "Telephone", 8 is "AM Radio").
enum { kProgDefault = 0, kProg2Semitone = 1, kProgAmRadio = 8, kProgTelephone = 19 };
enum { kParamFft = 2, kParamLimiter = 6, kParamDryWet = 7 };

// Little-endian writer for expected byte sequences.
struct Bytes {
  std::vector<uint8_t> v;
  template <typename T>
  Bytes& Put(T x) {
    uint8_t b[sizeof(T)];
    std::memcpy(b, &x, sizeof(T));
    v.insert(v.end(), b, b + sizeof(T));
    return *this;
  }
  Bytes& Append(const std::vector<uint8_t>& more) {
    v.insert(v.end(), more.begin(), more.end());
    return *this;
  }
};

// Eight bytes: a 32-bit tag and a 32-bit version. StateChecks passes 0xFFFF to build a bank chunk
// whose version is below 0x10000.
std::vector<uint8_t> Header(uint32_t version = 0x00010000) {
  return Bytes().Put<uint32_t>(0x70666674).Put(version).v;
}

// The "Default" state chunk: two nodes, no slot, the nine default values.
std::vector<uint8_t> DefaultState() {
  // Layout: int32 node count 2, two (float, float) nodes, int32 slot -1 (so no slot lists follow),
  // then nine doubles. That is 4 + 16 + 4 + 72 = 96 bytes; with the 8-byte header it gives the
  // 104-byte program chunk StateChecks expects.
  Bytes b;
  b.Put<int32_t>(2).Put(10.0f).Put(0.0f).Put(20000.0f).Put(0.0f).Put<int32_t>(-1);
  for (double p : {15.0, -15.0, 4.0, 4.0, 1.0, 0.0, 1.0, 100.0, 0.0}) b.Put(p);
  return b.v;
}

// Drops the first `from` bytes; a `from` past the end gives an empty vector instead of an
// out-of-range iterator. Used with 8 to strip a chunk header.
std::vector<uint8_t> Tail(const std::vector<uint8_t>& v, size_t from) {
  return from <= v.size() ? std::vector<uint8_t>(v.begin() + static_cast<ptrdiff_t>(from), v.end())
                          : std::vector<uint8_t>{};
}

using NodeList = std::vector<std::pair<float, float>>;

// Reads a plug-in state chunk from pos: nodes, current slot, slot lists and
// the parameter block.
struct StateView {
  NodeList nodes;
  // -2 is never written by the parser, so it tells "not read" apart from -1, which a chunk stores
  // when it has no slot lists.
  int32_t slot = -2;
  std::vector<NodeList> slots;
  // Filled in chunk order; after a failed parse the values read so far stay and the rest stay 0.
  double params[9] = {};
  size_t end = 0;  // position after the chunk; 0 when it does not parse

  StateView() = default;
  // Parses from pos onward; every early return leaves end at 0, which callers test to see a
  // failure.
  StateView(const std::vector<uint8_t>& b, size_t pos) {
    auto get = [&](void* dst, size_t n) {
      // A read past the buffer fails without moving pos or touching dst.
      if (pos + n > b.size()) return false;
      std::memcpy(dst, b.data() + pos, n);
      pos += n;
      return true;
    };
    auto list = [&](NodeList& out) {
      int32_t n = 0;
      // A negative count, or one whose nodes (8 bytes each) could not fit in the whole buffer, is
      // rejected before any node is read, which also bounds the vector's growth.
      if (!get(&n, 4) || n < 0 || static_cast<size_t>(n) * 8 > b.size()) return false;
      for (int i = 0; i < n; ++i) {
        float fg[2];
        if (!get(fg, 8)) return false;
        out.emplace_back(fg[0], fg[1]);
      }
      return true;
    };
    if (!list(nodes) || !get(&slot, 4)) return;
    // A slot of 0 or more means eight slot lists follow the live nodes; a negative slot means
    // none.
    if (slot >= 0) {
      slots.resize(8);
      for (NodeList& s : slots)
        if (!list(s)) return;
    }
    for (double& p : params)
      if (!get(&p, 8)) return;
    end = pos;
  }
};

// The live state as the program chunk shows it (header skipped).
StateView LiveState(Vst2Effect& fx) { return StateView(fx.GetChunk(false), 8); }

// One preset of a bank chunk; state stays default-constructed (end 0, slot -2) when the record is
// not initialised.
struct ListRecord {
  std::string name;
  bool initialised = false;
  StateView state;
};

// Reads a bank chunk's preset list (after the header).
std::vector<ListRecord> ParseBank(const std::vector<uint8_t>& bank) {
  std::vector<ListRecord> records;
  size_t pos = 8;
  // Five bytes are the least a record needs: the length field and the flag byte with an empty
  // name.
  while (records.size() < 22 && pos + 5 <= bank.size()) {
    int32_t len = 0;
    std::memcpy(&len, bank.data() + pos, 4);
    pos += 4;
    // The + 1 keeps the flag byte read at bank[pos++] inside the buffer.
    if (len < 0 || pos + static_cast<size_t>(len) + 1 > bank.size()) break;
    ListRecord r;
    r.name.assign(reinterpret_cast<const char*>(bank.data() + pos), static_cast<size_t>(len));
    pos += static_cast<size_t>(len);
    r.initialised = bank[pos++] != 0;
    if (r.initialised) {
      r.state = StateView(bank, pos);
      // A state that fails to parse ends the list without adding this record, so the count falls
      // below 22.
      if (!r.state.end) break;
      pos = r.state.end;
    }
    records.push_back(std::move(r));
  }
  return records;
}

// All zeros except one sample; an `at` beyond the end gives pure silence.
std::vector<double> Impulse(size_t n, size_t at, double level = 1.0) {
  std::vector<double> v(n, 0.0);
  if (at < n) v[at] = level;
  return v;
}

// mt19937 with a fixed seed gives the same sequence on every run, so failures reproduce; values
// are uniform in [-amplitude, amplitude).
std::vector<double> Noise(size_t n, double amplitude, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> d(-amplitude, amplitude);
  std::vector<double> v(n);
  for (double& x : v) x = d(rng);
  return v;
}

// Index of the first sample with the largest magnitude; an empty vector yields 0, which callers
// must not index.
size_t PeakIndex(const std::vector<double>& v) {
  size_t best = 0;
  for (size_t i = 1; i < v.size(); ++i)
    if (std::fabs(v[i]) > std::fabs(v[best])) best = i;
  return best;
}

// Largest difference between out[i + delay] and in[i].
double DelayedError(const std::vector<double>& in, const std::vector<double>& out, size_t delay) {
  double err = 0.0;
  for (size_t i = 0; i + delay < out.size() && i < in.size(); ++i)
    err = std::max(err, std::fabs(out[i + delay] - in[i]));
  for (size_t i = 0; i < std::min(delay, out.size()); ++i) err = std::max(err, std::fabs(out[i]));
  return err;
}

// False on any NaN or infinity.
bool AllFinite(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
}

std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// Sets the kit's bypass flag the way the editor's Bypass switch does (a VST2
// host has no bypass call of its own into the kit). The test host shares the
// kit's headers and compiler with the module, so it reaches the flag
// through the record's object.
void SetKitBypass(Vst2Effect& fx, bool on) {
  // Reaches the kit object through the record's object pointer, which only works when both sides
  // were built with the same kit headers and compiler.
  static_cast<kit::IPlugVST2*>(fx.e->object)->GetPlug().SetBypassed(on);
}

// Everything a check needs.
struct Session {
  // One loaded module serves every check group; path is kept for the version resource and for
  // opening fresh instances in the reset and tail checks.
  Vst2Module module;
  std::wstring path;

  bool Load(Checks& c, const std::wstring& file) {
    // The path is stored even when loading fails, and the caller then stops.
    path = file;
    std::string error;
    return c.Check(module.Load(file, error), "load the module " + error);
  }
  // A new effect from VSTPluginMain, opened and switched on.
  bool Started(Checks& c, Vst2Effect& fx) {
    // Creates the effect and starts it at 44100 Hz with 512-sample blocks, the set-up most groups
    // need before rendering.
    if (!c.Check(fx.Create(module.pluginMain), "VSTPluginMain gives an effect")) return false;
    fx.Start(kRate, kBlock);
    return true;
  }
};

// ---------------------------------------------------------------------------

void CheckRecord(Checks& c, v2::AEffect* e, const std::string& entry) {
  c.Check(e->magic == v2::kEffectMagic, entry + ": magic 'VstP'");
  c.Check(e->numPrograms == 22, entry + ": 22 programs, got " + std::to_string(e->numPrograms));
  c.Check(e->numParams == 9, entry + ": 9 parameters");
  c.Check(e->numInputs == 2 && e->numOutputs == 2, entry + ": 2 inputs, 2 outputs");
  // The has-editor bit (0x1) comes with the editor; until then the record
  // says truthfully that there is none.
  c.Check((e->flags & ~v2::effFlagsHasEditor) == 0x1030,
          entry + ": flags 0x" + [&] {
            char b[16];
            std::snprintf(b, sizeof b, "%X", static_cast<unsigned>(e->flags));
            return std::string(b);
          }() + " (replacing, program chunks, double replacing" +
              ((e->flags & v2::effFlagsHasEditor) ? ", editor)" : "; no editor yet)"));
  c.Check(e->uniqueID == v2::FourCC('K', 'P', 'Z', 'W'), entry + ": unique id 'KPZW'");
  c.Check(e->version == 10000, entry + ": version 10000");
  c.Check(e->initialDelay == 0, entry + ": initial delay 0 before set-up");
  c.Check(e->ioRatio == 1.0f, entry + ": ioRatio 1.0");
  c.Check(e->object != nullptr, entry + ": object set");
  c.Check(e->dispatcher && e->process && e->processReplacing && e->processDoubleReplacing && e->setParameter &&
              e->getParameter,
          entry + ": every callback set");
}

std::string VersionString(const std::wstring& path, const wchar_t* field) {
  DWORD dummy = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &dummy);
  if (!size) return {};
  std::vector<uint8_t> data(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return {};
  if (!field) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) || !fixed) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", static_cast<unsigned>(HIWORD(fixed->dwFileVersionMS)),
                  static_cast<unsigned>(LOWORD(fixed->dwFileVersionMS)), static_cast<unsigned>(HIWORD(fixed->dwFileVersionLS)),
                  static_cast<unsigned>(LOWORD(fixed->dwFileVersionLS)));
    return buf;
  }
  // Only the string block named in this key is read; a resource whose strings sit under another
  // language or code page yields an empty string.
  std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + field;
  wchar_t* text = nullptr;
  UINT len = 0;
  if (!VerQueryValueW(data.data(), key.c_str(), reinterpret_cast<void**>(&text), &len) || !text) return {};
  std::string out;
  // Each wchar_t is narrowed to char, which only keeps plain ASCII text intact.
  for (const wchar_t* p = text; *p; ++p) out += static_cast<char>(*p);
  return out;
}

void ModuleChecks(Checks& c, Session& s) {
  c.Section("module and effect record");
  c.Check(s.module.pluginMain != nullptr, "exports VSTPluginMain");
  c.Check(s.module.legacyMain != nullptr, "exports main");
  {
    Vst2Effect fx;
    if (c.Check(fx.Create(s.module.pluginMain), "VSTPluginMain returns an effect record")) CheckRecord(c, fx.e, "VSTPluginMain");
    Vst2Effect legacy;
    if (c.Check(legacy.Create(s.module.legacyMain), "main returns an effect record")) {
      CheckRecord(c, legacy.e, "main");
      // Two entry-point calls must give two separate effect records.
      c.Check(legacy.e != fx.e, "each call makes its own instance");
    }
    // The host-call log must be empty here; RunVst2Checks clears it after every group.
    c.Check(TakeHostCalls().empty(), "construction calls nothing on the host");

    // One buffer serves all three string queries, so the empty-product check only passes if the
    // effect writes the terminator itself rather than leaving the vendor string in place.
    char text[256] = {};
    fx.Dispatch(v2::effGetEffectName, 0, 0, text);
    c.Check(std::string(text) == "Lumo Zaverarev", "effect name \"" + std::string(text) + "\"");
    fx.Dispatch(v2::effGetVendorString, 0, 0, text);
    c.Check(std::string(text) == "Orvane", "vendor \"" + std::string(text) + "\"");
    fx.Dispatch(v2::effGetProductString, 0, 0, text);
    c.Check(std::string(text).empty(), "product string empty, as configured");
    c.Check(fx.Dispatch(v2::effGetVendorVersion) == 10000, "vendor version 10000");
    c.Check(fx.Dispatch(v2::effGetVstVersion) == 2400, "interface version 2400");
    c.Check(fx.Dispatch(v2::effGetPlugCategory) == v2::kPlugCategEffect, "category: effect");
    bool names = true;
    // Stops comparing after the first mismatch.
    for (int i = 0; i < 9; ++i) names = names && fx.ParamName(i) == kParamNames[i];
    c.Check(names, "parameter names in index order");
    c.Check(fx.Dispatch(v2::effCanBeAutomated, 7) == 1 && fx.Dispatch(v2::effCanBeAutomated, 8) == 0,
            "\"Internal Change\" cannot be automated, the others can");
    // A writable array because the dispatcher takes a non-const pointer; -1 is the answer for
    // "cannot do".
    char receive[] = "receiveVstMidiEvent";
    c.Check(fx.Dispatch(v2::effCanDo, 0, 0, receive) == -1, "declares no MIDI input");
    // A chunk request with a null pointer and two opcodes past the table must all answer 0.
    c.Check(fx.Dispatch(v2::effGetChunk, 1, 0, nullptr) == 0 && fx.Dispatch(200) == 0 && fx.Dispatch(70) == 0,
            "calls without a pointer or beyond opcode 69 answer 0");
  }

  c.Section("version resource");
  // VersionString runs twice here, once for the comparison and once for the message.
  c.Check(VersionString(s.path, nullptr) == "1.4.0.10", "file version " + VersionString(s.path, nullptr));
  c.Check(VersionString(s.path, L"ProductVersion") == "1.4.0.10", "product version \"1.4.0.10\"");
  c.Check(VersionString(s.path, L"CompanyName") == "Orvane", "company \"Orvane\"");
  c.Check(VersionString(s.path, L"ProductName") == "Lumo Zaverarev", "product name \"Lumo Zaverarev\"");
  c.Check(VersionString(s.path, L"OriginalFilename") == "Tarvo.dll",
          "original file name \"" + VersionString(s.path, L"OriginalFilename") + "\"");
}

void ProgramChecks(Checks& c, Session& s) {
  c.Section("programs");
  Vst2Effect fx;
  if (!c.Check(fx.Create(s.module.pluginMain), "VSTPluginMain gives an effect")) return;
  // same turns false on the first mismatch; empty turns true if any name is "Empty".
  bool same = true, empty = false;
  for (int i = 0; i < 22; ++i) {
    const std::string name = fx.ProgramName(i);
    same = same && name == kPresetNames[i];
    empty = empty || name == "Empty";
  }
  c.Check(same, "names: \"Default\" and the 21 factory presets, in order");
  c.Check(!empty, "no program is named \"Empty\"");
  char buf[256];
  // Filled with 'x' so the check below proves the effect wrote a terminator for the out-of-range
  // index 22.
  std::memset(buf, 'x', sizeof buf);
  c.Check(fx.Dispatch(v2::effGetProgramNameIndexed, 22, 0, buf) == 0 && buf[0] == '\0',
          "program 22: empty name, result 0");
  // Asked before Start: a fresh instance must already be on program 0.
  c.Check(fx.Dispatch(v2::effGetProgram) == 0 && fx.CurrentProgramName() == "Default", "current program 0 \"Default\"");

  fx.Start(kRate, kBlock);
  fx.Dispatch(v2::effSetProgram, 0, kProgTelephone);
  c.Check(fx.Dispatch(v2::effGetProgram) == kProgTelephone && fx.CurrentProgramName() == "Telephone",
          "set program 19: \"Telephone\" is current");
  const StateView tel = LiveState(fx);
  // Program 19 must load six nodes with "Range Max" 0 and "Range Min" -150.
  c.Check(tel.nodes.size() == 6 && tel.params[0] == 0.0 && tel.params[1] == -150.0, "and its state applies");
  // 22 and -1 lie outside 0..21. On a 64-bit build, 2^32 + 3 has 3 in its low 32 bits, so a
  // dispatcher that truncates the value to 32 bits would wrongly switch to program 3.
  for (intptr_t bad : {static_cast<intptr_t>(22), static_cast<intptr_t>(-1), (static_cast<intptr_t>(1) << 32) + 3})
    fx.Dispatch(v2::effSetProgram, 0, bad);
  c.Check(fx.Dispatch(v2::effGetProgram) == kProgTelephone, "programs outside 0..21 change nothing");

  // An edit, then another program and back: the edit is gone.
  fx.SetParam(kParamDryWet, 0.5f);
  fx.Dispatch(v2::effSetProgram, 0, kProgAmRadio);
  fx.Dispatch(v2::effSetProgram, 0, kProgTelephone);
  c.Check(LiveState(fx).params[kParamDryWet] == 100.0, "set program does not store unsaved edits");

  // Renaming stores the live state into the current program.
  fx.SetParam(kParamDryWet, 0.5f);
  // 34 characters long, so the check shows the cut to the first 23.
  char name[] = "My Telephone With A Very Long Name";
  fx.Dispatch(v2::effSetProgramName, 0, 0, name);
  c.Check(fx.ProgramName(kProgTelephone) == std::string(name).substr(0, 23),
          "rename: the host reads the new name, cut to 23 characters (\"" + fx.ProgramName(kProgTelephone) + "\")");
  fx.Dispatch(v2::effSetProgram, 0, kProgAmRadio);
  fx.Dispatch(v2::effSetProgram, 0, kProgTelephone);
  c.Check(LiveState(fx).params[kParamDryWet] == 50.0, "and the program now holds the live state of the rename");
  // A null name pointer must leave the name set above.
  fx.Dispatch(v2::effSetProgramName, 0, 0, nullptr);
  c.Check(fx.ProgramName(kProgTelephone) == std::string(name).substr(0, 23), "rename without a pointer: nothing");
  c.Check(fx.ProgramName(kProgAmRadio) == "AM Radio", "other programs keep their names");
}

void SetupChecks(Checks& c, Session& s) {
  c.Section("open and set-up calls");
  Vst2Effect fx;
  if (!c.Check(fx.Create(s.module.pluginMain), "VSTPluginMain gives an effect")) return;
  // Drops calls made during creation so only those made by open are counted.
  TakeHostCalls();
  c.Check(fx.Dispatch(v2::effOpen) == 0, "open returns 0");
  auto calls = TakeHostCalls();
  c.Check(CountHostCalls(calls, v2::audioMasterGetProductString) == 1, "open asks the host for its name");
  c.Check(CountHostCalls(calls, v2::audioMasterAutomate) == 0, "open reports no parameter change to the host");
  c.Check(fx.e->initialDelay == 0, "no latency before the sample rate is set");

  // The sample rate travels in the float argument; setting it must report latency 8192 and send
  // exactly one IOChanged.
  fx.Dispatch(v2::effSetSampleRate, 0, 0, nullptr, 48000.0f);
  calls = TakeHostCalls();
  c.Check(fx.e->initialDelay == kLatency, "set sample rate reaches the reset hook: initial delay " +
                                               std::to_string(fx.e->initialDelay));
  c.Check(CountHostCalls(calls, v2::audioMasterIOChanged) == 1, "and the host hears of the new delay once");
  fx.Dispatch(v2::effSetBlockSize, 0, 256);
  // A normalised 0 selects index 0 of five sizes (512); the reported latency must not follow the
  // FFT size.
  fx.SetParam(kParamFft, 0.0f);  // 512 points
  fx.Dispatch(v2::effSetBlockSize, 0, 512);
  calls = TakeHostCalls();
  c.Check(fx.e->initialDelay == kLatency && CountHostCalls(calls, v2::audioMasterIOChanged) == 0,
          "block size calls and a new FFT size leave the delay at 8192");

  // Mains: switching on clears the engine; switching off only stops it.
  auto run = [&](bool offOn) {
    fx.Dispatch(v2::effMainsChanged, 0, 1);
    std::vector<double> outL, outR;
    const auto in = Impulse(2048, 100);
    fx.Process(in, in, outL, outR, kBlock, false);
    fx.Dispatch(v2::effMainsChanged, 0, 0);
    if (offOn) fx.Dispatch(v2::effMainsChanged, 0, 1);
    const std::vector<double> silence(kLatency + 2048, 0.0);
    fx.Process(silence, silence, outL, outR, kBlock, false);
    return std::fabs(outL[kLatency + 100 - 2048]);
  };
  // Normalised 1.0 selects index 4, 8192 points.
  fx.SetParam(kParamFft, 1.0f);  // back to 8192 points
  // run(false) leaves mains off; run(true) switches them on again before its first render.
  const double kept = run(false);
  const double cleared = run(true);
  c.Check(kept > 0.5, "mains 0: the engine keeps what it holds (impulse still arrives, " + Num(kept) + ")");
  c.Check(cleared == 0.0, "mains 1 afterwards: the activation hook clears it (" + Num(cleared) + ")");
}

void AudioChecks(Checks& c, Session& s) {
  c.Section("latency and audio at every FFT size");
  for (bool dbl : {false, true}) {
    for (int i = 0; i < 5; ++i) {
      // 512 << i walks 512, 1024, 2048, 4096 and 8192, and i / 4.0 is the matching normalised FFT
      // parameter.
      const int n = 512 << i;
      Vst2Effect fx;
      if (!s.Started(c, fx)) return;
      fx.SetParam(kParamFft, static_cast<float>(i) / 4.0f);
      const std::string what = std::string(dbl ? "64-bit" : "32-bit") + ", FFT " + std::to_string(n) + ": ";

      // Wet only, flat curve: an impulse comes out 8192 samples later.
      const size_t at = 1000;
      // Level 0.5 at sample 1000. The peak must sit at exactly 9192 and stay above 0.25, half the
      // input level.
      const auto in = Impulse(at + kLatency + 2 * 8192, at, 0.5);
      std::vector<double> outL, outR;
      fx.Process(in, in, outL, outR, kBlock, dbl);
      const size_t peak = PeakIndex(outL);
      c.Check(fx.e->initialDelay == kLatency && peak == at + kLatency && std::fabs(outL[peak]) > 0.25,
              what + "initial delay " + std::to_string(fx.e->initialDelay) + ", wet impulse at +" +
                  std::to_string(static_cast<long>(peak) - static_cast<long>(at)) + " (" + Num(outL[peak]) + ")");

      // Dry only: the input itself, 8192 samples later, sample for sample.
      fx.SetParam(kParamDryWet, 0.0f);
      // Switching mains off and on clears the engine, so the impulse still held from the wet
      // render cannot leak into the dry comparison.
      fx.Dispatch(v2::effMainsChanged, 0, 0);
      fx.Dispatch(v2::effMainsChanged, 0, 1);
      // Separate seeds per channel and per size, so a swapped or shared channel shows up as error.
      const auto noiseL = Noise(kLatency + 8192, 0.2, 11 + static_cast<unsigned>(i));
      const auto noiseR = Noise(kLatency + 8192, 0.2, 23 + static_cast<unsigned>(i));
      fx.Process(noiseL, noiseR, outL, outR, kBlock, dbl);
      // The 32-bit path only gets single-precision rounding, hence the looser bound.
      const double tol = dbl ? 1e-12 : 1e-6;
      const double err = std::max(DelayedError(noiseL, outL, kLatency), DelayedError(noiseR, outR, kLatency));
      c.Check(err <= tol, what + "dry path delayed exactly 8192 samples (error " + Num(err) + ")");
    }
  }
}

void BypassChecks(Checks& c, Session& s) {
  c.Section("bypass (the kit's flag, as the editor's Bypass switch sets it)");
  Vst2Effect fx;
  if (!s.Started(c, fx)) return;
  // "Telephone" strongly filters the signal, so unfiltered dry output at full level shows the
  // bypass took effect.
  fx.Dispatch(v2::effSetProgram, 0, kProgTelephone);
  const auto noiseL = Noise(kLatency + 8192, 0.2, 5);
  const auto noiseR = Noise(kLatency + 8192, 0.2, 6);
  std::vector<double> outL, outR;

  SetKitBypass(fx, true);
  fx.Process(noiseL, noiseR, outL, outR, kBlock, false);
  const double err = std::max(DelayedError(noiseL, outL, kLatency), DelayedError(noiseR, outR, kLatency));
  c.Check(err <= 1e-6, "bypassed \"Telephone\": the dry input delayed 8192 samples at full level (error " + Num(err) + ")");

  // A loud steady signal: both channels at 0.9 sum to 1.8, twice the limiter's threshold.
  const std::vector<double> loud(kLatency + 44100, 0.9);
  fx.Process(loud, loud, outL, outR, kBlock, false);
  // The last sample lies far past the 8192 latency, once the steady level has settled.
  const double limited = outL.back();
  c.Check(std::fabs(limited - 0.45) < 0.02, "through the limiter: 0.9 comes out at " + Num(limited));
  fx.SetParam(kParamLimiter, 0.0f);
  fx.Process(loud, loud, outL, outR, kBlock, false);
  c.Check(std::fabs(outL.back() - 0.9) < 1e-6, "with \"Limiter\" off it stays " + Num(outL.back()));

  // Limiter back on, so the tone check below runs with the program's own settings.
  SetKitBypass(fx, false);
  fx.SetParam(kParamLimiter, 1.0f);
  std::vector<double> tone(kLatency + 16384);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.3 * std::sin(2.0 * 3.141592653589793 * 100.0 * i / kRate);
  fx.Process(tone, tone, outL, outR, kBlock, false);
  double peak = 0.0;
  // The last 4096 samples start at 20480, well past the latency. A peak below 0.003 is 1% of the
  // 0.3 input, i.e. 40 dB down.
  for (size_t i = tone.size() - 4096; i < tone.size(); ++i) peak = std::max(peak, std::fabs(outL[i]));
  c.Check(peak < 0.003, "bypass off: \"Telephone\" removes a 100 Hz tone again (peak " + Num(peak) + ")");
}

void StateChecks(Checks& c, Session& s) {
  c.Section("chunks");
  Vst2Effect fx;
  if (!c.Check(fx.Create(s.module.pluginMain), "VSTPluginMain gives an effect")) return;
  // Read before Start: a fresh instance must give the Default chunk byte for byte.
  const auto program = fx.GetChunk(false);
  c.Check(program.size() == 104, "program chunk right after construction: " + std::to_string(program.size()) + " bytes");
  c.Check(program == Bytes().Append(Header()).Append(DefaultState()).v,
          "the chunk header (\"tffp\", 0x00010000) and the 96-byte \"Default\" chunk");
  fx.Start(kRate, kBlock);

  // The bank re-captures the current program first.
  fx.SetParam(kParamDryWet, 0.25f);
  const auto bank = fx.GetChunk(true);
  const auto records = ParseBank(bank);
  c.Check(records.size() == 22, "bank chunk: header and 22 records (" + std::to_string(bank.size()) + " bytes)");
  bool names = records.size() == 22;
  for (size_t i = 0; names && i < 22; ++i) names = records[i].name == kPresetNames[i] && records[i].initialised;
  c.Check(names, "with the preset names, all initialised");
  c.Check(!records.empty() && records[0].state.params[kParamDryWet] == 25.0,
          "and program 0 holds the unsaved edit (\"Dry/Wet Ratio\" 25)");

  c.Section("set chunk");
  std::vector<uint8_t> some(64, 0);
  // The size 8 comes with a null pointer, which must be refused.
  c.Check(fx.Dispatch(v2::effSetChunk, 1, 8, nullptr) == 0, "no pointer: 0");
  // Three bytes are too short for the header, so they are read as a state chunk and fail. The live
  // state must keep its two Default nodes.
  c.Check(fx.SetChunk(false, {0x02, 0x00, 0x00}) == 0, "3 bytes: read as a state chunk, which fails: 0");
  c.Check(LiveState(fx).nodes.size() == 2, "the plug-in still works afterwards");
  c.Check(fx.SetChunk(false, {0x74, 0x66, 0x66, 0x70, 0x00, 0x00}) == 0, "the tag and fewer than 8 bytes: 0");

  // A program chunk from another instance.
  {
    Vst2Effect other;
    if (c.Check(s.Started(c, other), "a second instance")) {
      other.Dispatch(v2::effSetProgram, 0, kProgTelephone);
      const auto telephone = other.GetChunk(false);
      fx.Dispatch(v2::effSetProgram, 0, kProgDefault);
      // The chunk read back must equal the one sent, byte for byte.
      c.Check(fx.SetChunk(false, telephone) == 1 && fx.GetChunk(false) == telephone,
              "a program chunk moves the live state from one instance to another");
      // Switching away and back proves the loaded state was stored into program 0, not only
      // applied live.
      fx.Dispatch(v2::effSetProgram, 0, kProgAmRadio);
      fx.Dispatch(v2::effSetProgram, 0, kProgDefault);
      c.Check(fx.GetChunk(false) == telephone, "and is stored into the current program");

      // A bank chunk whose header version is below 0x10000: one state chunk.
      const auto amRadio = [&] {
        other.Dispatch(v2::effSetProgram, 0, kProgAmRadio);
        return Tail(other.GetChunk(false), 8);
      }();
      c.Check(fx.SetChunk(true, Bytes().Append(Header(0xFFFF)).Append(amRadio).v) == 1 &&
                  Tail(fx.GetChunk(false), 8) == amRadio,
              "bank chunk with version 0xFFFF: read as one state chunk");
      // Names are only replaced when a bank is parsed as a preset list, so an unchanged name at
      // index 1 shows the chunk was read as state.
      c.Check(fx.ProgramName(1) == kPresetNames[1], "not as a preset list (names unchanged)");
      c.Check(fx.SetChunk(true, amRadio) == 1 && Tail(fx.GetChunk(false), 8) == amRadio,
              "bank chunk without header: one state chunk");

      // A whole bank, with a renamed program, into the other instance.
      char name[] = "Renamed";
      // Program 3 is renamed; bank records carry the names, so the other instance must show it.
      fx.Dispatch(v2::effSetProgram, 0, 3);
      fx.Dispatch(v2::effSetProgramName, 0, 0, name);
      const auto myBank = fx.GetChunk(true);
      c.Check(other.SetChunk(true, myBank) == 1, "a bank chunk loads into another instance");
      c.Check(other.ProgramName(3) == "Renamed" && other.ProgramName(0) == "Default",
              "with the names of the bank");
      const auto mine = ParseBank(myBank);
      const auto theirs = ParseBank(other.GetChunk(true));
      // Node lists and current slot are compared per program; it fails unless both banks parse to
      // 22 records.
      bool sameCurves = mine.size() == 22 && theirs.size() == 22;
      for (size_t i = 0; sameCurves && i < 22; ++i)
        sameCurves = mine[i].state.nodes == theirs[i].state.nodes && mine[i].state.slot == theirs[i].state.slot;
      c.Check(sameCurves, "and the curves of every program");
    }
  }
}

void MidiChecks(Checks& c, Session& s) {
  c.Section("MIDI control change 16 selects the curve slot");
  Vst2Effect fx;
  if (!s.Started(c, fx)) return;
  // Program 1 holds eight slot lists with slot 0 current.
  fx.Dispatch(v2::effSetProgram, 0, kProg2Semitone);
  StateView st = LiveState(fx);
  c.Check(st.slot == 0 && st.slots.size() == 8 && st.nodes == st.slots[0], "\"2 Semitone Comb\": slot A current");
  // Empty fallbacks keep the indexing safe when the slot lists are missing; the check above has
  // already failed then.
  const NodeList slotA = st.slots.size() == 8 ? st.slots[0] : NodeList{};
  const NodeList slotB = st.slots.size() == 8 ? st.slots[1] : NodeList{};
  const NodeList slotH = st.slots.size() == 8 ? st.slots[7] : NodeList{};

  struct Step {
    uint8_t status, data1, data2;
    int slot;
    const NodeList* nodes;
    const char* what;
  };
  // The expected slots match the control value divided by 16 (15 gives 0, 16 gives 1, 127 gives 7)
  // on any channel. CC17 and a note must leave slot B from the step before.
  const Step steps[] = {
      {0xB3, 16, 16, 1, &slotB, "CC16 value 16 on channel 4: slot B"},
      {0xB0, 17, 0, 1, &slotB, "CC17: nothing"},
      {0x90, 16, 100, 1, &slotB, "a note: nothing"},
      {0xB0, 16, 15, 0, &slotA, "CC16 value 15: slot A"},
      {0xBF, 16, 127, 7, &slotH, "CC16 value 127: slot H"},
  };
  for (const Step& step : steps) {
    c.Check(fx.SendMidi(step.status, step.data1, step.data2) == 1, std::string("process events: ") + step.what);
    // The selection is carried out on the UI thread by the kit's idle timer.
    PumpMessages(100);
    st = LiveState(fx);
    c.Check(st.slot == step.slot && st.nodes == *step.nodes,
            std::string("  current slot ") + std::to_string(st.slot) + ", nodes " + std::to_string(st.nodes.size()));
  }
}

void FuzzChecks(Checks& c, Session& s) {
  c.Section("robustness");
  Vst2Effect fx;
  if (!s.Started(c, fx)) return;
  // A fixed seed makes every random chunk and call reproducible from run to run.
  std::mt19937 rng(0x5EED);

  // Collect real chunks to mutate.
  std::vector<std::vector<uint8_t>> seeds;
  // Real program chunks from five programs plus one bank chunk, the inputs for the damaged-chunk
  // cases.
  for (int p : {0, 1, 8, 16, 17}) {
    fx.Dispatch(v2::effSetProgram, 0, p);
    seeds.push_back(fx.GetChunk(false));
  }
  seeds.push_back(fx.GetChunk(true));

  const std::vector<double> noise = Noise(2048, 0.3, 99);
  std::vector<double> outL, outR;
  bool finite = true;
  int accepted = 0;
  for (int iter = 0; iter < 400; ++iter) {
    std::vector<uint8_t> bytes;
    switch (rng() % 4) {
      case 0:  // random bytes
        bytes.resize(rng() % 3000);
        for (auto& b : bytes) b = static_cast<uint8_t>(rng());
        break;
      case 1:  // a header, then random bytes
        // Half the time the header carries the real version, otherwise a random one, so both the
        // preset-list and single-state readers get bad data.
        bytes = Header(rng() % 2 ? 0x00010000 : static_cast<uint32_t>(rng()));
        for (size_t n = rng() % 3000; n > 0; --n) bytes.push_back(static_cast<uint8_t>(rng()));
        break;
      case 2: {  // a real chunk with some bytes changed
        bytes = seeds[rng() % seeds.size()];
        // One to eight random bytes overwritten.
        for (int k = 1 + static_cast<int>(rng() % 8); k > 0 && !bytes.empty(); --k)
          bytes[rng() % bytes.size()] = static_cast<uint8_t>(rng());
        break;
      }
      default:  // a real chunk cut short
        bytes = seeds[rng() % seeds.size()];
        // Cut to any length from 0 to the full size.
        bytes.resize(rng() % (bytes.size() + 1));
        break;
    }
    // Each chunk goes in as bank or program at random.
    accepted += fx.SetChunk(rng() % 2 == 0, bytes) == 1 ? 1 : 0;
    // Renders every 20th chunk, 20 renders in all, to catch non-finite output from a state that
    // was accepted.
    if (iter % 20 == 0) {
      fx.Process(noise, noise, outL, outR, kBlock, false);
      finite = finite && AllFinite(outL) && AllFinite(outR);
    }
  }
  // Always passes; reaching this line means no chunk crashed the effect.
  c.Check(true, "400 seeded random and damaged chunks set without a crash (" + std::to_string(accepted) + " accepted)");
  c.Check(finite, "the output stays finite");

  // Random dispatcher arguments within the interface's contract: pointers are
  // null or point at memory large enough for the call.
  alignas(16) static uint8_t scratch[4096];
  v2::VstSpeakerArrangement arrIn{}, arrOut{};
  v2::VstSpeakerArrangement* arrPtrs[2] = {};
  for (int iter = 0; iter < 3000; ++iter) {
    std::memset(scratch, 0, sizeof scratch);
    int32_t opcode = static_cast<int32_t>(rng() % 90);
    // Closing would end the instance and an editor would need a real window, so both are swapped
    // for a plain version query.
    if (opcode == v2::effClose || opcode == v2::effEditOpen) opcode = v2::effGetVstVersion;
    // A third of the indices are any 32-bit value, the rest lie in -5..34, around the valid
    // program and parameter ranges.
    const int32_t index = rng() % 3 == 0 ? static_cast<int32_t>(rng()) : static_cast<int32_t>(rng() % 40) - 5;
    // A random value shifted left by 0 to 32 bits with a random sign, so it covers small, huge and
    // negative values.
    intptr_t value = static_cast<intptr_t>(static_cast<int64_t>(rng()) << (rng() % 33)) * (rng() % 2 ? 1 : -1);
    const float opt = std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng);
    void* ptr = rng() % 4 == 0 ? nullptr : scratch;
    switch (opcode) {
      // These calls dereference value and ptr as arrangements, so both point at real structures
      // with 0 to 3 channels.
      case v2::effSetSpeakerArrangement:
        arrIn.numChannels = static_cast<int32_t>(rng() % 4);
        arrOut.numChannels = static_cast<int32_t>(rng() % 4);
        value = reinterpret_cast<intptr_t>(&arrIn);
        ptr = &arrOut;
        break;
      case v2::effGetSpeakerArrangement:
        value = reinterpret_cast<intptr_t>(&arrPtrs[0]);
        ptr = &arrPtrs[1];
        break;
      // Random content with a size below 4096, so the chunk read stays inside scratch.
      case v2::effSetChunk:
        for (auto& b : scratch) b = static_cast<uint8_t>(rng());
        value = static_cast<intptr_t>(rng() % sizeof scratch);
        break;
      case v2::effSetBlockSize:
        value = static_cast<intptr_t>(rng() % 100000);
        break;
      default:
        break;
    }
    fx.Dispatch(opcode, index, value, ptr, opt);
    // Every 100 calls, one random parameter change and a render in random precision, so the
    // changed state is exercised.
    if (iter % 100 == 0) {
      fx.SetParam(static_cast<int>(rng() % 9), std::uniform_real_distribution<float>(0.0f, 1.0f)(rng));
      fx.Process(noise, noise, outL, outR, kBlock, rng() % 2 == 0);
      finite = finite && AllFinite(outL) && AllFinite(outR);
    }
  }
  c.Check(fx.Dispatch(v2::effGetVstVersion) == 2400, "3000 seeded random dispatcher calls: the effect still answers");
  c.Check(finite, "and its output stays finite");
}

// Suspend and resume: the same input renders as in a new instance.
void ResetChecks(Checks& c, Session& s) {
  // Each call opens a new instance from the module path, as the reset check needs two instances.
  CheckResetRender([&](std::string& error) { return OpenVst2Plugin(s.path, error); }, c);
}

// The tail size read at resume holds where the output of noise then silence ends.
void TailChecks(Checks& c, Session& s) {
  CheckTailRender([&](std::string& error) { return OpenVst2Plugin(s.path, error); }, c);
}

}  // namespace

// Returns 1 if loading fails or any check fails, 0 otherwise.
int RunVst2Checks(const std::wstring& path, const std::vector<std::string>& groups) {
  Checks c;
  Session s;
  if (!s.Load(c, path)) return 1;
  const std::vector<std::pair<std::string, std::function<void(Checks&, Session&)>>> all = {
      {"module", ModuleChecks}, {"programs", ProgramChecks}, {"setup", SetupChecks}, {"audio", AudioChecks},
      {"bypass", BypassChecks}, {"state", StateChecks},      {"midi", MidiChecks},   {"fuzz", FuzzChecks},
      {"reset", ResetChecks},   {"tail", TailChecks},
  };
  // An empty list or "all" runs every group. Unknown names are ignored, and groups always run in
  // table order.
  const bool every = groups.empty() || std::find(groups.begin(), groups.end(), "all") != groups.end();
  for (const auto& [name, run] : all) {
    if (every || std::find(groups.begin(), groups.end(), name) != groups.end()) {
      run(c, s);
      // Clears the host-call log so the next group starts from an empty log.
      TakeHostCalls();
    }
  }
  std::printf("%d checks, %d failed\n", c.Count(), c.Failures());
  return c.Failures() == 0 ? 0 : 1;
}

}  // namespace testhost
