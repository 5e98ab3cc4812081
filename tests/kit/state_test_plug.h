#pragma once
// A plug-in with a small state chunk for the preset store and file tests:
// int32 count, that many int32 values, then the parameter block. A count of
// 0 or less, or values that run past the end, make the chunk unreadable.

#include <string>
#include <vector>

#include "kit/core/IPlugAPIBase.h"
#include "kit/core/IPresets.h"

namespace kittest {

inline kit::Config StateTestConfig() {
  kit::Config c;
  c.nParams = 4;
  c.nPresets = 5;
  c.channelIOStr = "2-2";
  c.pluginName = "State Plug";
  c.vendorVersion = 0x00020103;  // 2.1.3 -> 20103
  c.uniqueID = kit::MakeFourCC("Tst1");
  c.mfrID = kit::MakeFourCC("Mkr1");
  c.plugDoesChunks = true;
  return c;
}

class StatePlug : public kit::IPlugAPIBase {
public:
  StatePlug() : kit::IPlugAPIBase(StateTestConfig()) {
    GetParam(0)->InitDouble("Gain", 1.0, 0.0, 2.0, 0.01);
    GetParam(1)->InitEnum("Mode", 0, {"A", "B", "C"});
    GetParam(2)->InitBool("Switch", false);
    GetParam(3)->InitDouble("Offset", 0.0, -10.0, 10.0, 0.1);
  }

  bool SerializePluginState(kit::IByteChunk& chunk) override {
    if (values.empty()) return false;
    chunk.Put(static_cast<int32_t>(values.size()));
    for (int32_t v : values) chunk.Put(v);
    return SerializeParams(chunk);
  }

  int UnserializePluginState(const kit::IByteChunk& chunk, int pos) override {
    int32_t n = 0;
    pos = chunk.Get(&n, pos);
    values.clear();
    if (n <= 0) pos = -1;
    for (int i = 0; i < n && pos >= 0; ++i) {
      int32_t v = 0;
      pos = chunk.Get(&v, pos);
      if (pos >= 0) values.push_back(v);
    }
    if (values.empty()) values = {0};
    return UnserializeParams(chunk, pos);
  }

  void OnParamChange(int idx) override {
    events.push_back("param " + std::to_string(idx) + (CurrentParamSource() == kit::kPresetRecall ? " recall" : ""));
  }
  void OnPresetChange() override { events.push_back("preset change"); }
  void OnStateRestored() override {
    kit::IPlugAPIBase::OnStateRestored();
    events.push_back("state restored");
  }
  void InformHostOfPresetChange() override { ++programNotices; }

  std::vector<double> ParamValues() const {
    std::vector<double> v;
    for (int i = 0; i < NParams(); ++i) v.push_back(GetParam(i)->Value());
    return v;
  }
  void SetParams(const std::vector<double>& v) {
    for (int i = 0; i < NParams() && i < static_cast<int>(v.size()); ++i) GetParam(i)->Set(v[static_cast<size_t>(i)]);
  }
  // A state chunk for the given values and parameters.
  static kit::IByteChunk Chunk(const std::vector<int32_t>& vals, const std::vector<double>& params) {
    kit::IByteChunk c;
    c.Put(static_cast<int32_t>(vals.size()));
    for (int32_t v : vals) c.Put(v);
    for (double p : params) c.Put(p);
    return c;
  }

  std::vector<int32_t> values{1, 2};
  std::vector<std::string> events;
  int programNotices = 0;
};

// Everything a load may change, for before/after comparisons.
struct PlugSnapshot {
  kit::IByteChunk live;
  kit::IByteChunk presets;
  int current = -1;
  bool operator==(const PlugSnapshot&) const = default;
};

inline PlugSnapshot Snapshot(kit::IPluginBase& plug) {
  PlugSnapshot s;
  plug.SerializePluginState(s.live);
  plug.SerializePresets(s.presets);
  s.current = plug.GetCurrentPresetIdx();
  return s;
}

}  // namespace kittest
