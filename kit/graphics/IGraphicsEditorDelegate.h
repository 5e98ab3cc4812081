#pragma once
// Joins a plug-in (an IEditorDelegate) to its graphics object.
//
// IGraphicsEditor holds the editor factory and the layout function the
// plug-in installs, owns the graphics object while the editor is open and
// runs the editor's life:
//   open:  make the graphics object when none exists (and remember that this
//          opening made it), open its window in the parent, run the layout
//          function, then the delegate's OnEditorOpen;
//   close: the delegate's OnEditorClose, close the window, delete the
//          graphics object made by the opening with every control.
// IGraphicsEditorDelegate<Base> mixes this into a plug-in class, overriding
// the editor hooks of IEditorDelegate.
//
// Threading: UI thread only.

#include "kit/core/IEditorDelegate.h"
#include "kit/graphics/IGraphics.h"

#include <functional>
#include <memory>
#include <utility>

namespace kit {

class IGraphicsEditor {
public:
  using MakeGraphicsFunc = std::function<IGraphics*()>;
  using LayoutFunc = std::function<void(IGraphics* pGraphics)>;

  explicit IGraphicsEditor(IEditorDelegate& dlg) : mDelegate(dlg) {}
  ~IGraphicsEditor();
  IGraphicsEditor(const IGraphicsEditor&) = delete;
  IGraphicsEditor& operator=(const IGraphicsEditor&) = delete;

  MakeGraphicsFunc mMakeGraphicsFunc;
  LayoutFunc mLayoutFunc;

  // Returns the native window, or nullptr when there is no editor.
  void* OpenWindow(void* pParent);
  void CloseWindow();
  bool EditorIsOpen() const { return mOpen; }
  void* GetNativeWindow() const { return mGraphics ? mGraphics->GetWindow() : nullptr; }
  // The graphics object, or nullptr while there is none.
  IGraphics* GetUI() const { return mGraphics.get(); }

  EMsgBoxResult ShowMessageBox(const char* text, const char* caption, EMsgBoxType type, EMsgBoxIcon icon);
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);
  // The host gave the editor's window an area of areaWidth x areaHeight
  // pixels: the editor takes the draw scale (held to the size limits), its
  // window covers the area, and the delegate keeps the resulting size for the
  // next opening.
  void OnParentWindowResize(double drawScale, int areaWidth, int areaHeight);
  // The host's screen scale: kept by the delegate, applied to an open editor.
  void SetScreenScale(float scale);

private:
  IEditorDelegate& mDelegate;
  std::unique_ptr<IGraphics> mGraphics;
  bool mMadeByOpen = false;
  bool mOpen = false;
};

template <class TBase>
class IGraphicsEditorDelegate : public TBase {
public:
  template <class... Args>
  explicit IGraphicsEditorDelegate(Args&&... args) : TBase(std::forward<Args>(args)...), mEditor(*this) {}

  void* OpenWindow(void* parent) override { return mEditor.OpenWindow(parent); }
  void CloseWindow() override { mEditor.CloseWindow(); }
  bool EditorIsOpen() const override { return mEditor.EditorIsOpen(); }
  void* GetNativeWindow() const override { return mEditor.GetNativeWindow(); }
  EMsgBoxResult ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                               EMsgBoxIcon icon) override {
    return mEditor.ShowMessageBox(text, caption, type, icon);
  }
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) override {
    mEditor.SendParameterValueFromDelegate(paramIdx, value, normalized);
  }
  void OnParentWindowResize(double drawScale, int areaWidth, int areaHeight) override {
    mEditor.OnParentWindowResize(drawScale, areaWidth, areaHeight);
  }
  void SetEditorScreenScale(float scale) override {
    TBase::SetEditorScreenScale(scale);
    mEditor.SetScreenScale(scale);
  }

  IGraphics* GetUI() const { return mEditor.GetUI(); }
  IGraphicsEditor& GetEditor() { return mEditor; }

  // The editor factory and the layout function (the plug-in's constructor
  // installs them).
  void SetMakeGraphicsFunc(IGraphicsEditor::MakeGraphicsFunc func) { mEditor.mMakeGraphicsFunc = std::move(func); }
  void SetLayoutFunc(IGraphicsEditor::LayoutFunc func) { mEditor.mLayoutFunc = std::move(func); }

private:
  IGraphicsEditor mEditor;
};

} // namespace kit
