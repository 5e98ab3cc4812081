#pragma once
// What the editor checks share: the host's window, one opening of a
// deliverable's editor in it (VST3: the editor view attached to the window;
// VST2: the editor calls), pictures of what the window shows, and real mouse
// and key messages sent to the editor's window.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/graphics/IBitmap.h"
#include "kit/vst3/Vst3PlugView.h"
#include "tools/testhost/Vst2Host.h"
#include "tools/testhost/Vst3Host.h"

namespace testhost {

// --- Windows and pictures ----------------------------------------------------------------

// The host's top-level window with a client area of w x h.
HWND CreateHostWindow(int w, int h);
void ResizeHostWindow(HWND hWnd, int w, int h);
// The editor's child window (class "IPlugWndClass") inside the host's window.
HWND EditorWindow(HWND host);
SIZE ClientSize(HWND hWnd);
// What the window shows, read back from its device context (opaque RGBA,
// premultiplied like every picture of the kit).
kit::APIBitmap Capture(HWND hWnd);
// An image embedded in the plug-in's module (resource type "PNG").
kit::APIBitmap EmbeddedImage(HMODULE module, const wchar_t* name);
// Whether two pictures agree exactly inside a rectangle (pixels).
bool SameRegion(const kit::APIBitmap& a, const kit::APIBitmap& b, int l, int t, int r, int bottom);
// Two pixels of nearly the same colour (scaled drawing may round differently).
bool Near(const uint8_t* a, const uint8_t* b);
// Writes a picture as PNG; false when it could not be written.
bool SavePicture(const kit::APIBitmap& picture, const std::wstring& path);
// The tooltip window the editor made for the host's window.
bool HasTooltipWindow(HWND host);
// The keys and characters the host's windows received since the last call
// (WM_KEYDOWN, WM_SYSKEYDOWN, WM_CHAR, WM_SYSCHAR: the message and its code).
struct HostKey {
  UINT msg;
  WPARAM code;
};
std::vector<HostKey> TakeHostKeys();
bool HostGotKey(const std::vector<HostKey>& keys, UINT msg, WPARAM code);

// --- Input, as Windows sends it to the window under the pointer ----------------------------
// Each posts the messages, then lets the host's UI thread run for a while.

void Click(HWND wnd, int x, int y, bool right = false);
void DoubleClick(HWND wnd, int x, int y);
void Drag(HWND wnd, int x, int y, int toX, int toY);
// A key goes to the control under the pointer: with a point of the
// window's client area the pointer is put there first.
void Key(HWND wnd, WPARAM vk, int x = -1, int y = -1);
// Types the text key by key (each character's key with its scan code).
void TypeKeys(HWND wnd, const char* text);
// One wheel message at a point of the window's client area (delta in
// WHEEL_DELTA units of 120 per notch; keys are MK_ flags).
void Wheel(HWND wnd, int x, int y, int delta, WPARAM keys = 0);

// --- Modal windows -----------------------------------------------------------------------

// A message box the plug-in showed: its caption, its static texts and its owner.
struct MessageBoxSeen {
  bool seen = false;
  std::wstring caption, text;
  HWND owner = nullptr;
};

// Runs action on this thread while a timer watches for a message box in the
// modal loop it opens, reads it and dismisses it with OK.
MessageBoxSeen WatchMessageBox(const std::function<void()>& action);

// A common file dialog (open or save) the plug-in showed: its caption, the
// file name it proposed and its owner.
struct FileDialogSeen {
  bool seen = false;
  std::wstring caption, initialName;
  HWND owner = nullptr;
};

// Runs action on this thread while a timer watches for a file dialog in the
// modal loop it opens, reads it, types answer as the file name and confirms
// (an empty answer cancels the dialog instead).
FileDialogSeen WatchFileDialog(const std::function<void()>& action, const std::wstring& answer);

// --- One opening of the editor -----------------------------------------------------------

struct EditorSession {
  virtual ~EditorSession() = default;
  virtual bool IsVst3() const = 0;
  virtual bool Open(HWND host) = 0;
  virtual void Close() = 0;
  virtual SIZE Size() = 0;
  // Resizes an open editor and the host's window to w x h (false where the
  // format cannot). With askConstraint the host first asks the editor for
  // the nearest size it allows and takes that instead.
  virtual bool Resize(HWND, int, int, bool askConstraint = true) {
    (void)askConstraint;
    return false;
  }
  // Sets "Range Min" and then "Range Max" to 0 dB from the UI thread, which
  // the plug-in refuses with a message box (false where the format delivers
  // host parameter changes only with audio blocks).
  virtual bool RefuseRange() { return false; }
  // Processes a signal (the same on both channels) at 44.1 kHz in blocks of
  // 512 while the editor is open, on this thread between its messages;
  // out gets the left output. Processing starts at the first call.
  virtual bool ProcessAudio(const std::vector<double>& in, std::vector<double>& out) = 0;

  // --- The host's side, the same for both formats ---
  // A parameter's normalised value as the host reads it.
  virtual double ParamValue(int index) = 0;
  // The host changes a parameter (automation), on this (the UI) thread.
  // VST3: the value travels with one audio block and goes to the edit
  // controller; VST2: setParameter.
  virtual bool SetParamFromHost(int index, double normalized) = 0;
  // The edit gestures the plug-in reported since the last call, one line
  // each: "begin 4", "perform 4 1.000" (VST2: automate), "end 4".
  virtual std::vector<std::string> TakeEditGestures() = 0;
  // The latency the plug-in reports now (samples).
  virtual int Latency() = 0;
  // Recalls a preset (VST3: the "Preset" parameter; VST2: set program).
  virtual bool SelectPreset(int index) = 0;
  // The current program as the host reads it (VST3: the "Preset" parameter's step).
  virtual int CurrentProgram() = 0;
  // The plug-in's live state as the host would save it (VST3: the
  // component's state; VST2: the program chunk).
  virtual std::vector<uint8_t> SavedState() = 0;
  // Hands the plug-in a state as a host reloading a project does (VST3: the
  // component's setState; VST2: set program chunk); true when it took it.
  virtual bool RestoreState(const std::vector<uint8_t>& state) = 0;
  // Processes a stereo signal (44.1 kHz, blocks of 512) with the editor
  // open, on this (the UI) thread between messages.
  virtual bool Render(const std::vector<double>& inL, const std::vector<double>& inR, std::vector<double>& outL,
                      std::vector<double>& outR) = 0;
  HMODULE module = nullptr;
};

class HostFrame : public HostObject<kit::vst3::IPlugFrame> {
public:
  explicit HostFrame(HWND host) : mHost(host) {}
  // Resizes the host's window to the size asked for and calls the view's
  // onSize with it (granted at once).
  v3::tresult KIT_VST3_CALL resizeView(kit::vst3::IPlugView* view, kit::vst3::ViewRect* r) override;
  std::vector<kit::vst3::ViewRect> requests;  // every size the view asked for

private:
  HWND mHost;
};

class Vst3Session final : public EditorSession {
public:
  ~Vst3Session() override;
  bool Load(const std::wstring& path, std::string& error);
  bool IsVst3() const override { return true; }
  bool Open(HWND host) override;
  void Close() override;
  SIZE Size() override;
  bool Resize(HWND host, int w, int h, bool askConstraint = true) override;
  // The host's content scale factor (IPlugViewContentScaleSupport); false
  // when the view does not take it.
  bool SetContentScale(float factor);
  HostFrame* Frame() const { return mFrame.get(); }
  bool ProcessAudio(const std::vector<double>& in, std::vector<double>& out) override;
  double ParamValue(int index) override;
  bool SetParamFromHost(int index, double normalized) override;
  std::vector<std::string> TakeEditGestures() override;
  int Latency() override;
  bool SelectPreset(int index) override;
  int CurrentProgram() override;
  std::vector<uint8_t> SavedState() override;
  bool RestoreState(const std::vector<uint8_t>& state) override;
  bool Render(const std::vector<double>& inL, const std::vector<double>& inR, std::vector<double>& outL,
              std::vector<double>& outR) override;
  // The open editor's view (what the plug-in hands the host's context menus).
  kit::vst3::IPlugView* View() const { return mView; }

  // The instance, for the host side of a check (its component handler
  // records the edits the editor reports; Start() before processing).
  Vst3Instance& Instance() { return mInstance; }

private:
  Vst3Module mModule;
  v3::IPluginFactory* mFactory = nullptr;
  HostApplication mHostApp{"Tarvo Test Host"};
  Vst3Instance mInstance;
  kit::vst3::IPlugView* mView = nullptr;
  std::unique_ptr<HostFrame> mFrame;
  bool mProcessing = false;
  size_t mGesturesTaken = 0;
};

class Vst2Session final : public EditorSession {
public:
  ~Vst2Session() override;
  bool Load(const std::wstring& path, std::string& error);
  bool IsVst3() const override { return false; }
  bool Open(HWND host) override;
  void Close() override;
  bool RefuseRange() override;
  SIZE Size() override;
  bool ProcessAudio(const std::vector<double>& in, std::vector<double>& out) override;
  double ParamValue(int index) override;
  bool SetParamFromHost(int index, double normalized) override;
  std::vector<std::string> TakeEditGestures() override;
  int Latency() override;
  bool SelectPreset(int index) override;
  int CurrentProgram() override;
  std::vector<uint8_t> SavedState() override;
  bool RestoreState(const std::vector<uint8_t>& state) override;
  bool Render(const std::vector<double>& inL, const std::vector<double>& inR, std::vector<double>& outL,
              std::vector<double>& outR) override;

  // The effect, for the host side of a check (TakeHostCalls() returns what
  // the plug-in called back).
  Vst2Effect& Effect() { return mEffect; }

private:
  Vst2Module mModule;
  Vst2Effect mEffect;
  bool mOpen = false;
};

// Loads a ".vst3" (module file or bundle folder) or ".dll" deliverable;
// null with the reason in error when it cannot.
std::unique_ptr<EditorSession> LoadEditorSession(const std::wstring& pluginPath, std::string& error);

std::string Narrow(const std::wstring& w);
bool EndsWith(const std::wstring& s, const wchar_t* suffix);

}  // namespace testhost
