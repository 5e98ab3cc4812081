#pragma once
// The part of a plug-in that its editor talks to: the parameter list, the
// parameter-change dispatcher and hook, and the editor's window hooks.
//
// Threading per call:
// - GetParam / NParams: any thread (the list is fixed after construction;
//   values are atomic, see IParam).
// - OnParamChange(idx, source, offset), the dispatcher: runs on the thread
//   that set the value: the UI thread (editor edits, preset recalls, as a rule
//   initialisation and state restores), the audio thread (host automation
//   applied per block) or a host's parameter thread (VST2). It calls the
//   plug-in's hook OnParamChange(idx) on that same thread.
// - Everything in the "editor" sections runs on the UI thread only. The
//   defaults here describe a plug-in without an open editor: the graphics
//   layer overrides them.
// - IsUIThread: any thread.

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "kit/core/IParam.h"
#include "kit/core/IPlugConstants.h"
#include "kit/core/IPlugStructs.h"

namespace kit {

class IEditorDelegate {
public:
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate();
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  // --- Parameters ------------------------------------------------------------
  IParam* GetParam(int paramIdx);
  const IParam* GetParam(int paramIdx) const;
  int NParams() const { return static_cast<int>(mParams.size()); }

  // The dispatcher: the value of paramIdx has been set (from source, at
  // sampleOffset within the current block, -1 when not in a block). Records
  // the source and offset for the hook's duration, then calls the hook.
  // Indexes outside the list are ignored.
  void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1);

  // The plug-in's parameter-change hook: reads the new value from GetParam.
  virtual void OnParamChange(int paramIdx) { (void)paramIdx; }

  // Source and sample offset of the change the dispatcher is delivering on
  // this thread (kReset / -1 outside a dispatch).
  EParamSource CurrentParamSource() const;
  int CurrentParamSampleOffset() const;

  // --- Editor window (UI thread; the graphics layer overrides) --------------
  // Creates the editor in the host's parent window; returns the native
  // window, or nullptr when the plug-in has no editor.
  virtual void* OpenWindow(void* parent) {
    (void)parent;
    return nullptr;
  }
  virtual void CloseWindow() {}
  // True from the end of the editor's open until its close.
  virtual bool EditorIsOpen() const { return false; }
  virtual void* GetNativeWindow() const { return nullptr; }
  // A modal message box owned by the editor's top-level window. Without an
  // open editor nothing is shown and kNoResult comes back.
  virtual EMsgBoxResult ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                                       EMsgBoxIcon icon) {
    (void)text;
    (void)caption;
    (void)type;
    (void)icon;
    return kNoResult;
  }

  // Hooks around the editor's life. The kit calls OnEditorOpen after the
  // layout attached all controls; its base work sends every parameter's value
  // to the controls. OnEditorClose runs before the controls are destroyed.
  virtual void OnEditorOpen();
  virtual void OnEditorClose() {}

  // The host gave the editor's window an area of areaWidth x areaHeight
  // pixels of the screen, and the editor takes drawScale there (the largest
  // that fits, see FitEditorSize). The graphics layer applies the scale,
  // covers the area and keeps the resulting size (SetEditorSize).
  virtual void OnParentWindowResize(double drawScale, int areaWidth, int areaHeight) {
    (void)drawScale;
    (void)areaWidth;
    (void)areaHeight;
  }
  // The host's screen scale (pixels of the screen per logical pixel). The
  // base keeps it for the editor's openings; the graphics layer also applies
  // it to an open editor.
  virtual void SetEditorScreenScale(float scale) { mEditorScreenScale = scale; }
  float GetEditorScreenScale() const { return mEditorScreenScale; }

  // --- Values towards the editor (UI thread; the graphics layer overrides) --
  // A parameter value reaches the controls bound to it.
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
    (void)paramIdx;
    (void)value;
    (void)normalized;
  }
  virtual void SendMidiMsgFromDelegate(const IMidiMsg& msg) { (void)msg; }
  virtual void SendSysexMsgFromDelegate(const ISysEx& msg) { (void)msg; }

  // --- Edits from the editor (UI thread; the plug-in API base implements) ---
  // A control's edit gesture: begin, one or more values, end. A value sets
  // the parameter, informs the host and calls the dispatcher with kUI.
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) { (void)paramIdx; }
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue) {
    (void)paramIdx;
    (void)normalizedValue;
  }
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) { (void)paramIdx; }
  // Reports a value of a parameter to the host outside any edit gesture,
  // without storing it or calling the dispatcher (a notice that the plug-in's
  // state changed, e.g. through a non-automatable parameter).
  virtual void InformHostOfParamChangeFromUI(int paramIdx, double normalizedValue) {
    (void)paramIdx;
    (void)normalizedValue;
  }
  // A right press on a control bound to the parameter, at (x, y) in pixels
  // of the editor's window: the host's context menu of the parameter, where
  // the format has one. True when the host showed it.
  virtual bool PopupHostContextMenuForParam(int paramIdx, float x, float y) {
    (void)paramIdx;
    (void)x;
    (void)y;
    return false;
  }
  // MIDI from the editor to the processor, delivered at the next block.
  virtual bool SendMidiMsgFromUI(const IMidiMsg& msg) {
    (void)msg;
    return false;
  }
  virtual bool SendSysexMsgFromUI(const ISysEx& msg) {
    (void)msg;
    return false;
  }

  // --- Editor data --------------------------------------------------------------
  // The editor's size in logical pixels (its base size at its draw scale).
  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }
  void SetEditorSize(int width, int height) {
    mEditorWidth = width;
    mEditorHeight = height;
  }

  // --- Threads -----------------------------------------------------------------
  // The UI thread is the thread that constructed the plug-in (the host's UI
  // thread); the graphics layer may set it again when the editor opens.
  bool IsUIThread() const { return std::this_thread::get_id() == mUIThread.load(); }
  void SetUIThread() { mUIThread.store(std::this_thread::get_id()); }

private:
  std::vector<std::unique_ptr<IParam>> mParams;
  int mEditorWidth = 0;
  int mEditorHeight = 0;
  float mEditorScreenScale = 1.f;
  std::atomic<std::thread::id> mUIThread;
};

}  // namespace kit
