/*
 * Runs the editor's life for a plug-in. OpenWindow makes the graphics object through the factory
 * when none is held, sizes and opens its window, runs the layout function and then tells the
 * delegate. CloseWindow undoes this: it deletes the graphics object only when that opening made
 * it, and otherwise just removes its controls. The remaining methods pass calls on to the graphics
 * object and do nothing while there is none.
 */
#include "kit/graphics/IGraphicsEditorDelegate.h"

#include "kit/graphics/IControl.h"

namespace kit {

IGraphicsEditor::~IGraphicsEditor() {
  // The plug-in is going away: its hooks are not called any more.
  mOpen = false;
  mGraphics.reset();
}

void* IGraphicsEditor::OpenWindow(void* pParent) {
  // A second open returns the window already open, without running the layout function again.
  if (mOpen)
    return GetNativeWindow();
  if (!mGraphics) {
    if (!mMakeGraphicsFunc)
      return nullptr;
    mGraphics.reset(mMakeGraphicsFunc());
    if (!mGraphics)
      return nullptr;
    mMadeByOpen = true;
  }
  mDelegate.SetUIThread();
  mGraphics->SetScreenScale(mDelegate.GetEditorScreenScale());
  // An editor width kept by the delegate sets the draw scale against the unscaled width: a kept
  // width of 900 over a width of 600 gives 1.5.
  if (mDelegate.GetEditorWidth() > 0)
    mGraphics->SetDrawScale(static_cast<float>(mDelegate.GetEditorWidth()) / mGraphics->Width());
  void* window = mGraphics->OpenWindow(pParent);
  if (mLayoutFunc)
    mLayoutFunc(mGraphics.get());
  mGraphics->SetAllControlsDirty();
  mOpen = true;
  mDelegate.OnEditorOpen();
  return window;
}

void IGraphicsEditor::CloseWindow() {
  if (!mGraphics)
    return;
  // A press still held ends with the editor.
  mGraphics->CancelMouseCapture();
  // OnEditorClose is sent only to match an OnEditorOpen that was actually sent.
  if (mOpen)
    mDelegate.OnEditorClose();
  mOpen = false;
  mGraphics->CloseWindow();
  // A graphics object supplied before opening is kept, emptied of its controls so the layout
  // function can fill it again at the next opening.
  if (mMadeByOpen) {
    mGraphics.reset();
    mMadeByOpen = false;
  } else {
    mGraphics->RemoveAllControls();
  }
}

EMsgBoxResult IGraphicsEditor::ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                                              EMsgBoxIcon icon) {
  if (!mGraphics || !mOpen)
    return kNoResult;
  return mGraphics->ShowMessageBox(text, caption, type, icon);
}

void IGraphicsEditor::OnParentWindowResize(double drawScale, int areaWidth, int areaHeight) {
  if (!mGraphics)
    return;
  mGraphics->SetDrawScale(static_cast<float>(drawScale));
  mGraphics->SetWindowArea(areaWidth, areaHeight);
  mDelegate.SetEditorSize(mGraphics->WindowWidth(), mGraphics->WindowHeight());
}

void IGraphicsEditor::SetScreenScale(float scale) {
  if (mGraphics)
    mGraphics->SetScreenScale(scale);
}

void IGraphicsEditor::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
  if (mGraphics)
    mGraphics->SendParameterValueFromDelegate(paramIdx, value, normalized);
}

} // namespace kit
