#pragma once
// The editor view of the kit's VST3 wrapper. The host creates it with
// IEditController::createView("editor"), attaches it to a window of its own
// (a Win32 HWND), asks for its size and may resize it, then removes and
// releases it. The view opens the plug-in's editor in the parent window at
// attach and closes it at remove; a new size sets the editor's draw scale.
//
// Sizes are pixels of the screen: the editor's base size (the plug-in's
// configured width and height) at a draw scale from half to double, keeping
// its proportions, times the host's content scale factor (the screen scale,
// 1 until the host sets one). In a rectangle of another shape the editor
// takes the largest scale that fits; its window covers the rectangle and
// paints what the editor leaves. A rectangle below the smallest size makes
// the view ask the host for that size; a new content scale factor makes it
// ask for its new size.
//
// Threading: the host's UI thread only.

#include <atomic>
#include <functional>

#include "kit/core/EditorSize.h"
#include "kit/core/IEditorDelegate.h"
#include "kit/vst3/Vst3PlugView.h"

namespace kit {

class IPlugVST3View final : public vst3::IPlugView, public vst3::IPlugViewContentScaleSupport {
public:
  // editor: the plug-in whose editor the view shows; owner: the wrapper,
  // held (one reference) for the view's life. baseWidth x baseHeight: the
  // editor's size at scale 1. onAttach: told of the view when it shows the
  // editor, and of none when it stops.
  using AttachFunc = std::function<void(vst3::IPlugView* view)>;
  IPlugVST3View(IEditorDelegate& editor, vst3::FUnknown* owner, int baseWidth, int baseHeight,
                AttachFunc onAttach = nullptr);
  IPlugVST3View(const IPlugVST3View&) = delete;
  IPlugVST3View& operator=(const IPlugVST3View&) = delete;

  // --- FUnknown ---
  vst3::tresult KIT_VST3_CALL queryInterface(const vst3::TUID iid, void** obj) override;
  vst3::uint32 KIT_VST3_CALL addRef() override;
  vst3::uint32 KIT_VST3_CALL release() override;

  // --- IPlugView ---
  vst3::tresult KIT_VST3_CALL isPlatformTypeSupported(vst3::FIDString type) override;
  vst3::tresult KIT_VST3_CALL attached(void* parent, vst3::FIDString type) override;
  vst3::tresult KIT_VST3_CALL removed() override;
  vst3::tresult KIT_VST3_CALL onWheel(float) override { return vst3::kResultFalse; }
  vst3::tresult KIT_VST3_CALL onKeyDown(vst3::char16, vst3::int16, vst3::int16) override { return vst3::kResultFalse; }
  vst3::tresult KIT_VST3_CALL onKeyUp(vst3::char16, vst3::int16, vst3::int16) override { return vst3::kResultFalse; }
  vst3::tresult KIT_VST3_CALL getSize(vst3::ViewRect* size) override;
  vst3::tresult KIT_VST3_CALL onSize(vst3::ViewRect* newSize) override;
  vst3::tresult KIT_VST3_CALL onFocus(vst3::TBool) override { return vst3::kResultOk; }
  vst3::tresult KIT_VST3_CALL setFrame(vst3::IPlugFrame* frame) override;
  vst3::tresult KIT_VST3_CALL canResize() override { return vst3::kResultTrue; }
  vst3::tresult KIT_VST3_CALL checkSizeConstraint(vst3::ViewRect* rect) override;

  // --- IPlugViewContentScaleSupport ---
  vst3::tresult KIT_VST3_CALL setContentScaleFactor(ScaleFactor factor) override;

  bool IsAttached() const { return mAttached; }

private:
  ~IPlugVST3View();

  // The editor in w x h pixels at the present screen scale.
  EditorFit Fit(int w, int h) const;
  // The editor takes the fit, its window covering areaWidth x areaHeight.
  void Apply(const EditorFit& fit, int areaWidth, int areaHeight);

  IEditorDelegate& mEditor;
  vst3::FUnknown* mOwner;
  AttachFunc mOnAttach;
  vst3::IPlugFrame* mFrame = nullptr;  // the host's, not counted (it outlives the attachment)
  int mBaseWidth;
  int mBaseHeight;
  bool mAttached = false;
  bool mAskingHost = false;  // inside the frame's resizeView
  bool mSized = false;       // mFit and the area come from the host (or the scale)
  EditorFit mFit;
  int mAreaWidth = 0, mAreaHeight = 0;
  unsigned mApplied = 0;     // sizes applied so far
  std::atomic<vst3::uint32> mRefCount{1};
};

}  // namespace kit
