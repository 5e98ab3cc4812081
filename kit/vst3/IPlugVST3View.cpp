/*
 * Implements the editor view the host attaches to its own window: a reference-counted object that
 * keeps the wrapper alive, opens the plug-in's editor on attach and closes it on remove or on
 * destruction. Sizes pass through Fit, which turns a host rectangle into a draw scale and a pixel
 * size at the present screen scale, and through Apply, which records that fit, sizes the editor
 * and tells it its parent area. getSize reports the recorded fit once one exists. onSize and
 * setContentScaleFactor may call back into the host frame to ask for a size.
 */
#include "kit/vst3/IPlugVST3View.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {

using namespace vst3;

// Base sizes are clamped to at least 1, so the division by mBaseWidth in setContentScaleFactor
// never divides by zero.
IPlugVST3View::IPlugVST3View(IEditorDelegate& editor, FUnknown* owner, int baseWidth, int baseHeight,
                             AttachFunc onAttach)
    : mEditor(editor),
      mOwner(owner),
      mOnAttach(std::move(onAttach)),
      mBaseWidth(std::max(1, baseWidth)),
      mBaseHeight(std::max(1, baseHeight)) {
  // The reference taken here is dropped in the destructor, so the wrapper outlives every view it
  // created.
  if (mOwner) mOwner->addRef();
}

IPlugVST3View::~IPlugVST3View() {
  // A host that releases the view without removing it first.
  if (mAttached) {
    // Same teardown as removed, so the editor and the attach callback are not left pointing at a
    // freed view.
    mEditor.CloseWindow();
    if (mOnAttach) mOnAttach(nullptr);
  }
  if (mOwner) mOwner->release();
}

tresult IPlugVST3View::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (FUnknown::iid.Equals(iid) || IPlugView::iid.Equals(iid)) {
    *obj = static_cast<IPlugView*>(this);
    // The caller owns the returned reference, as with every interface handed out.
    addRef();
    return kResultOk;
  }
  if (IPlugViewContentScaleSupport::iid.Equals(iid)) {
    *obj = static_cast<IPlugViewContentScaleSupport*>(this);
    addRef();
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 IPlugVST3View::addRef() { return mRefCount.fetch_add(1) + 1; }

uint32 IPlugVST3View::release() {
  const uint32 left = mRefCount.fetch_sub(1) - 1;
  // The destructor is private, so reaching zero here is the only way a view is destroyed.
  if (left == 0) delete this;
  return left;
}

tresult IPlugVST3View::isPlatformTypeSupported(FIDString type) {
  return type && std::strcmp(type, kPlatformTypeHWND) == 0 ? kResultTrue : kResultFalse;
}

tresult IPlugVST3View::attached(void* parent, FIDString type) {
  // Only HWND parents are accepted; a null parent or another platform type fails before the editor
  // is touched.
  if (!parent || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
  // One editor per plug-in: a second view cannot open it again.
  if (mAttached || mEditor.EditorIsOpen()) return kResultFalse;
  if (!mEditor.OpenWindow(parent)) {
    // A failed open still calls CloseWindow, so a half-opened window is torn down before failure
    // is reported.
    mEditor.CloseWindow();
    return kResultFalse;
  }
  mAttached = true;
  // A size the host gave before the attachment.
  if (mSized) mEditor.OnParentWindowResize(mFit.drawScale, mAreaWidth, mAreaHeight);
  if (mOnAttach) mOnAttach(this);
  return kResultOk;
}

tresult IPlugVST3View::removed() {
  // A remove without a successful attach fails, so a repeated remove does not close the editor
  // twice.
  if (!mAttached) return kResultFalse;
  mAttached = false;
  mEditor.CloseWindow();
  if (mOnAttach) mOnAttach(nullptr);
  return kResultOk;
}

tresult IPlugVST3View::getSize(ViewRect* size) {
  if (!size) return kInvalidArgument;
  // After Apply the host sees the fitted size, which can be smaller than the rectangle it gave
  // when the proportions differ.
  if (mSized) {
    *size = ViewRect{0, 0, mFit.width, mFit.height};
    return kResultOk;
  }
  int w = mEditor.GetEditorWidth(), h = mEditor.GetEditorHeight();
  // Without an editor size the base size is used; for example, base 400x300 at screen scale 1.5
  // reports 600x450.
  if (w <= 0 || h <= 0) {
    w = mBaseWidth;
    h = mBaseHeight;
  }
  const double ss = mEditor.GetEditorScreenScale();
  *size = ViewRect{0, 0, static_cast<int32>(std::lround(w * ss)), static_cast<int32>(std::lround(h * ss))};
  return kResultOk;
}

tresult IPlugVST3View::onSize(ViewRect* newSize) {
  if (!newSize) return kInvalidArgument;
  const int w = newSize->getWidth(), h = newSize->getHeight();
  const EditorFit fit = Fit(w, h);
  // mAskingHost stops re-entry: a host that grants resizeView calls onSize from inside it, and
  // that nested call must apply its size without asking again.
  if ((fit.width > w || fit.height > h) && mFrame && mAttached && !mAskingHost) {
    // Below the smallest size: ask the host to make room for it before the
    // editor takes it (a host may ignore a request for the size the view
    // already has). A host that grants it calls onSize with it.
    ViewRect wanted{newSize->left, newSize->top, newSize->left + fit.width, newSize->top + fit.height};
    const unsigned applied = mApplied;
    mAskingHost = true;
    mFrame->resizeView(this, &wanted);
    mAskingHost = false;
    // mApplied changed, so the nested onSize already applied the granted size and the outer call
    // must not overwrite it; otherwise the fit is applied in the smaller area.
    if (mApplied != applied) return kResultOk;
  }
  Apply(fit, w, h);
  return kResultOk;
}

tresult IPlugVST3View::setFrame(IPlugFrame* frame) {
  mFrame = frame;
  return kResultOk;
}

tresult IPlugVST3View::checkSizeConstraint(ViewRect* rect) {
  if (!rect) return kInvalidArgument;
  const EditorFit fit = Fit(rect->getWidth(), rect->getHeight());
  // Keeps left and top and replaces the size with the fitted one, so the host learns the size the
  // editor will really take.
  rect->right = rect->left + fit.width;
  rect->bottom = rect->top + fit.height;
  return kResultTrue;
}

tresult IPlugVST3View::setContentScaleFactor(ScaleFactor factor) {
  if (!std::isfinite(factor) || factor <= 0.f) return kInvalidArgument;
  if (factor == mEditor.GetEditorScreenScale()) return kResultOk;
  // The editor keeps its draw scale; its size in pixels follows the screen.
  const int w = mEditor.GetEditorWidth() > 0 ? mEditor.GetEditorWidth() : mBaseWidth;
  // The draw scale survives the change, e.g. editor width 600 over base 400 gives 1.5; factor 2
  // then yields width lround(400 * 1.5 * 2) = 1200.
  const double drawScale = mSized ? mFit.drawScale : static_cast<double>(w) / mBaseWidth;
  mEditor.SetEditorScreenScale(factor);
  // Before any size or attachment only the screen scale is stored, which getSize multiplies in
  // later.
  if (!mSized && !mAttached) return kResultOk;  // the host asks getSize before it attaches
  EditorFit fit;
  fit.drawScale = drawScale;
  fit.width = static_cast<int>(std::lround(mBaseWidth * drawScale * factor));
  fit.height = static_cast<int>(std::lround(mBaseHeight * drawScale * factor));
  Apply(fit, fit.width, fit.height);
  if (mAttached && mFrame) {
    ViewRect wanted{0, 0, fit.width, fit.height};
    mFrame->resizeView(this, &wanted);
  }
  return kResultOk;
}

EditorFit IPlugVST3View::Fit(int w, int h) const {
  return FitEditorSize(mBaseWidth, mBaseHeight, w, h, mEditor.GetEditorScreenScale());
}

void IPlugVST3View::Apply(const EditorFit& fit, int areaWidth, int areaHeight) {
  // The counter lets onSize tell whether a nested call applied a size.
  ++mApplied;
  mSized = true;
  mFit = fit;
  mAreaWidth = std::max(0, areaWidth);
  mAreaHeight = std::max(0, areaHeight);
  // The editor's size is base times draw scale, without the screen scale; the area passed next is
  // in screen pixels.
  mEditor.SetEditorSize(static_cast<int>(std::lround(mBaseWidth * fit.drawScale)),
                        static_cast<int>(std::lround(mBaseHeight * fit.drawScale)));
  mEditor.OnParentWindowResize(fit.drawScale, mAreaWidth, mAreaHeight);
}

}  // namespace kit
