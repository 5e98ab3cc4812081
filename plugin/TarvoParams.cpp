// The parameter-change hook.
#include <algorithm>
#include <thread>

#include "engine/EQCurve.h"
#include "kit/core/IPlugThreads.h"
#include "plugin/Tarvo.h"

namespace {

constexpr const char* kProductCaption = "Lumo Zaverarev";
constexpr const char* kMaxRefusedText = "Can't set to zero Max value if Min value is zero!";
constexpr const char* kMinRefusedText = "Can't set to zero Min value if Max value is zero!";

}  // namespace

bool Tarvo::GuardHeldByThisThread() const {
  return paramGuard.load(std::memory_order_acquire) && paramGuardOwner.load() == std::this_thread::get_id();
}

void Tarvo::OnParamChange(int paramIdx) {
  // The nested call of a refusal's revert returns at once. The guard belongs
  // to the thread that set it: a change arriving meanwhile on another thread
  // is not a nested call.
  if (GuardHeldByThisThread()) return;
  const kit::IParam* param = GetParam(paramIdx);
  if (!param) return;
  const double v = param->Value();

  switch (paramIdx) {
    case kParamRangeMax:
    case kParamRangeMin:
    case kParamLogLevel:
    case kParamSplineCurves:
      // These recompute the curve and touch the editor: on the audio thread
      // they are only recorded, and the idle timer carries them out.
      if (kit::IsAudioThread()) {
        deferredCurveParams.fetch_or(1u << paramIdx, std::memory_order_acq_rel);
        return;
      }
      ApplyCurveParam(paramIdx, false);
      return;

    case kParamFftSize: {
      const int i = std::clamp(static_cast<int>(v), 0, kTarvoFftSizeCount - 1);
      const int n = kTarvoFftSizes[i];
      if (n == fftSize.load()) return;  // nothing to rebuild, no latency to report
      fftSize.store(n);
      if (!kit::IsAudioThread()) {
        auto lock = LockCurve();
        curve->fftSize = n;
        curve->binsPerHz = static_cast<double>(n) / curve->sampleRate;
      }
      break;
    }
    case kParamWindowType: {
      const int i = std::clamp(static_cast<int>(v), 0, kWindowTypeMax);
      if (i == windowType.load()) return;
      windowType.store(i);
      break;
    }
    case kParamLimiter:
      // Every set resets the limiter's envelope, also when the flag stays.
      limiterOnRequest.store(v >= 0.5);
      limiterSetCount.fetch_add(1u, std::memory_order_acq_rel);
      break;
    case kParamDryWet:
      dryWetRequest.store(v);
      break;
    default:  // "Internal Change" and anything else: nothing
      return;
  }

  // Between two blocks on the audio thread the change applies at once;
  // from any other thread it waits for the start of the next block.
  if (kit::IsAudioThread()) ApplyEngineRequests();
}

void Tarvo::ApplyCurveParam(int paramIdx, bool fromAudioThread) {
  auto lock = LockCurve();
  const double v = GetParam(paramIdx)->Value();
  switch (paramIdx) {
    case kParamRangeMax: {
      // The two ends of the range are never both 0 dB.
      if (v <= rangeMin.load()) {
        lock.unlock();
        RefuseRange(paramIdx, fromAudioThread);
        return;
      }
      rangeMax.store(v);
      const float f = static_cast<float>(v);
      curve->rangeMaxDB = f;
      curve->rangeMaxAmp = TEQCurve::AmpFromDB(f);
      ComputeCurve();
      break;
    }
    case kParamRangeMin: {
      if (v >= rangeMax.load()) {
        lock.unlock();
        RefuseRange(paramIdx, fromAudioThread);
        return;
      }
      rangeMin.store(v);
      const float f = static_cast<float>(v);
      curve->rangeMinDB = f;
      curve->rangeMinAmp = TEQCurve::AmpFromDB(f);
      ComputeCurve();
      break;
    }
    case kParamLogLevel: {
      const bool b = v >= 0.5;
      logLevel.store(b);
      if (curve->logLevel != b) {
        curve->logLevel = b;
        ComputeCurve();
      }
      break;
    }
    case kParamSplineCurves: {
      const bool b = v >= 0.5;
      splineCurves.store(b);
      if (curve->splineCurves != b) {
        curve->splineCurves = b;
        ComputeCurve();
      }
      break;
    }
    default:
      return;
  }
  lock.unlock();
  RunEditorSteps(paramIdx <= kParamRangeMin ? kStepRange : (paramIdx == kParamLogLevel ? kStepLevelMode : kStepSpline));
}

void Tarvo::RefuseRange(int paramIdx, bool fromAudioThread) {
  paramGuardOwner.store(std::this_thread::get_id());
  paramGuard.store(true, std::memory_order_release);
  try {
    // The message only on the editor's own thread, never for a value that
    // came in on the audio thread.
    if (!fromAudioThread && EditorIsOpen() && IsUIThread() && !kit::IsAudioThread())
      ShowMessageBox(paramIdx == kParamRangeMax ? kMaxRefusedText : kMinRefusedText, kProductCaption, kit::kMB_OK,
                     kit::kMB_IconExclamation);
    // Back to the last accepted value: the host hears of it, the hook runs
    // (and returns at once), and the editor's field shows it again.
    kit::IParam* param = GetParam(paramIdx);
    const double member = paramIdx == kParamRangeMax ? rangeMax.load() : rangeMin.load();
    const double normalized =
        std::clamp(param->ToNormalized(std::clamp(member, param->GetMin(), param->GetMax())), 0.0, 1.0);
    SetParameterValue(paramIdx, normalized);
    SendParameterValueFromAPI(paramIdx, member, false);
  } catch (...) {
    // The members keep the previous range; the parameter may keep the refused value.
  }
  paramGuard.store(false, std::memory_order_release);
  paramGuardOwner.store(std::thread::id());
}
