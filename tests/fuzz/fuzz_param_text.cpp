// Text to parameter value, as the hosts' string calls reach it: the
// parameter's own reader, the VST2 string-to-parameter call and the VST3
// value-by-string call, for every parameter of Tarvo. The first byte
// chooses the parameter, the rest (up to 127 bytes) is the text. A text that
// is taken gives a finite value inside the range, the number the editor's
// fields read from the same text; a refused text changes nothing; the
// parameter stays inside its range and the plug-in's state stays finite.
#include "kit/core/TextNumber.h"
#include "kit/vst2/IPlugVST2.h"
#include "kit/vst3/IPlugVST3.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

intptr_t Host(kit::vst2::AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 128) return -1;
  static Tarvo* plug2 = new Tarvo(true);
  static kit::vst2::AEffect* effect = [] {
    auto* wrapper = new kit::IPlugVST2(std::unique_ptr<kit::IPlugAPIBase>(plug2), &Host);
    kit::vst2::AEffect* e = wrapper->GetAEffect();
    e->dispatcher(e, kit::vst2::effOpen, 0, 0, nullptr, 0.f);
    return e;
  }();
  static fuzz::TarvoFixture fixture(*plug2);
  static Tarvo* plug3 = new Tarvo();
  static kit::IPlugVST3* fx = [] {
    kit::IPlugVST3* w = kit::IPlugVST3::Create(std::unique_ptr<kit::IPlugAPIBase>(plug3));
    w->initialize(nullptr);
    return w;
  }();
  fixture.Reset();

  const int idx = data[0] % kNumTarvoParams;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const kit::IParam& param = *plug2->GetParam(idx);

  double v = 0.0;
  if (param.StringToValue(text, &v)) {
    FUZZ_CHECK(std::isfinite(v) && v >= param.GetMin() && v <= param.GetMax());
    // A number is read as the editor's fields read it (a display text
    // aside): the same value, held to the range.
    double named = 0.0;
    if (!param.MapDisplayText(text, &named)) FUZZ_CHECK(v == param.Constrain(kit::ReadLeadingNumber(text.c_str())));
  }

  // VST3: the text arrives as UTF-16 (each byte taken as one code unit).
  kit::vst3::String128 wide{};
  for (size_t i = 0; i < text.size() && i < 127; ++i) wide[i] = static_cast<unsigned char>(text[i]);
  kit::vst3::ParamValue normalized = -1.0;
  if (fx->getParamValueByString(static_cast<kit::vst3::ParamID>(idx), wide, normalized) == kit::vst3::kResultOk)
    FUZZ_CHECK(std::isfinite(normalized) && normalized >= 0.0 && normalized <= 1.0);

  // VST2: the text is set and the plug-in's hook runs.
  const std::string terminated = text.c_str();  // up to the first NUL
  const double before = param.Value();
  const intptr_t taken =
      effect->dispatcher(effect, kit::vst2::effString2Parameter, idx, 0, const_cast<char*>(terminated.c_str()), 0.f);
  const double value = param.Value();
  FUZZ_CHECK(std::isfinite(value) && value >= param.GetMin() && value <= param.GetMax());
  // Refused text changes nothing.
  if (!taken) FUZZ_CHECK(value == before);
  {
    auto lock = plug2->LockCurve();
    fuzz::CheckCurve(*plug2->curve);
  }
  fuzz::CheckAudio(*plug2);
  return 0;
}
