// Self-checks of a VST3 module, run the way a host meets it: exports,
// factory, instance life cycle, latency, state exchange, presets and audio.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <thread>

#include "tools/testhost/Audio.h"
#include "tools/testhost/Checks.h"
#include "tools/testhost/MessagePump.h"
#include "tools/testhost/ResetCheck.h"
#include "tools/testhost/TailCheck.h"
#include "tools/testhost/Vst3Checks.h"
#include "tools/testhost/Vst3Host.h"

namespace testhost {

namespace {

// Every started instance runs at this rate, with blocks of at most this many frames.
constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

// The identifier of the plug-in class, in the byte order hosts see.
constexpr unsigned char kClassId[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                        'R',  'k',  'm',  'q',  'K',  'P',  'Z',  'W'};

// Little-endian writer for expected byte sequences.
struct Bytes {
  // Holds the bytes in the order the Put calls were chained.
  std::vector<uint8_t> v;
  template <typename T>
  Bytes& Put(T x) {
    // Copies the value's own representation, which is little-endian on Windows targets:
    // Put<int32_t>(2) appends 02 00 00 00.
    uint8_t b[sizeof(T)];
    std::memcpy(b, &x, sizeof(T));
    v.insert(v.end(), b, b + sizeof(T));
    return *this;
  }
};

// Reads the plug-in state chunk's node count and parameter block.
struct ChunkView {
  // -1 means the count was never read. A slot of -2 likewise marks a chunk that ended before the
  // slot word.
  int32_t nodeCount = -1;
  int32_t slot = -2;
  std::vector<std::pair<float, float>> nodes;
  // The nine doubles that follow the node list and any slot lists.
  double params[9] = {};
  size_t end = 0;  // bytes the chunk takes; 0 when it does not parse

  // Walks this layout: an int32 node count, that many float pairs, an int32 slot, then eight
  // length-prefixed lists of 8-byte entries (only when slot is 0 or more), then nine doubles. Any
  // short read stops parsing and leaves end at 0.
  explicit ChunkView(const std::vector<uint8_t>& b) {
    size_t pos = 0;
    auto get = [&](void* dst, size_t n) {
      if (pos + n > b.size()) return false;
      std::memcpy(dst, b.data() + pos, n);
      pos += n;
      return true;
    };
    // Counts above 100000 are treated as garbage, so no memory is reserved for them.
    if (!get(&nodeCount, 4) || nodeCount < 0 || nodeCount > 100000) return;
    for (int i = 0; i < nodeCount; ++i) {
      float fg[2];
      if (!get(fg, 8)) return;
      nodes.emplace_back(fg[0], fg[1]);
    }
    if (!get(&slot, 4)) return;
    if (slot >= 0) {
      for (int s = 0; s < 8; ++s) {
        int32_t n = 0;
        // A list count whose entries could not fit in the whole buffer is rejected before the
        // skip. A skip that runs past the end makes the next read fail.
        if (!get(&n, 4) || n < 0 || static_cast<size_t>(n) * 8 > b.size()) return;
        pos += static_cast<size_t>(n) * 8;
      }
    }
    for (double& p : params) {
      if (!get(&p, 8)) return;
    }
    end = pos;
  }
};

std::vector<uint8_t> DefaultStateStream() {
  Bytes b;
  // Two nodes, slot -1 so no slot lists, nine parameters and a bypass word: 4 + 16 + 4 + 72 + 4 =
  // 100 bytes, the size the state check expects.
  b.Put<int32_t>(2).Put(10.0f).Put(0.0f).Put(20000.0f).Put(0.0f).Put<int32_t>(-1);
  for (double p : {15.0, -15.0, 4.0, 4.0, 1.0, 0.0, 1.0, 100.0, 0.0}) b.Put(p);
  // The trailing int32 is the bypass word; 0 means not bypassed.
  b.Put<int32_t>(0);
  return b.v;
}

// Committed private memory of the process, summed over its address space.
size_t PrivateBytes() {
  // Walks the address space from 0, region by region, until VirtualQuery stops answering, adding
  // only committed private regions. A zero region size ends the walk, so the pointer cannot stall.
  size_t total = 0;
  MEMORY_BASIC_INFORMATION mbi{};
  for (const char* p = nullptr; VirtualQuery(p, &mbi, sizeof mbi) == sizeof mbi;
       p = static_cast<const char*>(mbi.BaseAddress) + mbi.RegionSize) {
    if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE) total += mbi.RegionSize;
    if (mbi.RegionSize == 0) break;
  }
  return total;
}

// Everything a check needs: the module, its factory and a host context.
struct Session {
  Vst3Module module;
  v3::IPluginFactory* factory = nullptr;
  HostApplication host{"Tarvo Test Host"};

  // The factory is released before ExitDll runs, because the factory's code lives in the module.
  ~Session() {
    if (factory) factory->release();
    if (module.exitDll) module.exitDll();
  }

  bool Open(const std::wstring& path, Checks& c) {
    std::string error;
    if (!c.Check(module.Load(path, error), "load the module " + error)) return false;
    // InitDll, when exported, runs before the factory is requested.
    if (module.initDll) module.initDll();
    factory = module.getPluginFactory();
    return c.Check(factory != nullptr, "GetPluginFactory gives a factory");
  }

  // A created and initialised instance; null (with a failed check) otherwise.
  std::unique_ptr<Vst3Instance> NewInstance(Checks& c, v3::FUnknown* context = nullptr) {
    // Create uses the fixed class id, and Initialize gets the caller's context or the session's
    // host. Either failure records one failed check with the error text.
    auto inst = std::make_unique<Vst3Instance>();
    std::string error;
    if (!inst->Create(factory, reinterpret_cast<const char*>(kClassId), error) ||
        !inst->Initialize(context ? context : &host, error)) {
      c.Check(false, "create and initialise an instance: " + error);
      return nullptr;
    }
    return inst;
  }
};

// Sets up processing at kRate and kBlock for the given sample size and records the outcome as a
// check; callers stop when it fails.
bool Started(Vst3Instance& inst, Checks& c, int symbolic = v3::kSample32) {
  std::string error;
  return c.Check(inst.Start(kRate, kBlock, symbolic, error), "set up and activate processing " + error);
}

// One silent block carrying the queued parameter changes.
void SilentBlock(Vst3Instance& inst) {
  // One zero buffer feeds both input channels and the output is discarded, so the block only
  // delivers queued changes and advances the instance.
  std::vector<float> in(kBlock, 0.0f), outL(kBlock), outR(kBlock);
  const float* ins[2] = {in.data(), in.data()};
  float* outs[2] = {outL.data(), outR.data()};
  inst.Process32(ins, outs, kBlock);
}

// The normalized value for a preset index: with 22 steps, index 21 gives 21/22, about 0.9545, and
// index 0 gives 0.
double PresetValue(const ParamDesc* p, int index) { return static_cast<double>(index) / p->stepCount; }

// ---------------------------------------------------------------------------

void CheckModule(const std::wstring& path, Checks& c) {
  c.Section("module exports");
  Vst3Module m;
  std::string error;
  // Uses a separate module object, so InitDll and ExitDll are each called once directly and their
  // results checked.
  if (!c.Check(m.Load(path, error), "LoadLibraryW " + error)) return;
  c.Check(m.initDll != nullptr, "exports InitDll");
  c.Check(m.exitDll != nullptr, "exports ExitDll");
  c.Check(m.getPluginFactory != nullptr, "exports GetPluginFactory");
  if (m.initDll) c.Check(m.initDll(), "InitDll returns true");
  if (m.exitDll) c.Check(m.exitDll(), "ExitDll returns true");

  c.Section("version resource");
  DWORD ignored = 0;
  const std::wstring file = Vst3ModuleFile(path);
  // A size of 0 means there is no version resource; the vector is then empty, and the check fails
  // without calling GetFileVersionInfoW.
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  std::vector<uint8_t> info(size);
  if (!c.Check(size > 0 && GetFileVersionInfoW(file.c_str(), 0, size, info.data()), "the module has version information"))
    return;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  if (c.Check(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) && fixed, "fixed file info")) {
    // Each 32-bit word holds two version parts: 0x00010004 with 0x0000000A reads as 1.4.0.10.
    c.Check(fixed->dwFileVersionMS == 0x00010004 && fixed->dwFileVersionLS == 0x0000000A, "file version 1.4.0.10");
    c.Check(fixed->dwProductVersionMS == 0x00010004 && fixed->dwProductVersionLS == 0x0000000A, "product version 1.4.0.10");
  }
  const std::pair<const wchar_t*, const wchar_t*> strings[] = {
      {L"CompanyName", L"Orvane"},         {L"ProductName", L"Lumo Zaverarev"}, {L"FileDescription", L"Lumo Zaverarev"},
      {L"InternalName", L"Lumo Zaverarev"}, {L"FileVersion", L"1.4.0.10"},       {L"ProductVersion", L"1.4.0.10"},
  };
  for (const auto& [key, want] : strings) {
    // Each string is looked up in the 040904b0 string table; a missing key or a different value
    // fails only that check.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + key;
    wchar_t* value = nullptr;
    const bool ok = VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &len) && value &&
                    std::wstring(value) == want;
    // The key is narrowed character by character for the message, which suits its ASCII text.
    c.Check(ok, std::string("version string ") + std::string(key, key + wcslen(key)));
  }
}

void CheckFactory(const std::wstring& path, Checks& c) {
  c.Section("factory and class record");
  Session s;
  if (!s.Open(path, c)) return;
  v3::IPluginFactory* f = s.factory;

  v3::PFactoryInfo fi{};
  c.Check(f->getFactoryInfo(&fi) == v3::kResultOk, "getFactoryInfo");
  c.Check(FieldString(fi.vendor, sizeof fi.vendor) == "Orvane", "vendor \"Orvane\"");
  c.Check(FieldString(fi.url, sizeof fi.url).size() > 0, "URL " + FieldString(fi.url, sizeof fi.url));
  c.Check(FieldString(fi.email, sizeof fi.email).size() > 0, "e-mail " + FieldString(fi.email, sizeof fi.email));
  c.Check(fi.flags == 16, "flags 16 (class information in UTF-16 too)");
  c.Check(f->countClasses() == 1, "one class");

  v3::PClassInfo ci{};
  c.Check(f->getClassInfo(0, &ci) == v3::kResultOk, "getClassInfo(0)");
  c.Check(std::memcmp(ci.cid, kClassId, 16) == 0, "class id " + UidHex(ci.cid));
  c.Check(ci.cardinality == 0x7FFFFFFF, "cardinality: many instances");
  c.Check(FieldString(ci.category, sizeof ci.category) == "Audio Module Class", "category \"Audio Module Class\"");
  c.Check(FieldString(ci.name, sizeof ci.name) == "Lumo Zaverarev", "name \"Lumo Zaverarev\"");
  // Index 1 must be refused, matching the count of one class.
  c.Check(f->getClassInfo(1, &ci) != v3::kResultOk, "no class at index 1");

  void* obj = nullptr;
  v3::IPluginFactory2* f2 = nullptr;
  // queryInterface adds a reference, which the release further down gives back.
  if (c.Check(f->queryInterface(v3::IPluginFactory2::iid.data(), &obj) == v3::kResultOk && obj, "IPluginFactory2"))
    f2 = static_cast<v3::IPluginFactory2*>(obj);
  if (f2) {
    v3::PClassInfo2 c2{};
    c.Check(f2->getClassInfo2(0, &c2) == v3::kResultOk, "getClassInfo2(0)");
    c.Check(std::memcmp(c2.cid, kClassId, 16) == 0, "class id (record 2)");
    c.Check(c2.classFlags == 2, "class flags 2 (simple mode)");
    c.Check(FieldString(c2.subCategories, sizeof c2.subCategories) == "Fx", "sub-category \"Fx\"");
    c.Check(FieldString(c2.vendor, sizeof c2.vendor).empty(), "class vendor empty");
    c.Check(FieldString(c2.version, sizeof c2.version) == "1.0.0", "version \"1.0.0\"");
    c.Check(FieldString(c2.sdkVersion, sizeof c2.sdkVersion) == "VST 3.6.13", "SDK version \"VST 3.6.13\"");
    // The unused rest of every text field is zero.
    c.Check(std::all_of(c2.name + 14, c2.name + 64, [](char ch) { return ch == 0; }), "name field zero-filled");
    f2->release();
  }

  v3::IPluginFactory3* f3 = nullptr;
  if (c.Check(f->queryInterface(v3::IPluginFactory3::iid.data(), &obj) == v3::kResultOk && obj, "IPluginFactory3"))
    f3 = static_cast<v3::IPluginFactory3*>(obj);
  if (f3) {
    v3::PClassInfoW w{};
    c.Check(f3->getClassInfoUnicode(0, &w) == v3::kResultOk, "getClassInfoUnicode(0)");
    c.Check(std::memcmp(w.cid, kClassId, 16) == 0, "class id (UTF-16 record)");
    c.Check(std::u16string(w.name) == u"Lumo Zaverarev", "UTF-16 name");
    c.Check(std::u16string(w.version) == u"1.0.0", "UTF-16 version");
    c.Check(std::u16string(w.sdkVersion) == u"VST 3.6.13", "UTF-16 SDK version");
    c.Check(w.vendor[0] == 0, "UTF-16 vendor empty");
    c.Check(FieldString(w.category, sizeof w.category) == "Audio Module Class", "category in the UTF-16 record");
    c.Check(FieldString(w.subCategories, sizeof w.subCategories) == "Fx", "sub-category in the UTF-16 record");
    c.Check(w.classFlags == 2 && w.cardinality == 0x7FFFFFFF, "flags and cardinality in the UTF-16 record");
    f3->release();
  }

  c.Section("one factory per module while held");
  // s.factory already holds one reference, and this call adds a second. addRef returns the new
  // count, so three shows that both calls were counted.
  v3::IPluginFactory* again = s.module.getPluginFactory();
  c.Check(again == f, "a second GetPluginFactory gives the same factory");
  // Held twice now: one more reference makes three.
  c.Check(f->addRef() == 3, "the second call added a reference");
  // These three releases undo the addRef, the second GetPluginFactory and the session's own
  // reference, bringing the count to zero.
  f->release();
  again->release();
  s.factory->release();  // the last reference
  // A new call must build a fresh factory holding one reference, so addRef returns 2. The release
  // right after brings it back to the one reference that Session's destructor gives up.
  s.factory = s.module.getPluginFactory();
  c.Check(s.factory != nullptr && s.factory->addRef() == 2, "after the last release a new factory is built");
  if (s.factory) {
    s.factory->release();
    c.Check(s.factory->countClasses() == 1, "the new factory has the one class");
    v3::PClassInfo again2{};
    s.factory->getClassInfo(0, &again2);
    c.Check(std::memcmp(again2.cid, kClassId, 16) == 0, "with the same class id");
  }

  c.Section("create requests");
  f = s.factory;
  // A non-null marker, so the check proves that a refused request clears the output pointer.
  void* inst = reinterpret_cast<void*>(1);
  // The remaining 13 bytes are zero-initialised.
  char unknownClass[16] = {1, 2, 3};
  c.Check(f->createInstance(unknownClass, v3::IComponent::iid.data(), &inst) == v3::kNoInterface && !inst,
          "unknown class: no-interface result, no object");
  inst = reinterpret_cast<void*>(1);
  const v3::Uid unknownIid = v3::Uid::FromWords(0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978);
  c.Check(f->createInstance(reinterpret_cast<const char*>(kClassId), unknownIid.data(), &inst) == v3::kNoInterface &&
              !inst,
          "unknown interface: no-interface result, no object");
  // Each refused request built and dropped a whole plug-in object; none may stay.
  f->createInstance(reinterpret_cast<const char*>(kClassId), unknownIid.data(), &inst);  // warm-up
  const size_t before = PrivateBytes();
  for (int i = 0; i < 40; ++i) {
    f->createInstance(reinterpret_cast<const char*>(kClassId), unknownIid.data(), &inst);
  }
  const size_t after = PrivateBytes();
  // Growth in whole kilobytes, signed so a shrinking heap gives a negative value. Under 1024 KB
  // over 40 requests counts as no instance kept alive.
  const long long grownKb = (static_cast<long long>(after) - static_cast<long long>(before)) / 1024;
  c.Check(before > 0 && grownKb < 1024,
          "40 refused requests leave no instance alive (private memory grew " + std::to_string(grownKb) + " KB)");
  // Each of these interfaces must yield an object, which is released at once.
  for (const v3::Uid* iid : {&v3::IComponent::iid, &v3::IAudioProcessor::iid, &v3::IEditController::iid,
                             &v3::FUnknown::iid, &v3::IPluginBase::iid}) {
    void* o = nullptr;
    const bool ok = f->createInstance(reinterpret_cast<const char*>(kClassId), iid->data(), &o) == v3::kResultOk && o;
    c.Check(ok, "create with interface " + UidHex(iid->data()));
    if (o) static_cast<v3::FUnknown*>(o)->release();
  }

  c.Section("two instances created at once from two threads");
  std::atomic<int> ready{0};
  std::unique_ptr<Vst3Instance> made[2];
  std::string errors[2];
  // Each thread announces itself and spins until both have, so the two createInstance calls
  // overlap as closely as possible.
  auto worker = [&](int k) {
    ready.fetch_add(1);
    while (ready.load() < 2) {
    }
    made[k] = std::make_unique<Vst3Instance>();
    // A failed create leaves made[k] null and its error text in errors[k].
    if (!made[k]->Create(f, reinterpret_cast<const char*>(kClassId), errors[k])) made[k].reset();
  };
  std::thread t0(worker, 0), t1(worker, 1);
  t0.join();
  t1.join();
  c.Check(made[0] && made[1], "both created " + errors[0] + errors[1]);
  if (made[0] && made[1]) {
    std::vector<uint8_t> states[2];
    for (int k = 0; k < 2; ++k) {
      std::string error;
      made[k]->Initialize(&s.host, error);
      // Initialize's result is not checked here; the state comparison below catches an instance
      // that did not come up whole.
      states[k] = made[k]->GetState();
    }
    c.Check(states[0] == DefaultStateStream() && states[1] == DefaultStateStream(),
            "both are whole: each gives the default state");
    // Both process and filter alike.
    std::string error;
    // Because of short-circuiting, the second instance starts only if the first did, and error
    // holds the message of the last call made.
    const bool started = made[0]->Start(kRate, kBlock, v3::kSample32, error) && made[1]->Start(kRate, kBlock, v3::kSample32, error);
    c.Check(started, "both start " + error);
    if (started) {
      double peak[2] = {0, 0};
      bool same = true;
      std::vector<float> in(kBlock), o[2][2];
      for (auto& pair : o)
        for (auto& ch : pair) ch.resize(kBlock);
      for (int blk = 0; blk < 40; ++blk) {
        // The same sine feeds both instances and both channels. It stays continuous across blocks
        // because the phase uses the absolute sample index.
        for (int i = 0; i < kBlock; ++i) in[static_cast<size_t>(i)] = 0.5f * std::sin(0.05f * static_cast<float>(blk * kBlock + i));
        const float* ins[2] = {in.data(), in.data()};
        for (int k = 0; k < 2; ++k) {
          float* outs[2] = {o[k][0].data(), o[k][1].data()};
          made[k]->Process32(ins, outs, kBlock);
          for (float v : o[k][0]) peak[k] = std::max(peak[k], static_cast<double>(std::fabs(v)));
        }
        // Only the left channels are compared, block by block. The peak test rules out two
        // instances that agree only because both are silent.
        same = same && o[0][0] == o[1][0];
      }
      c.Check(same && peak[0] > 0.1, "both give the same output");
    }
  }
}

void CheckLatency(const std::wstring& path, Checks& c) {
  c.Section("latency");
  Session s;
  if (!s.Open(path, c)) return;
  auto inst = s.NewInstance(c);
  if (!inst || !Started(*inst, c)) return;
  c.Check(inst->processor->getLatencySamples() == 8192, "latency 8192 after set-up, got " +
                                                           std::to_string(inst->processor->getLatencySamples()));
  // Lets pending messages run before the restart list is cleared, so only restarts caused by the
  // change below are counted.
  PumpMessages(60);
  inst->handler.restarts.clear();

  const v3::ParamID fftSize = inst->ParamId("FFT Size");
  c.Check(fftSize != 0xFFFFFFFFu, "\"FFT Size\" parameter");
  // As a host does: the controller hears of the change, the processor gets
  // it with the next block, on the audio thread.
  inst->controller->setParamNormalized(fftSize, 0.0);
  inst->QueueParam(fftSize, 0.0);
  DWORD audioThread = 0;
  // The block runs on its own thread, and that thread's id is kept so the restart request can be
  // shown not to come from it.
  std::thread audio([&] {
    audioThread = GetCurrentThreadId();
    SilentBlock(*inst);
  });
  audio.join();
  c.Check(inst->processor->getLatencySamples() == 512,
          "latency 512 after \"FFT Size\" 512, got " + std::to_string(inst->processor->getLatencySamples()));

  const DWORD uiThread = GetCurrentThreadId();
  // Pumps messages in 20 ms steps for up to 2000 ms, stopping as soon as a restart is recorded.
  for (int waited = 0; waited < 2000 && inst->handler.restarts.empty(); waited += 20) PumpMessages(20);
  const auto& r = inst->handler.restarts;
  c.Check(!r.empty() && (r.front().flags & v3::kLatencyChanged), "the host is asked to restart: latency changed");
  // Checks both that the first restart came on this thread and that it did not come on the audio
  // thread.
  c.Check(!r.empty() && r.front().threadId == uiThread && r.front().threadId != audioThread,
          "the restart request comes on the UI thread");
  // What a host does on that request: deactivate, read the latency, reactivate.
  inst->Stop();
  c.Check(inst->processor->getLatencySamples() == 512, "latency still 512 when the host asks again");
  std::string error;
  inst->Start(kRate, kBlock, v3::kSample32, error);
  c.Check(inst->processor->getLatencySamples() == 512, "and after a new set-up");
}

void CheckState(const std::wstring& path, Checks& c) {
  c.Section("state");
  Session s;
  if (!s.Open(path, c)) return;
  {
    // Never initialised, so this state comes straight from construction.
    Vst3Instance fresh;
    std::string error;
    if (!c.Check(fresh.Create(s.factory, reinterpret_cast<const char*>(kClassId), error), "create " + error)) return;
    // Starts as an error code, so the check fails unless GetState stores a success result.
    v3::tresult r = v3::kInternalError;
    const std::vector<uint8_t> initial = fresh.GetState(&r);
    c.Check(r == v3::kResultOk && initial.size() == 100,
            "get state right after construction: 100 bytes, got " + std::to_string(initial.size()));
    c.Check(initial == DefaultStateStream(), "the \"Default\" chunk and bypass word 0");
  }
  auto inst = s.NewInstance(c);
  if (!inst) return;
  c.Check(inst->GetState() == DefaultStateStream(), "the same after initialize");

  const ParamDesc* preset = inst->Param("Preset");
  const ParamDesc* bypass = inst->Param("Bypass");
  c.Check(preset && (preset->flags & v3::ParameterInfo::kIsProgramChange) && preset->stepCount == 22,
          "\"Preset\": program change, 22 steps");
  c.Check(bypass && (bypass->flags & v3::ParameterInfo::kIsBypass) && bypass->stepCount == 1, "\"Bypass\" parameter");
  // Everything after this needs both parameters and a started instance.
  if (!preset || !bypass || !Started(*inst, c)) return;

  c.Section("presets through \"Preset\"");
  v3::String128 text{};
  // Asks the controller for the label of preset 21 without changing anything.
  inst->controller->getParamStringByValue(preset->id, PresetValue(preset, 21), text);
  c.Check(kit::vst3::FieldToUtf8(text, 128) == "Walkie-Talkie", "\"Preset\" at 21/22 reads \"Walkie-Talkie\"");
  inst->controller->setParamNormalized(preset->id, PresetValue(preset, 21));
  const std::vector<uint8_t> p21 = inst->GetState();
  const ChunkView v21(p21);
  // 132 bytes is 4 + 6×8 + 4 + 9×8 + 4, so with six nodes no slot lists follow.
  c.Check(v21.nodeCount == 6 && v21.params[0] == 0.0 && v21.params[1] == -150.0 && p21.size() == 132,
          "\"Preset\" at 21/22 restores preset 21");
  c.Check(v21.params[2] == 4.0, "with \"FFT Size\" clamped to its last item");
  // 1.0 would be index 22, one past the last preset, and must leave the state as it was.
  inst->controller->setParamNormalized(preset->id, 1.0);
  c.Check(inst->GetState() == p21, "\"Preset\" at 1.0 changes nothing");
  // Every preset is reachable at index / step count.
  int reached = 0;
  for (int k = 0; k < 22; ++k) {
    inst->controller->setParamNormalized(preset->id, PresetValue(preset, k));
    // A preset counts as reached when the controller reports back k/22 within 1e-9.
    if (std::fabs(inst->controller->getParamNormalized(preset->id) - PresetValue(preset, k)) < 1e-9) ++reached;
  }
  c.Check(reached == 22, "each of the 22 presets is reached at index / 22 (" + std::to_string(reached) + ")");

  c.Section("state round trip");
  for (int k = 0; k < 22; ++k) {
    // Finds "Telephone" by its label rather than a fixed index, and selects it.
    inst->controller->getParamStringByValue(preset->id, PresetValue(preset, k), text);
    if (kit::vst3::FieldToUtf8(text, 128) == "Telephone") inst->controller->setParamNormalized(preset->id, PresetValue(preset, k));
  }
  inst->QueueParam(bypass->id, 1.0);
  // The block delivers the bypass change to the processor before the state is read.
  SilentBlock(*inst);
  const std::vector<uint8_t> saved = inst->GetState();
  // In the 132-byte state the bypass word starts at offset 128, so a value of 1 shows as 1 then 0
  // in its first two bytes.
  c.Check(saved.size() == 132 && saved[128] == 1 && saved[129] == 0, "the bypass word is 1 while bypassed");
  auto other = s.NewInstance(c);
  if (!other) return;
  MemoryStream in(saved);
  c.Check(other->SetState(in) == v3::kResultOk, "set state: ok");
  c.Check(other->GetState() == saved, "set state, get state: the same bytes");
  // The restored bypass word must also reach the controller's parameter.
  c.Check(other->controller->getParamNormalized(bypass->id) == 1.0, "\"Bypass\" follows the bypass word");
  // The controller's own state calls change nothing and succeed.
  MemoryStream empty;
  c.Check(other->controller->setComponentState(&in) == v3::kResultOk && other->controller->setState(&empty) == v3::kResultOk &&
              other->controller->getState(&empty) == v3::kResultOk && empty.bytes.empty() && other->GetState() == saved,
          "controller state calls: ok, no effect");

  c.Section("streams without the bypass word");
  // A chunk with slot A current whose nodes differ from slot A's list: the
  // state-restored hook stores the nodes into slot A, which shows in the state.
  Bytes chunk;
  // Three nodes, slot 0, eight lists of two nodes each, nine parameters and no bypass word: 4 + 24
  // + 4 + 160 + 72 = 264 bytes.
  chunk.Put<int32_t>(3).Put(10.0f).Put(0.0f).Put(1000.0f).Put(-6.0f).Put(20000.0f).Put(0.0f).Put<int32_t>(0);
  for (int slot = 0; slot < 8; ++slot) chunk.Put<int32_t>(2).Put(10.0f).Put(0.0f).Put(20000.0f).Put(0.0f);
  for (double p : {15.0, -15.0, 4.0, 4.0, 1.0, 0.0, 1.0, 100.0, 0.0}) chunk.Put(p);
  // Reads the first slot list's count at offset 4 + 3×8 + 4 = 32, which is valid only for a state
  // with three current nodes.
  auto slotA = [](const std::vector<uint8_t>& st) {
    int32_t n = 0;
    std::memcpy(&n, st.data() + 4 + 3 * 8 + 4, 4);
    return n;
  };
  {
    // Bypass is set first, so the check below can show that the missing word resets it to 0.
    other->controller->setParamNormalized(bypass->id, 1.0);
    MemoryStream ends(chunk.v);  // ends before the word; reads there deliver nothing, no error
    c.Check(other->SetState(ends) == v3::kResultOk, "stream ends before the word: ok");
    c.Check(other->controller->getParamNormalized(bypass->id) == 0.0, "bypass becomes 0");
    const std::vector<uint8_t> st = other->GetState();
    // Slot A now holds the three current nodes: one node (8 bytes) more.
    c.Check(st.size() == chunk.v.size() + 8 + 4 && slotA(st) == 3, "the chunk is applied and the state-restored hook ran");
  }
  {
    auto third = s.NewInstance(c);
    if (!third) return;
    third->controller->setParamNormalized(bypass->id, 1.0);
    // Reports an error only where nothing at all is left to read.
    struct AtEnd : MemoryStream {
      using MemoryStream::MemoryStream;
      v3::tresult KIT_VST3_CALL read(void* b, v3::int32 n, v3::int32* got) override {
        const v3::tresult r0 = MemoryStream::read(b, n, got);
        // Passes every read through except one that gets zero bytes of a non-zero request; that
        // read returns kResultFalse.
        return (got && *got == 0 && n > 0) ? v3::kResultFalse : r0;
      }
    } atEnd(chunk.v);
    // Taken before the failing restore, so the rollback can be compared byte for byte.
    const std::vector<uint8_t> before = third->GetState();
    c.Check(third->SetState(atEnd) == v3::kResultFalse, "the read of the missing word reports an error: false");
    c.Check(third->GetState() == before, "a restore that fails is rolled back: the state is as before");
    c.Check(third->controller->getParamNormalized(bypass->id) == 1.0, "and \"Bypass\" is left alone");
  }

  c.Section("host identification: short reads that report an error");
  std::vector<uint8_t> full = chunk.v;
  // Appends a zero bypass word, so nothing is missing and only failShortReads can make reads fail.
  full.insert(full.end(), {0, 0, 0, 0});
  for (const char* hostName : {"WaveLab 11", "Tarvo Test Host"}) {
    HostApplication app(hostName);
    auto inst2 = s.NewInstance(c, &app);
    if (!inst2) return;
    MemoryStream wl(full);
    wl.failShortReads = true;
    const v3::tresult res = inst2->SetState(wl);
    // The host name's prefix decides which outcome is expected: for one host the bytes of such
    // reads count, for the other they are dropped.
    const bool wavelab = std::strncmp(hostName, "WaveLab", 7) == 0;
    const std::vector<uint8_t> st = inst2->GetState();
    if (wavelab) {
      c.Check(res == v3::kResultOk && slotA(st) == 3, "WaveLab: the bytes of such reads count, the state restores");
    } else {
      c.Check(res == v3::kResultFalse, "other hosts: the bytes of such reads are dropped, false");
    }
    inst2->Release();
  }
}

void CheckFuzz(const std::wstring& path, Checks& c) {
  c.Section("garbage and truncated state streams (seed 20240601)");
  Session s;
  if (!s.Open(path, c)) return;
  auto inst = s.NewInstance(c);
  if (!inst || !Started(*inst, c)) return;
  const ParamDesc* preset = inst->Param("Preset");
  if (!preset) return;

  std::vector<std::vector<uint8_t>> valid;
  // One valid state per preset, kept as material for the streams below.
  for (int k = 0; k < 22; ++k) {
    inst->controller->setParamNormalized(preset->id, PresetValue(preset, k));
    valid.push_back(inst->GetState());
  }
  // A fixed seed makes every run feed the same streams.
  std::mt19937 rng(20240601u);
  int calls = 0;
  // Each stream is restored, then a block is processed and the state read back, so a damaged
  // restore would show up in processing or serialising; the results themselves are ignored.
  auto feed = [&](std::vector<uint8_t> bytes, bool failing) {
    MemoryStream m(std::move(bytes));
    m.failShortReads = failing;
    inst->SetState(m);
    ++calls;
    SilentBlock(*inst);
    inst->GetState();
  };
  // Every truncation of a comb preset (slot lists) and of "Telephone".
  for (const std::vector<uint8_t>* v : {&valid[1], &valid[19]}) {
    // Every prefix length from 0 to the full size, stepping by 7 for states over 400 bytes to keep
    // the count down.
    for (size_t n = 0; n <= v->size(); n += (v->size() > 400 ? 7 : 1)) feed({v->begin(), v->begin() + static_cast<long>(n)}, false);
  }
  // Random bytes, random lengths.
  for (int i = 0; i < 300; ++i) {
    // Lengths from 0 to 599, filled with random bytes; every third stream also fails its short
    // reads.
    std::vector<uint8_t> g(rng() % 600);
    for (auto& b : g) b = static_cast<uint8_t>(rng());
    feed(g, (i % 3) == 0);
  }
  // Valid states with a few bytes changed: counts and slots go wild.
  for (int i = 0; i < 400; ++i) {
    std::vector<uint8_t> g = valid[rng() % valid.size()];
    // One to four random positions get random bytes.
    for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k) g[rng() % g.size()] = static_cast<uint8_t>(rng());
    feed(g, false);
  }
  // Reaching this line is the check: the host survived every stream.
  c.Check(true, std::to_string(calls) + " garbage or truncated streams: the host is still alive");
  MemoryStream good(valid[19]);
  // The instance must still accept a good state and report it back unchanged.
  c.Check(inst->SetState(good) == v3::kResultOk && inst->GetState() == valid[19], "a valid state still restores afterwards");
}

void CheckAudio(const std::wstring& path, Checks& c) {
  c.Section("audio");
  std::string error;
  // At -20 dBFS the presets' limiter stays out of the way: what comes out is the curve alone.
  const ToneSequence tones{{100, 300, 1000, 2000, 3000, 6000, 10000}, 1.0, 0.1};
  const Stereo input = MakeTones(tones, kRate);

  Stereo out32, out64;
  int latency = 0;
  // Renders the same input twice, 32-bit then 64-bit, each time with a freshly opened plug-in set
  // to "Telephone". latency keeps the value from the last run.
  for (bool dbl : {false, true}) {
    auto plugin = OpenVst3Plugin(path, error);
    if (!c.Check(plugin != nullptr, "open the plug-in " + error)) return;
    const std::vector<std::string> names = plugin->PresetNames();
    const auto it = std::find(names.begin(), names.end(), "Telephone");
    if (!c.Check(it != names.end(), "preset \"Telephone\" listed")) return;
    plugin->SelectPreset(static_cast<int>(it - names.begin()));
    if (!c.Check(plugin->Start(kRate, kBlock, dbl, error), std::string(dbl ? "64" : "32") + "-bit processing " + error))
      return;
    latency = plugin->Latency();
    Render(*plugin, input, kBlock, latency, dbl ? out64 : out32);
  }

  // The window is 16384 samples centred in each tone: with one-second tones at 44100 Hz, each
  // window starts (44100 - 16384) / 2 = 13858 samples into its tone.
  const size_t perTone = static_cast<size_t>(tones.toneSeconds * kRate);
  const size_t measure = 16384;
  for (size_t t = 0; t < tones.frequencies.size(); ++t) {
    const double f = tones.frequencies[t];
    const size_t start = t * perTone + (perTone - measure) / 2;
    const double inDb = ToneLevelDb(input.left, start, measure, f, kRate);
    // The output window is shifted by the latency and given relative to the input level, so 0 dB
    // means the tone is unchanged.
    const double outDb = ToneLevelDb(out32.left, start + static_cast<size_t>(latency), measure, f, kRate) - inDb;
    // Tones from 500 to 3200 Hz must pass within 0.5 dB; the rest must be at least 60 dB down.
    const bool pass = f >= 500 && f <= 3200;
    char line[160];
    std::snprintf(line, sizeof line, "\"Telephone\": %5.0f Hz comes out at %7.1f dB (%s)", f, outDb,
                  pass ? "passes, within 0.5 dB" : "cut, 60 dB or more");
    c.Check(pass ? std::fabs(outDb) < 0.5 : outDb < -60.0, line);
  }

  double maxDiff = 0.0;
  for (size_t i = 0; i < out32.Frames(); ++i)
    maxDiff = std::max({maxDiff, std::fabs(out32.left[i] - out64.left[i]), std::fabs(out32.right[i] - out64.right[i])});
  char diffText[32];
  std::snprintf(diffText, sizeof diffText, "%.3g", maxDiff);
  c.Check(maxDiff < 1e-5, std::string("32-bit and 64-bit processing agree (largest difference ") + diffText + ")");

  // Bypass: the input, delayed by the latency, bit for bit.
  Session s;
  if (!s.Open(path, c)) return;
  auto inst = s.NewInstance(c);
  if (!inst || !Started(*inst, c)) return;
  const int lat = static_cast<int>(inst->processor->getLatencySamples());
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
  // Three latencies' worth of noise, so all but the first third of the output is delayed input.
  std::vector<float> inL(static_cast<size_t>(lat) * 3), inR(inL.size()), outL(inL.size()), outR(inL.size());
  for (size_t i = 0; i < inL.size(); ++i) {
    inL[i] = noise(rng);
    inR[i] = noise(rng);
  }
  // Bypass is queued before the first block, so every output sample should be the bypassed signal.
  inst->QueueParam(inst->ParamId("Bypass"), 1.0);
  // Blocks of up to kBlock frames; the last one may be shorter.
  for (size_t pos = 0; pos < inL.size(); pos += kBlock) {
    const int n = static_cast<int>(std::min<size_t>(kBlock, inL.size() - pos));
    const float* ins[2] = {inL.data() + pos, inR.data() + pos};
    float* outs[2] = {outL.data() + pos, outR.data() + pos};
    inst->Process32(ins, outs, n);
  }
  // A zero latency fails the check from the start, because the check expects a delay.
  bool delayed = lat > 0;
  for (size_t i = 0; i < outL.size(); ++i) {
    // The first lat samples must be exactly zero, and each later sample must equal the input from
    // lat samples earlier.
    const float wantL = i >= static_cast<size_t>(lat) ? inL[i - static_cast<size_t>(lat)] : 0.0f;
    const float wantR = i >= static_cast<size_t>(lat) ? inR[i - static_cast<size_t>(lat)] : 0.0f;
    delayed = delayed && outL[i] == wantL && outR[i] == wantR;
  }
  c.Check(delayed, "bypass passes the input delayed by the latency (" + std::to_string(lat) + " samples)");
}

// setActive(false) and setActive(true): the same input renders as in a new instance.
void CheckReset(const std::wstring& path, Checks& c) {
  // Gives the shared reset check a way to open a fresh plug-in each time it needs one.
  CheckResetRender([&](std::string& error) { return OpenVst3Plugin(path, error); }, c);
}

// Input flagged silent: once the tail (latency and one frame) has passed, the
// output is flagged silent, and no output sample differs from an instance's
// whose input is not flagged.
void CheckSilence(const std::wstring& path, Checks& c) {
  c.Section("silence flags");
  Session s;
  if (!s.Open(path, c)) return;
  // Two instances from the same module get the same input; only one of them gets silence flags.
  auto flagged = s.NewInstance(c);
  auto plain = s.NewInstance(c);
  if (!flagged || !plain || !Started(*flagged, c) || !Started(*plain, c)) return;
  const int latency = static_cast<int>(flagged->processor->getLatencySamples());
  // With a latency of 8192, for example, the tail is 16384 samples.
  const int tail = 2 * latency;  // the delay and one frame of the FFT size
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> noise(-0.8f, 0.8f);
  std::vector<float> in;
  // Noise alternates with silence. Each silent stretch is the tail plus 5000 or 9000 samples, so
  // flagging must begin inside it.
  for (const auto& [length, sound] : {std::pair{3000, true}, {tail + 5000, false}, {2000, true}, {tail + 9000, false},
                                      {3000, true}}) {
    for (int i = 0; i < length; ++i) in.push_back(sound ? noise(rng) : 0.0f);
  }
  std::vector<float> outF(in.size()), outFR(in.size()), outP(in.size()), outPR(in.size());
  long long run = 0;
  int expected = 0, flaggedBlocks = 0, wrong = 0;
  for (size_t pos = 0; pos < in.size(); pos += kBlock) {
    const int n = static_cast<int>(std::min<size_t>(kBlock, in.size() - pos));
    const bool silent = std::all_of(in.begin() + static_cast<std::ptrdiff_t>(pos),
                                    in.begin() + static_cast<std::ptrdiff_t>(pos) + n, [](float v) { return v == 0.0f; });
    const float* ins[2] = {in.data() + pos, in.data() + pos};
    float* outsF[2] = {outF.data() + pos, outFR.data() + pos};
    float* outsP[2] = {outP.data() + pos, outPR.data() + pos};
    // 3 sets the flag bits of both channels, and only when the whole block is silent.
    flagged->inputSilenceFlags = silent ? 3 : 0;
    flagged->Process32(ins, outsF, n);
    plain->Process32(ins, outsP, n);
    // Expected only when this block is silent and at least tail samples of silence came before it;
    // run counts those earlier samples.
    const bool want = silent && run >= tail;
    expected += want ? 1 : 0;
    flaggedBlocks += flagged->outputSilenceFlags == 3 ? 1 : 0;
    // A block is wrong when the flagged instance's output flag differs from the expectation, or
    // when the plain instance flags anything.
    wrong += (flagged->outputSilenceFlags != (want ? 3u : 0u) || plain->outputSilenceFlags != 0) ? 1 : 0;
    // Any block with sound restarts the count.
    run = silent ? run + n : 0;
  }
  char what[128];
  std::snprintf(what, sizeof what, "silent input flags the output silent once %d samples of silence went in (%d blocks)",
                tail, flaggedBlocks);
  // Requiring more than ten flagged blocks ensures the expectation was exercised at all.
  c.Check(wrong == 0 && flaggedBlocks == expected && expected > 10, what);
  // The flags may change only the silence flags, never the samples.
  c.Check(outF == outP && outFR == outPR, "and the output is the same bit for bit as without flags");
}

// The tail read after the latency-change restart holds where the output of
// noise then silence ends.
void CheckTail(const std::wstring& path, Checks& c) {
  // Gives the shared tail check a way to open a fresh plug-in each time it needs one.
  CheckTailRender([&](std::string& error) { return OpenVst3Plugin(path, error); }, c);
}

}  // namespace

int RunVst3Checks(const std::wstring& path, const std::vector<std::string>& groups) {
  Checks c;
  // Groups run in this table's order, whatever order they were named in.
  const std::vector<std::pair<std::string, std::function<void(const std::wstring&, Checks&)>>> all = {
      {"module", CheckModule}, {"factory", CheckFactory}, {"latency", CheckLatency},
      {"state", CheckState},   {"fuzz", CheckFuzz},       {"audio", CheckAudio},
      {"reset", CheckReset},   {"silence", CheckSilence}, {"tail", CheckTail},
  };
  for (const auto& [name, run] : all) {
    // No names, or "all", runs every group; an unknown name simply matches nothing.
    if (groups.empty() || std::find(groups.begin(), groups.end(), name) != groups.end() ||
        std::find(groups.begin(), groups.end(), "all") != groups.end())
      run(path, c);
  }
  std::printf("%d checks, %d failed\n", c.Count(), c.Failures());
  // Returns exit code 1 also when no check ran, so an empty or misspelled selection does not pass.
  return c.Failures() == 0 && c.Count() > 0 ? 0 : 1;
}

}  // namespace testhost
