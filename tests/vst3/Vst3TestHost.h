/*
 * Provides a fake VST3 host for tests, plus a plug-in for that host to drive. HostObject supplies
 * reference counting and interface lookup for the host-side objects. HostApp and Handler stand in
 * for the host application and the component handler, and Handler records every edit and restart
 * the wrapper sends back. Stream, Queue and Changes carry state and parameter changes into the
 * wrapper. ProcessStereo assembles a single process call. Wrapped owns one wrapped TestPlug and
 * needs Start before any Process call; its destructor deactivates, terminates and releases the
 * wrapper.
 */
#pragma once
// Host-side objects for driving the kit's VST3 code natively in tests, and a
// small generic plug-in on the kit core to drive.

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kit/core/IPlugAPIBase.h"
#include "kit/vst3/IPlugVST3.h"
#include "kit/vst3/Vst3Interfaces.h"

namespace vst3test {

namespace v3 = kit::vst3;

// queryInterface answers only FUnknown and Interface, and adds a reference before handing back the
// pointer. refs starts at 1 and release only decrements it and never deletes, so each object's
// lifetime stays with whatever holds it as a member or local.
template <typename Interface>
class HostObject : public Interface {
public:
  v3::tresult KIT_VST3_CALL queryInterface(const v3::TUID iid, void** obj) override {
    if (v3::FUnknown::iid.Equals(iid) || Interface::iid.Equals(iid)) {
      addRef();
      *obj = static_cast<Interface*>(this);
      return v3::kResultOk;
    }
    *obj = nullptr;
    return v3::kNoInterface;
  }
  v3::uint32 KIT_VST3_CALL addRef() override { return ++refs; }
  v3::uint32 KIT_VST3_CALL release() override { return --refs; }
  std::atomic<int> refs{1};
};

class HostApp : public HostObject<v3::IHostApplication> {
public:
  explicit HostApp(std::string n) : name(std::move(n)) {}
  // Copies name into the 128-unit field through CopyField.
  v3::tresult KIT_VST3_CALL getName(v3::String128 out) override {
    v3::CopyField(out, 128, name.c_str());
    return v3::kResultOk;
  }
  // Refuses every request: it nulls obj and returns kNoInterface.
  v3::tresult KIT_VST3_CALL createInstance(v3::TUID, v3::TUID, void** obj) override {
    *obj = nullptr;
    return v3::kNoInterface;
  }
  std::string name;
};

// Records each edit as text, so beginEdit(3) logs "begin 3" and performEdit(0, 0.5) logs "perform
// 0 0.500000", because std::to_string prints doubles with six decimals.
class Handler : public HostObject<v3::IComponentHandler> {
public:
  v3::tresult KIT_VST3_CALL beginEdit(v3::ParamID id) override {
    log.push_back("begin " + std::to_string(id));
    return v3::kResultOk;
  }
  v3::tresult KIT_VST3_CALL performEdit(v3::ParamID id, v3::ParamValue v) override {
    log.push_back("perform " + std::to_string(id) + " " + std::to_string(v));
    return v3::kResultOk;
  }
  v3::tresult KIT_VST3_CALL endEdit(v3::ParamID id) override {
    log.push_back("end " + std::to_string(id));
    return v3::kResultOk;
  }
  v3::tresult KIT_VST3_CALL restartComponent(v3::int32 flags) override {
    // Stores the calling thread together with the flags, so a test can check which thread the
    // restart came from.
    restarts.push_back({flags, std::this_thread::get_id()});
    return v3::kResultOk;
  }
  struct Restart {
    v3::int32 flags;
    std::thread::id thread;
  };
  std::vector<Restart> restarts;
  std::vector<std::string> log;
};

// A stream in memory; optional failure behaviours of real hosts.
class Stream : public HostObject<v3::IBStream> {
public:
  // kShortReads fails any read that returns fewer bytes than asked for. kEmptyReads fails only a
  // nonempty request that returns nothing. kSeeks fails every seek.
  enum class Failure { kNone, kShortReads, kEmptyReads, kSeeks };

  Stream() = default;
  explicit Stream(std::vector<uint8_t> b, Failure f = Failure::kNone) : bytes(std::move(b)), failure(f) {}

  v3::tresult KIT_VST3_CALL read(void* buffer, v3::int32 n, v3::int32* got) override {
    if (got) *got = 0;
    if (n < 0) return v3::kInvalidArgument;
    // avail is zero once position is at or past the end, which a seek can cause. Example: with 10
    // bytes, position 8 and n = 4, avail is 2, k is 2, *got is 2 and position becomes 10; under
    // kShortReads the call returns kResultFalse even though the bytes were copied.
    const int64_t avail = position < static_cast<int64_t>(bytes.size()) ? static_cast<int64_t>(bytes.size()) - position : 0;
    const int64_t k = std::min<int64_t>(avail, n);
    if (k > 0) std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(k));
    position += k;
    if (got) *got = static_cast<v3::int32>(k);
    if (failure == Failure::kShortReads && k < n) return v3::kResultFalse;
    if (failure == Failure::kEmptyReads && k == 0 && n > 0) return v3::kResultFalse;
    return v3::kResultOk;
  }
  v3::tresult KIT_VST3_CALL write(void* buffer, v3::int32 n, v3::int32* put) override {
    const auto* p = static_cast<const uint8_t*>(buffer);
    // Writes always append at the end whatever the position, then move position to the new end.
    bytes.insert(bytes.end(), p, p + n);
    position = static_cast<int64_t>(bytes.size());
    if (put) *put = n;
    return v3::kResultOk;
  }
  v3::tresult KIT_VST3_CALL seek(v3::int64 pos, v3::int32 mode, v3::int64* result) override {
    // The count includes seeks that fail, so a test can see whether the wrapper tried to seek at
    // all.
    ++seeks;
    if (failure == Failure::kSeeks) return v3::kResultFalse;
    // kIBSeekSet counts from 0 and kIBSeekCur from position; any other mode counts from the end of
    // the bytes.
    const int64_t base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : static_cast<int64_t>(bytes.size());
    // A negative target is rejected, but a target past the end is accepted, and later reads from
    // there return nothing.
    if (base + pos < 0) return v3::kInvalidArgument;
    position = base + pos;
    if (result) *result = position;
    return v3::kResultOk;
  }
  v3::tresult KIT_VST3_CALL tell(v3::int64* pos) override {
    *pos = position;
    return v3::kResultOk;
  }

  std::vector<uint8_t> bytes;
  int64_t position = 0;
  Failure failure = Failure::kNone;
  int seeks = 0;
};

class Queue : public HostObject<v3::IParamValueQueue> {
public:
  explicit Queue(v3::ParamID i) : id(i) {}
  v3::ParamID KIT_VST3_CALL getParameterId() override { return id; }
  v3::int32 KIT_VST3_CALL getPointCount() override { return static_cast<v3::int32>(points.size()); }
  v3::tresult KIT_VST3_CALL getPoint(v3::int32 i, v3::int32& offset, v3::ParamValue& value) override {
    if (i < 0 || i >= getPointCount()) return v3::kInvalidArgument;
    offset = points[static_cast<size_t>(i)].first;
    value = points[static_cast<size_t>(i)].second;
    return v3::kResultOk;
  }
  // Appends with no check on offset order and reports the new point's index.
  v3::tresult KIT_VST3_CALL addPoint(v3::int32 offset, v3::ParamValue value, v3::int32& index) override {
    points.emplace_back(offset, value);
    index = getPointCount() - 1;
    return v3::kResultOk;
  }
  v3::ParamID id;
  std::vector<std::pair<v3::int32, v3::ParamValue>> points;
};

class Changes : public HostObject<v3::IParameterChanges> {
public:
  v3::int32 KIT_VST3_CALL getParameterCount() override { return static_cast<v3::int32>(queues.size()); }
  // Returns null for an index out of range.
  v3::IParamValueQueue* KIT_VST3_CALL getParameterData(v3::int32 i) override {
    return i >= 0 && i < getParameterCount() ? queues[static_cast<size_t>(i)].get() : nullptr;
  }
  v3::IParamValueQueue* KIT_VST3_CALL addParameterData(const v3::ParamID& id, v3::int32& index) override {
    queues.push_back(std::make_unique<Queue>(id));
    index = getParameterCount() - 1;
    return queues.back().get();
  }
  // Adds the point to an existing queue for id if there is one, otherwise opens a new queue.
  // Example: Add(0, 0, 0.5) and Add(0, 64, 1.0) give one queue with two points, and a following
  // Add(1, 0, 1.0) opens a second queue.
  void Add(v3::ParamID id, int offset, double value) {
    v3::int32 i = 0;
    for (auto& q : queues)
      if (q->id == id) {
        q->addPoint(offset, value, i);
        return;
      }
    addParameterData(id, i)->addPoint(offset, value, i);
  }
  std::vector<std::unique_ptr<Queue>> queues;
};

// One block of 32-bit (T float) or 64-bit (T double) stereo samples through
// a processor, as a host calls it: one input and one output bus, the input
// flagged with inFlags; the output's silence flags go to *outFlags.
template <typename T>
v3::tresult ProcessStereo(v3::IAudioProcessor* fx, T** ins, T** outs, int frames, v3::IParameterChanges* changes,
                          v3::uint64 inFlags, v3::uint64* outFlags) {
  v3::AudioBusBuffers in{}, out{};
  in.numChannels = 2;
  out.numChannels = 2;
  in.silenceFlags = inFlags;
  out.silenceFlags = ~v3::uint64{0};  // what the plug-in must overwrite
  // A T of size 8 selects the 64-bit buffers and kSample64; any other T selects 32-bit.
  if constexpr (sizeof(T) == 8) {
    in.channelBuffers64 = ins;
    out.channelBuffers64 = outs;
  } else {
    in.channelBuffers32 = ins;
    out.channelBuffers32 = outs;
  }
  v3::ProcessData d{};
  d.symbolicSampleSize = sizeof(T) == 8 ? v3::kSample64 : v3::kSample32;
  d.numSamples = frames;
  d.numInputs = 1;
  d.numOutputs = 1;
  d.inputs = &in;
  d.outputs = &out;
  d.inputParameterChanges = changes;
  const v3::tresult result = fx->process(d);
  // The output flags are copied even when process fails.
  if (outFlags) *outFlags = out.silenceFlags;
  return result;
}

// ---------------------------------------------------------------------------
// A generic test plug-in: stereo gain with a latency it reports from a
// parameter, a one-int marker plus the parameter block as its state, and
// counters for the hooks the wrapper must (or must not) reach.

class TestPlug : public kit::IPlugAPIBase {
public:
  // kNumParams is last, so it equals the parameter count used by MakeConfig.
  enum { kGain = 0, kLatency, kNoAuto, kNumParams };
  static constexpr int kNumPresets = 4;
  // Indexed by the Latency enum's Int(), so the default index 2 means 200 samples.
  static constexpr int kLatencies[3] = {0, 64, 200};
  // Counts live instances, so a test can confirm that the wrapper destroyed its plug.
  static inline std::atomic<int> sLive{0};

  static kit::Config MakeConfig() {
    kit::Config c;
    c.nParams = kNumParams;
    c.nPresets = kNumPresets;
    c.channelIOStr = "2-2";
    c.pluginName = "Test Plug";
    c.mfrName = "Kit";
    c.vendorVersion = 0x00010000;
    c.plugDoesChunks = true;
    return c;
  }

  TestPlug() : kit::IPlugAPIBase(MakeConfig()) {
    ++sLive;
    GetParam(kGain)->InitDouble("Gain", 1.0, 0.0, 2.0, 0.01, "x");
    GetParam(kLatency)->InitEnum("Latency", 2, {"0", "64", "200"});
    GetParam(kNoAuto)->InitBool("Hidden", false, "", kit::IParam::kFlagCannotAutomate);
    // Gain is changed between the preset calls to 0.5, 2.0 and 0.0, and latency to 1 and then 0.
    // Both are put back to their defaults at the end.
    MakeDefaultPreset("Unity", 1);
    GetParam(kGain)->Set(0.5);
    MakeDefaultPreset("Half", 1);
    GetParam(kGain)->Set(2.0);
    GetParam(kLatency)->Set(1);
    MakeDefaultPreset("Double", 1);
    GetParam(kGain)->Set(0.0);
    GetParam(kLatency)->Set(0);
    MakeDefaultPreset("Mute", 1);
    GetParam(kGain)->SetToDefault();
    GetParam(kLatency)->SetToDefault();
  }
  ~TestPlug() override { --sLive; }

  // State layout: an int32 marker, followed by the parameter block.
  bool SerializePluginState(kit::IByteChunk& chunk) override {
    chunk.Put<int32_t>(marker);
    return SerializeParams(chunk);
  }
  // A negative position from Get counts as failure and returns -1 before marker is changed, so a
  // truncated stream leaves marker as it was.
  int UnserializePluginState(const kit::IByteChunk& chunk, int pos) override {
    int32_t m = 0;
    pos = chunk.Get(&m, pos);
    if (pos < 0) return -1;
    marker = m;
    return UnserializeParams(chunk, pos);
  }
  void OnStateRestored() override {
    kit::IPlugAPIBase::OnStateRestored();
    ++restored;
  }
  // Every change is counted, but only a latency change calls SetLatency, and only when the mapped
  // value differs from the current latency.
  void OnParamChange(int idx) override {
    ++paramChanges;
    if (idx == kLatency) {
      const int want = kLatencies[GetParam(kLatency)->Int()];
      if (want != GetLatency()) SetLatency(want);
    }
  }
  // Applies the same latency rule at reset, so a latency set while inactive takes effect here.
  void OnAudioReset() override {
    ++resets;
    const int want = kLatencies[GetParam(kLatency)->Int()];
    if (want != GetLatency()) SetLatency(want);
  }
  int GetTailSamples() const override { return tail; }
  void ProcessSilentBlock(double** out, int n) override {
    ++silentBlocks;
    kit::IPlugAPIBase::ProcessSilentBlock(out, n);
  }
  // Gain is read once and applied to the whole block. It is kept in gainAtBlockStart so tests can
  // see which value a block used.
  void ProcessAudioBlock(double** in, double** out, int n) override {
    ++blocks;
    gainAtBlockStart = GetParam(kGain)->Value();
    for (int c = 0; c < 2; ++c)
      for (int s = 0; s < n; ++s) out[c][s] = in[c][s] * gainAtBlockStart;
  }

  int32_t marker = 7;
  int restored = 0;
  int resets = 0;
  int blocks = 0;
  // -1 is the default value here.
  int tail = -1;  // the tail it reports
  int silentBlocks = 0;
  std::atomic<int> paramChanges{0};
  double gainAtBlockStart = -1.0;
};

// A wrapped TestPlug, initialised with a host.
struct Wrapped {
  // plug keeps a raw pointer taken before ownership moves into Create, and it stays usable while
  // fx is alive. initialize runs with app before the handler is attached.
  explicit Wrapped(const char* hostName = "Test Host") : app(hostName) {
    auto p = std::make_unique<TestPlug>();
    plug = p.get();
    fx = kit::IPlugVST3::Create(std::move(p));
    fx->initialize(&app);
    fx->setComponentHandler(&handler);
  }
  ~Wrapped() {
    if (fx) {
      fx->setActive(0);
      fx->terminate();
      fx->release();
    }
  }

  // Calls setup, activation and processing in that order. Defaults are 32-bit samples, 48 kHz and
  // 256-sample blocks.
  void Start(int symbolic = v3::kSample32, double rate = 48000.0, int block = 256) {
    v3::ProcessSetup setup{v3::kRealtime, symbolic, block, rate};
    fx->setupProcessing(setup);
    fx->setActive(1);
    fx->setProcessing(1);
  }

  // All four vectors need at least frames samples. The flags go in from inputSilenceFlags and come
  // back in outputSilenceFlags.
  template <typename T>
  v3::tresult Process(std::vector<T>& l, std::vector<T>& r, std::vector<T>& ol, std::vector<T>& orr, Changes* ch,
                      int frames) {
    T* ins[2] = {l.data(), r.data()};
    T* outs[2] = {ol.data(), orr.data()};
    return ProcessStereo(fx, ins, outs, frames, ch, inputSilenceFlags, &outputSilenceFlags);
  }

  // Component and Controller are views of the one wrapper object, reached by static_cast.
  v3::IComponent* Component() { return static_cast<v3::IComponent*>(fx); }
  v3::IEditController* Controller() { return static_cast<v3::IEditController*>(fx); }

  // The getState result is ignored, so a failed save returns whatever bytes were written, possibly
  // none.
  std::vector<uint8_t> State() {
    Stream s;
    Component()->getState(&s);
    return s.bytes;
  }
  // Takes the stream by reference so a test can inspect its position and seek count afterwards.
  v3::tresult SetState(Stream& s) { return Component()->setState(&s); }

  HostApp app;
  Handler handler;
  TestPlug* plug = nullptr;
  kit::IPlugVST3* fx = nullptr;
  // The input bus's silence flags for Process, and the output's after it.
  v3::uint64 inputSilenceFlags = 0;
  v3::uint64 outputSilenceFlags = 0;
};

}  // namespace vst3test
