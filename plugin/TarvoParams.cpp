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
      OnCurveParam(paramIdx, v);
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

void Tarvo::OnCurveParam(int paramIdx, double v) {
  // Each change is taken, or refused, when it arrives: the audio side makes
  // its band gains from the members at the next block start. Other threads
  // judge under the curve lock; the audio thread takes no lock.
  const bool audio = kit::IsAudioThread();
  std::unique_lock<std::recursive_mutex> lock;
  if (!audio) lock = LockCurve();
  switch (paramIdx) {
    case kParamRangeMax:
    case kParamRangeMin: {
      // The two ends of the range are never both 0 dB: a change is judged
      // against the other end in force now. The second look catches a change
      // of the other end made at the same moment on another thread (the
      // audio thread judges without the lock): of two such changes at least
      // one sees the other and steps back.
      const bool isMax = paramIdx == kParamRangeMax;
      std::atomic<double>& mine = isMax ? rangeMax : rangeMin;
      const std::atomic<double>& other = isMax ? rangeMin : rangeMax;
      const auto refused = [&] { return isMax ? v <= other.load() : v >= other.load(); };
      bool accepted = !refused();
      if (accepted) {
        const double previous = mine.exchange(v);
        if (refused()) {
          mine.store(previous);
          accepted = false;
        }
      }
      if (!accepted) {
        if (lock) lock.unlock();
        RefuseRange(paramIdx, audio);
        return;
      }
      break;
    }
    case kParamLogLevel:
      logLevel.store(v >= 0.5);
      break;
    case kParamSplineCurves:
      splineCurves.store(v >= 0.5);
      break;
    default:
      return;
  }
  if (lock) lock.unlock();

  // The curve model and the editor follow on the control side; for a change
  // made on the audio thread the idle timer does it.
  if (audio) {
    deferredCurveParams.fetch_or(1u << paramIdx, std::memory_order_acq_rel);
    return;
  }
  SyncCurveModel(paramIdx);
}

void Tarvo::SyncCurveModel(int paramIdx) {
  auto lock = LockCurve();
  bool compute = true;
  switch (paramIdx) {
    case kParamRangeMax: {
      const float f = static_cast<float>(rangeMax.load());
      curve->rangeMaxDB = f;
      curve->rangeMaxAmp = TEQCurve::AmpFromDB(f);
      break;
    }
    case kParamRangeMin: {
      const float f = static_cast<float>(rangeMin.load());
      curve->rangeMinDB = f;
      curve->rangeMinAmp = TEQCurve::AmpFromDB(f);
      break;
    }
    case kParamLogLevel: {
      const bool b = logLevel.load();
      compute = curve->logLevel != b;
      curve->logLevel = b;
      break;
    }
    case kParamSplineCurves: {
      const bool b = splineCurves.load();
      compute = curve->splineCurves != b;
      curve->splineCurves = b;
      break;
    }
    default:
      return;
  }
  if (compute) {
    // The traces depend on the nodes alone: the audio side already has them.
    curve->Compute();
    std::copy(std::begin(curve->bandGains), std::end(curve->bandGains), publishedGains.begin());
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
