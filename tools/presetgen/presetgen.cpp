// Builds the state chunks of the "Default" preset and the 21 factory presets
// from their musical and technical description, and writes them as base64
// blobs into a C++ source file (plugin/FactoryPresets.cpp).
//
// Usage: presetgen <output file>
//
// The program is deliberately self-contained (its own little-endian writer and
// its own base64 encoder) so that the blobs it produces can be checked against
// the plug-in's readers without sharing their code.
//
// Chunk layout (little-endian): int32 node count; {float32 Hz, float32 dB} per
// node; int32 current slot; when the slot is 0 or more, eight slot lists of
// {int32 count, node pairs}; then nine float64 parameter values.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Node {
  double hz;
  double db;
};
using NodeList = std::vector<Node>;

constexpr double kFloor = -150.0;   // silence
constexpr double kCombWidth = 1.0292;
constexpr double kMinHz = 10.0;
constexpr double kMaxHz = 20000.0;

double RoundCents(double hz) { return std::round(hz * 100.0) / 100.0; }

// Equal-tempered pitch of a MIDI note number, A4 (69) = 440 Hz, to 0.01 Hz.
double NoteHz(int midiNote) { return RoundCents(440.0 * std::pow(2.0, (midiNote - 69) / 12.0)); }

// MIDI numbers of the notes the presets start from.
constexpr int C2 = 36, A2 = 45, As2 = 46, B2 = 47, C3 = 48, D3 = 50, E3 = 52, F3 = 53, G3 = 55,
              A3 = 57, Fs6 = 90;

// The notes of a scale: `count` notes from `root`, the pattern of semitone
// offsets repeated one octave higher each time round.
std::vector<int> Scale(int root, const std::vector<int>& pattern, int count) {
  std::vector<int> notes;
  for (int i = 0; static_cast<int>(notes.size()) < count; ++i)
    notes.push_back(root + 12 * (i / static_cast<int>(pattern.size())) +
                    pattern[static_cast<size_t>(i) % pattern.size()]);
  return notes;
}

// Every `step` semitones from `root`.
std::vector<int> Steps(int root, int step, int count) {
  std::vector<int> notes;
  for (int i = 0; i < count; ++i) notes.push_back(root + i * step);
  return notes;
}

// A narrow pass band around a frequency: floor, 0 dB at the note, floor.
void AddPassBand(NodeList& list, double hz) {
  list.push_back({RoundCents(hz / kCombWidth), kFloor});
  list.push_back({hz, 0.0});
  list.push_back({RoundCents(hz * kCombWidth), kFloor});
}

// A comb: silence everywhere except narrow bands around each note.
NodeList Comb(const std::vector<int>& notes) {
  NodeList list{{kMinHz, kFloor}};
  for (int n : notes) AddPassBand(list, NoteHz(n));
  list.push_back({kMaxHz, kFloor});
  return list;
}

const NodeList kDefaultNodes{{kMinHz, 0.0}, {kMaxHz, 0.0}};

// A notch at each frequency between 0 dB shoulders.
NodeList Notches(double base, int count) {
  NodeList list{{kMinHz, 0.0}};
  for (int k = 0; k < count; ++k) {
    const double hz = base * std::pow(2.0, k);
    list.push_back({RoundCents(hz / kCombWidth), 0.0});
    list.push_back({hz, kFloor});
    list.push_back({RoundCents(hz * kCombWidth), 0.0});
  }
  list.push_back({kMaxHz, 0.0});
  return list;
}

struct Params {
  double rangeMax = 0;
  double rangeMin = kFloor;
  bool logLevel = true;
  bool spline = false;
};

struct Preset {
  std::string name;
  NodeList nodes;
  int slot = -1;
  std::array<NodeList, 8> slots;
  std::array<double, 9> params{};
};

Preset MakePreset(const std::string& name, const NodeList& nodes, Params p, double fftSize = 7.0) {
  Preset preset;
  preset.name = name;
  preset.nodes = nodes;
  // Range Max, Range Min, FFT Size, Window Type (Blackman), Logarithmic Level,
  // Spline Curves, Limiter, Dry/Wet Ratio, Internal Change.
  preset.params = {p.rangeMax, p.rangeMin, fftSize, 4.0, p.logLevel ? 1.0 : 0.0,
                   p.spline ? 1.0 : 0.0, 1.0, 100.0, 0.0};
  return preset;
}

// A comb preset: one comb per listed slot root, the rest of the slots at the
// default curve; slot A is current and its comb is the current curve.
Preset CombPreset(const std::string& name, const std::vector<std::vector<int>>& slotNotes) {
  Preset preset = MakePreset(name, Comb(slotNotes.front()), Params{});
  preset.slot = 0;
  for (size_t s = 0; s < preset.slots.size(); ++s)
    preset.slots[s] = s < slotNotes.size() ? Comb(slotNotes[s]) : kDefaultNodes;
  return preset;
}

std::vector<std::vector<int>> PerRoot(const std::vector<int>& roots,
                                      const std::vector<int>& pattern, int count) {
  std::vector<std::vector<int>> out;
  for (int r : roots) out.push_back(Scale(r, pattern, count));
  return out;
}

std::vector<std::vector<int>> StepsPerRoot(const std::vector<int>& roots, int step, int count) {
  std::vector<std::vector<int>> out;
  for (int r : roots) out.push_back(Steps(r, step, count));
  return out;
}

std::vector<Preset> AllPresets() {
  const std::vector<int> white{A2, B2, C3, D3, E3, F3, G3, A3};
  std::vector<Preset> out;

  // The freshly built plug-in: two end nodes at 0 dB, no slot, FFT Size 8192.
  out.push_back(MakePreset("Default", kDefaultNodes, Params{15, -15, true, false}, 4.0));

  out.push_back(CombPreset("2 Semitone Comb", StepsPerRoot({A2, As2}, 2, 34)));
  out.push_back(CombPreset("3 Semitone Comb", StepsPerRoot({A2, As2, B2}, 3, 23)));
  out.push_back(CombPreset("4 Semitone Comb", StepsPerRoot({A2, As2, B2, C3}, 4, 18)));
  out.push_back(CombPreset("A Major Classic Comb", PerRoot(white, {0, 4, 7}, 17)));
  out.push_back(CombPreset("A Minor Classic Comb", PerRoot(white, {0, 3, 7}, 17)));
  out.push_back(CombPreset("A Major Pentatonic Comb", PerRoot(white, {0, 2, 4, 7, 9}, 30)));
  out.push_back(CombPreset("A Minor Pentatonic Comb", PerRoot(white, {0, 3, 5, 7, 10}, 30)));

  const Params flat{0, kFloor, false, false};
  const Params flatLog{0, kFloor, true, false};
  const Params flatSpline{0, kFloor, false, true};

  out.push_back(MakePreset("AM Radio",
                           {{10, -150}, {20, -150}, {50, -3}, {60, 0}, {4000, 0}, {5000, -9},
                            {6309.57, -150}, {20000, -150}},
                           flat));
  out.push_back(MakePreset("Cut 50 Hz Ground Loop", Notches(50, 9), flatLog));
  out.push_back(MakePreset("Cut 60 Hz Ground Loop", Notches(60, 9), flatLog));
  out.push_back(MakePreset("Cut Microphone Rumble",
                           {{10, -150}, {80, -150}, {100, 0}, {20000, 0}}, flat));
  out.push_back(MakePreset("Cut Subbass", {{10, -150}, {40, 0}, {20000, 0}}, flatLog));
  out.push_back(MakePreset("Cassette Tape",
                           {{10, -6}, {30, 0}, {60, 0}, {2818.38, 0.04}, {7980, 0},
                            {15800, -7.5}, {20000, -7.5}},
                           flatSpline));
  out.push_back(MakePreset("Mastering Narrow",
                           {{10, -18}, {40, 0}, {5000, 0}, {10000, 6}, {20000, 6}},
                           Params{6, -18, false, false}));
  out.push_back(MakePreset("Mastering Wide",
                           {{10, -18}, {40, -18}, {80, 0}, {5000, 0}, {10000, 6}, {20000, 6}},
                           Params{6, -18, false, false}));

  // Diminished-seventh comb from C2 to D#6, then everything from F#6 up passes.
  NodeList voice = Comb(Steps(C2, 3, 18));
  voice.pop_back();
  voice.push_back({RoundCents(NoteHz(Fs6) / kCombWidth), kFloor});
  voice.push_back({NoteHz(Fs6), 0.0});
  voice.push_back({kMaxHz, 0.0});
  out.push_back(MakePreset("Psychedelic Voice", voice, flat));

  out.push_back(MakePreset(
      "RIAA",
      {{10, 19.274},   {20, 19.274},   {25, 18.954},   {31, 18.516},    {40, 17.792},
       {50, 16.946},   {63, 15.852},   {80, 14.506},   {100, 13},       {125, 11.563},
       {160, 9.8},     {200, 8.219},   {250, 6.677},   {315, 5.179},    {400, 3.784},
       {500, 2.648},   {630, 1.642},   {800, 0.751},   {1000, 0},       {1250, -0.744},
       {1600, -1.643}, {2000, -2.589}, {2500, -3.7},   {3150, -5.038},  {4000, -6.605},
       {5000, -8.21},  {6300, -9.98},  {8000, -11.894}, {10000, -13.734}, {12500, -15.609},
       {16000, -17.708}, {20000, -20}},
      Params{20, -20, true, false}));
  out.push_back(MakePreset("Subbass", {{10, 12}, {20, 12}, {50, 0}, {100, 0}, {20000, 0}},
                           Params{15, -15, false, true}));
  out.push_back(MakePreset("Telephone",
                           {{10, -150}, {400, -150}, {500, 0}, {3200, 0}, {4000, -150},
                            {20000, -150}},
                           flat));
  out.push_back(MakePreset("Underwather", {{10, 0}, {400, 0}, {1500, -150}, {20000, -150}},
                           flatSpline));
  out.push_back(MakePreset("Walkie-Talkie",
                           {{10, -150}, {100, -150}, {100, 0}, {2000, 0}, {2000, -150},
                            {20000, -150}},
                           flat));
  return out;
}

// ---- chunk writing ----------------------------------------------------------

void PutLE(std::vector<uint8_t>& out, const void* value, size_t n) {
  uint8_t bytes[8];
  std::memcpy(bytes, value, n);
  const uint16_t probe = 1;
  const bool bigEndian = *reinterpret_cast<const uint8_t*>(&probe) == 0;
  for (size_t i = 0; i < n; ++i) out.push_back(bigEndian ? bytes[n - 1 - i] : bytes[i]);
}
void PutInt(std::vector<uint8_t>& out, int32_t v) { PutLE(out, &v, 4); }
void PutFloat(std::vector<uint8_t>& out, double v) {
  const float f = static_cast<float>(v);
  PutLE(out, &f, 4);
}
void PutDouble(std::vector<uint8_t>& out, double v) { PutLE(out, &v, 8); }

void PutList(std::vector<uint8_t>& out, const NodeList& list) {
  PutInt(out, static_cast<int32_t>(list.size()));
  for (const Node& n : list) {
    PutFloat(out, n.hz);
    PutFloat(out, n.db);
  }
}

std::vector<uint8_t> Chunk(const Preset& p) {
  std::vector<uint8_t> out;
  PutList(out, p.nodes);
  PutInt(out, p.slot);
  if (p.slot >= 0)
    for (const NodeList& s : p.slots) PutList(out, s);
  for (double v : p.params) PutDouble(out, v);
  return out;
}

std::string Base64(const std::vector<uint8_t>& data) {
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  const size_t rest = data.size() - i;
  if (rest > 0) {
    uint32_t v = uint32_t{data[i]} << 16;
    if (rest == 2) v |= uint32_t{data[i + 1]} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// ---- source output ----------------------------------------------------------

void WriteEntry(FILE* f, const Preset& p, const char* indent) {
  const std::vector<uint8_t> chunk = Chunk(p);
  const std::string text = Base64(chunk);
  std::fprintf(f, "%s{\"%s\",\n", indent, p.name.c_str());
  constexpr size_t kLine = 88;
  for (size_t i = 0; i < text.size(); i += kLine)
    std::fprintf(f, "%s \"%s\"%s\n", indent, text.substr(i, kLine).c_str(),
                 i + kLine >= text.size() ? "," : "");
  std::fprintf(f, "%s %s%zu}", indent, text.empty() ? "\"\", " : "", chunk.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
    return 2;
  }
  const std::vector<Preset> presets = AllPresets();
  if (presets.size() != 22) {
    std::fprintf(stderr, "presetgen: expected 22 presets, built %zu\n", presets.size());
    return 1;
  }
  FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f,
               "// Generated by tools/presetgen/presetgen.cpp from the presets' node lists and\n"
               "// parameters. Do not edit by hand: change the generator and run it again\n"
               "// (presetgen plugin/FactoryPresets.cpp).\n"
               "\n"
               "#include \"plugin/FactoryPresets.h\"\n"
               "\n"
               "// The state a freshly built plug-in captures as \"Default\".\n"
               "const TFactoryPresetBlob kDefaultPresetBlob =\n");
  WriteEntry(f, presets[0], "    ");
  std::fprintf(f, ";\n\nconst TFactoryPresetBlob kFactoryPresetBlobs[kFactoryPresetCount] = {\n");
  for (size_t i = 1; i < presets.size(); ++i) {
    WriteEntry(f, presets[i], "    ");
    std::fprintf(f, ",\n");
  }
  std::fprintf(f, "};\n");
  const bool ok = std::fflush(f) == 0 && !std::ferror(f);
  return (std::fclose(f) == 0 && ok) ? 0 : 1;
}
