#include "kit/vst3/IPlugVST3View.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {

using namespace vst3;

IPlugVST3View::IPlugVST3View(IEditorDelegate& editor, FUnknown* owner, int baseWidth, int baseHeight,
                             AttachFunc onAttach)
    : mEditor(editor),
      mOwner(owner),
      mOnAttach(std::move(onAttach)),
      mBaseWidth(std::max(1, baseWidth)),
      mBaseHeight(std::max(1, baseHeight)) {
  if (mOwner) mOwner->addRef();
}

IPlugVST3View::~IPlugVST3View() {
  // A host that releases the view without removing it first.
  if (mAttached) {
    mEditor.CloseWindow();
    if (mOnAttach) mOnAttach(nullptr);
  }
  if (mOwner) mOwner->release();
}

tresult IPlugVST3View::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (FUnknown::iid.Equals(iid) || IPlugView::iid.Equals(iid)) {
    *obj = static_cast<IPlugView*>(this);
    addRef();
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 IPlugVST3View::addRef() { return mRefCount.fetch_add(1) + 1; }

uint32 IPlugVST3View::release() {
  const uint32 left = mRefCount.fetch_sub(1) - 1;
  if (left == 0) delete this;
  return left;
}

tresult IPlugVST3View::isPlatformTypeSupported(FIDString type) {
  return type && std::strcmp(type, kPlatformTypeHWND) == 0 ? kResultTrue : kResultFalse;
}

tresult IPlugVST3View::attached(void* parent, FIDString type) {
  if (!parent || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
  // One editor per plug-in: a second view cannot open it again.
  if (mAttached || mEditor.EditorIsOpen()) return kResultFalse;
  if (!mEditor.OpenWindow(parent)) {
    mEditor.CloseWindow();
    return kResultFalse;
  }
  mAttached = true;
  if (mOnAttach) mOnAttach(this);
  return kResultOk;
}

tresult IPlugVST3View::removed() {
  if (!mAttached) return kResultFalse;
  mAttached = false;
  mEditor.CloseWindow();
  if (mOnAttach) mOnAttach(nullptr);
  return kResultOk;
}

tresult IPlugVST3View::getSize(ViewRect* size) {
  if (!size) return kInvalidArgument;
  int w = mEditor.GetEditorWidth(), h = mEditor.GetEditorHeight();
  if (w <= 0 || h <= 0) {
    w = mBaseWidth;
    h = mBaseHeight;
  }
  *size = ViewRect{0, 0, w, h};
  return kResultOk;
}

tresult IPlugVST3View::onSize(ViewRect* newSize) {
  if (!newSize) return kInvalidArgument;
  int w = newSize->getWidth(), h = newSize->getHeight();
  Constrain(w, h);
  mEditor.OnParentWindowResize(w, h);
  return kResultOk;
}

tresult IPlugVST3View::setFrame(IPlugFrame* frame) {
  mFrame = frame;
  return kResultOk;
}

tresult IPlugVST3View::checkSizeConstraint(ViewRect* rect) {
  if (!rect) return kInvalidArgument;
  int w = rect->getWidth(), h = rect->getHeight();
  Constrain(w, h);
  rect->right = rect->left + w;
  rect->bottom = rect->top + h;
  return kResultTrue;
}

void IPlugVST3View::Constrain(int& w, int& h) const {
  // The host may have changed either side: follow the one that moved more
  // relative to the base size.
  const double sw = static_cast<double>(w) / mBaseWidth, sh = static_cast<double>(h) / mBaseHeight;
  const double current = static_cast<double>(std::max(1, mEditor.GetEditorWidth())) / mBaseWidth;
  double scale = std::fabs(sw - current) >= std::fabs(sh - current) ? sw : sh;
  if (!std::isfinite(scale)) scale = 1.0;
  scale = std::clamp(scale, 0.5, 2.0);
  w = static_cast<int>(std::lround(mBaseWidth * scale));
  h = static_cast<int>(std::lround(mBaseHeight * scale));
}

}  // namespace kit
