/*
 * Holds the parameter list, built once in the constructor, and a per-thread record of the change
 * being dispatched; the dispatcher sets that record around the plug-in's hook, so
 * CurrentParamSource answers for the caller's own dispatch only. The constructing thread becomes
 * the UI thread.
 */
#include "kit/core/IEditorDelegate.h"

namespace kit {

namespace {

// The change the dispatcher is delivering on this thread. Kept per thread,
// because the audio thread and the UI thread may both be dispatching.
struct DispatchInfo {
  EParamSource source = kReset;
  int sampleOffset = -1;
};
thread_local DispatchInfo tDispatch;

}  // namespace

IEditorDelegate::IEditorDelegate(int nParams) : mUIThread(std::this_thread::get_id()) {
  const int n = nParams > 0 ? nParams : 0;
  mParams.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) mParams.push_back(std::make_unique<IParam>());
}

IEditorDelegate::~IEditorDelegate() = default;

IParam* IEditorDelegate::GetParam(int paramIdx) {
  if (paramIdx < 0 || paramIdx >= NParams()) return nullptr;
  return mParams[static_cast<size_t>(paramIdx)].get();
}

const IParam* IEditorDelegate::GetParam(int paramIdx) const {
  if (paramIdx < 0 || paramIdx >= NParams()) return nullptr;
  return mParams[static_cast<size_t>(paramIdx)].get();
}

void IEditorDelegate::OnParamChange(int paramIdx, EParamSource source, int sampleOffset) {
  if (paramIdx < 0 || paramIdx >= NParams()) return;
  // Restoring the previous record lets a hook that sets another parameter, and so re-enters the
  // dispatcher on this thread, keep its own source and offset afterwards.
  const DispatchInfo previous = tDispatch;
  tDispatch = {source, sampleOffset};
  OnParamChange(paramIdx);
  tDispatch = previous;
}

EParamSource IEditorDelegate::CurrentParamSource() const { return tDispatch.source; }
int IEditorDelegate::CurrentParamSampleOffset() const { return tDispatch.sampleOffset; }

void IEditorDelegate::OnEditorOpen() {
  // Values go out in real units (normalized false).
  for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, mParams[static_cast<size_t>(i)]->Value(), false);
}

}  // namespace kit

