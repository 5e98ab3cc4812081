#pragma once
// The graphics object of an editor: the drawing operations (a software
// renderer into a premultiplied RGBA frame), the cached images and fonts,
// drawing layers, the control list with its event routing, and the abstract
// platform part (window, cursor, message box, file dialog, resources) that a
// backend implements: IGraphicsWin on Windows, IGraphicsHeadless for tests.
//
// Coordinates are editor units: the editor's size at draw scale 1, origin top
// left, y down. The frame has (width x height) x draw scale x screen scale
// pixels; every drawing operation scales with it.
//
// Threading: UI thread only (the editor window's thread), like every control.

#include "kit/core/IPlugConstants.h"
#include "kit/graphics/IBitmap.h"
#include "kit/graphics/IFont.h"
#include "kit/graphics/IGraphicsStructs.h"
#include "kit/graphics/ILayer.h"
#include "kit/graphics/IRaster.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class IControl;
class IEditorDelegate;
class IPopupMenu;
class IPopupMenuControl;
class ITextEntryControl;

constexpr int kNoTag = -1;

// What a file dialog does.
enum class EFileAction { Open, Save };

class IGraphics {
public:
  // w x h: the editor's size in editor units; fps: frames per second of the
  // platform's redraw timer; scale: the initial draw scale. The window may be
  // sized between half and double the editor's size (draw scale 0.5 to 2).
  IGraphics(IEditorDelegate& dlg, int w, int h, int fps = 60, float scale = 1.f);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  IEditorDelegate* GetDelegate() const { return mDelegate; }

  // ===== Size and scale =====================================================
  int Width() const { return mWidth; }   // editor units
  int Height() const { return mHeight; } // editor units
  int FPS() const { return mFPS; }
  float GetDrawScale() const { return mDrawScale; }
  float GetScreenScale() const { return mScreenScale; }
  float GetTotalScale() const { return mDrawScale * mScreenScale; }
  // Window size in logical pixels (editor size x draw scale).
  int WindowWidth() const;
  int WindowHeight() const;
  IRECT GetBounds() const { return IRECT(0.f, 0.f, static_cast<float>(mWidth), static_cast<float>(mHeight)); }

  // Limits of the window size; the draw scale follows from the window width.
  void SetSizeConstraints(int widthLo, int widthHi, int heightLo, int heightHi);
  float GetMinDrawScale() const;
  float GetMaxDrawScale() const;
  // Sets the draw scale (held to the size limits). Controls get OnRescale and
  // the whole editor is redrawn; layers recorded at the old scale are refused
  // by CheckLayer from now on.
  void SetDrawScale(float scale);
  // Sets the scale of the screen (pixels per logical pixel).
  void SetScreenScale(float scale);
  // The area of the host's window that the editor's window covers, in
  // pixels (0 x 0: none). The platform window covers that area and at least
  // the frame; the editor is drawn at its top-left and the rest is painted.
  void SetWindowArea(int width, int height);
  // Size of the platform window in pixels.
  int PlatformWindowWidth() const;
  int PlatformWindowHeight() const;

  // ===== Drawing =============================================================
  void FillRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend = nullptr);
  // The outline of a rectangle, centred on its edges.
  void DrawRect(const IColor& color, const IRECT& bounds, const IBlend* pBlend = nullptr, float thickness = 1.f);
  void DrawLine(const IColor& color, float x1, float y1, float x2, float y2, const IBlend* pBlend = nullptr,
                float thickness = 1.f);
  void FillCircle(const IColor& color, float cx, float cy, float r, const IBlend* pBlend = nullptr);
  // A circle's outline, centred on the radius.
  void DrawCircle(const IColor& color, float cx, float cy, float r, const IBlend* pBlend = nullptr,
                  float thickness = 1.f);

  // Paths: sub-paths of straight segments, stroked or filled (non-zero rule).
  void PathClear();
  void PathMoveTo(float x, float y);
  void PathLineTo(float x, float y);
  void PathClose();
  // Strokes and clears the path.
  void PathStroke(const IPattern& pattern, float thickness, const IStrokeOptions& options = IStrokeOptions(),
                  const IBlend* pBlend = nullptr);
  // Fills and clears the path.
  void PathFill(const IPattern& pattern, const IBlend* pBlend = nullptr);

  // Draws the part of the bitmap whose top-left corner is (srcX, srcY) (in
  // the bitmap's editor units) into bounds, at the size of bounds, clipped to
  // the image.
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int srcX, int srcY, const IBlend* pBlend = nullptr);
  // Draws frame 1..N of the bitmap (frames stacked top to bottom, or side by
  // side) from the top-left corner of bounds, clipped to bounds and to the
  // frame. Frames outside 1..N are held to it.
  void DrawBitmap(const IBitmap& bitmap, const IRECT& bounds, int frame, const IBlend* pBlend = nullptr);

  // Draws one line of text. Horizontal alignment places it at the left edge,
  // the centre or the right edge of bounds; vertical alignment puts the
  // font's ascender line at the top, the middle between ascender and
  // descender lines at the middle, or the descender line at the bottom. A
  // zero-size rectangle at a point with both alignments 1 centres the text on
  // the point. An empty text or an unknown font draws nothing.
  void DrawText(const IText& text, const char* str, const IRECT& bounds, const IBlend* pBlend = nullptr);
  // Draws the text as DrawText does, but nothing of it outside bounds: a text
  // wider than bounds starts at their left edge and is cut at the right.
  void DrawTextClipped(const IText& text, const char* str, const IRECT& bounds, const IBlend* pBlend = nullptr);
  // The text shortened to fit width (editor units): the whole text when it
  // fits, otherwise as many of its first characters as fit followed by an
  // ellipsis ("\u2026"), or the ellipsis alone.
  std::string EllipsizeText(const IText& text, const char* str, float width) const;
  // Width of the text in editor units; bounds gets the rectangle DrawText
  // would fill (advance width x line height) for the same alignment.
  float MeasureText(const IText& text, const char* str, IRECT& bounds) const;
  // Pen positions (editor units from the text's start) after each code point.
  void MeasureGlyphPositions(const IText& text, const char* str, std::vector<float>& positions) const;

  // ===== Layers ================================================================
  // Starts recording into a new offscreen bitmap covering r; drawing goes
  // there until EndLayer. Layers may nest. A layer being replaced may be
  // handed in: its bitmap is cleared and recorded into again when it has the
  // size needed, which spares a large allocation for every re-recording.
  void StartLayer(IControl* pOwner, const IRECT& r, ILayerPtr previous = nullptr);
  // Ends the recording started last and yields the layer.
  ILayerPtr EndLayer();
  // True when the layer exists, is not marked invalid and was recorded at the
  // present draw scale and screen scale.
  bool CheckLayer(const ILayerPtr& layer) const;
  void DrawLayer(const ILayerPtr& layer, const IBlend* pBlend = nullptr);
  // Draws the layer's pixels moved by whole device pixels (dx, dy) from
  // where it was recorded, one to one: a small picture recorded once and
  // stamped in many places. Nothing is drawn for a layer recorded at another
  // scale.
  void DrawLayerMoved(const ILayerPtr& layer, int dx, int dy, const IBlend* pBlend = nullptr);
  // Puts a drop shadow under (or instead of) the layer's picture.
  void ApplyLayerDropShadow(ILayerPtr& layer, const IShadow& shadow);

  // ===== Resources ================================================================
  // Loads an image resource (PNG) by file name, cached by name and scale. A
  // missing or undecodable image gives an empty record (no image, size 0).
  IBitmap LoadBitmap(const char* name, int nStates = 1, bool framesAreHorizontal = false, int targetScale = 0);
  // Makes a bitmap record of pixels owned by the image cache.
  IBitmap LoadBitmapFromPixels(const char* name, std::unique_ptr<APIBitmap> pixels, int nStates = 1,
                               bool framesAreHorizontal = false);
  // Loads a font resource (TTF) by file name and registers it under fontID.
  bool LoadFont(const char* fontID, const char* fileName);
  bool LoadFont(const char* fontID, const void* data, int dataSize);
  bool HasFont(const char* fontID) const { return mFonts.HasFont(fontID); }

  // Resource lookup: the bytes of the resource called name, of the type given
  // by its extension in capitals ("PNG", "TTF"). The default asks the
  // resource loader; backends may find resources their own way. Resources
  // of fewer than 8 bytes count as missing.
  using ResourceLoaderFunc = std::function<bool(const char* name, const char* type, std::vector<uint8_t>& data)>;
  void SetResourceLoader(ResourceLoaderFunc loader) { mResourceLoader = std::move(loader); }
  virtual bool LoadResource(const char* name, const char* type, std::vector<uint8_t>& data);

  // ===== Controls ==================================================================
  // Attaches a control at the end of the list, which owns it from then on:
  // gives it this graphics object and the delegate, calls OnInit, OnResize
  // and OnRescale, stores the tag and group. Returns the control.
  IControl* AttachControl(IControl* pControl, int tag = kNoTag, const char* group = "");
  // The same, but the control becomes the first entry (the background).
  IControl* AttachBackgroundControl(IControl* pControl);
  // The drawn text entry and popup menu, drawn above every control while
  // shown; a second call does nothing.
  void AttachTextEntryControl();
  void AttachPopupMenuControl(const IText& text = IText(), const IRECT& bounds = IRECT());
  ITextEntryControl* GetTextEntryControl() const { return mTextEntryControl.get(); }
  IPopupMenuControl* GetPopupMenuControl() const { return mPopupMenuControl.get(); }

  int NControls() const { return static_cast<int>(mControls.size()); }
  IControl* GetControl(int idx) const;
  // The first control with the tag, or nullptr.
  IControl* GetControlWithTag(int tag) const;
  int GetControlIdx(const IControl* pControl) const;
  // Deletes every control (the text entry and popup menu included).
  void RemoveAllControls();
  void ForAllControls(const std::function<void(IControl&)>& func);

  void EnableMouseOver(bool enable) { mEnableMouseOver = enable; }
  bool MouseOverEnabled() const { return mEnableMouseOver; }
  void EnableTooltips(bool enable) { mEnableTooltips = enable; }
  bool TooltipsEnabled() const { return mEnableTooltips; }

  // ===== Text entry and menus ======================================================
  // Opens the drawn text entry for the control over bounds with the text;
  // Enter commits (a value bound to a parameter is set from the text, else
  // the control's OnTextEntered gets it), Esc closes without a call.
  void CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str = "",
                       int valIdx = 0);
  // Opens the menu for the control at bounds; when it closes the control's
  // OnMenuChoice gets the menu (its chosen item set) or nullptr, and valIdx.
  void CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx = 0);
  // Prompts for a new value of the control's value valIdx: a menu of the
  // parameter's value names for lists, a text entry otherwise.
  void PromptUserInput(IControl& control, const IRECT& bounds, int valIdx = 0);

  // Called by the text entry and the popup menu when they close.
  void SetControlValueAfterTextEdit(const char* str);
  void ClearInTextEntryControl();
  void SetControlValueAfterPopupMenu(IPopupMenu* pMenu);
  bool TextEntryIsShown() const;
  // The control the open text entry edits a value of; null when none is open.
  IControl* GetControlInTextEntry() const { return TextEntryIsShown() ? mInTextEntry : nullptr; }
  bool PopupMenuIsShown() const;

  // ===== Events (the backend calls these, in editor units) =========================
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod);
  // A double click (the second press of it). Returns true when a control took it.
  bool OnMouseDblClick(float x, float y, const IMouseMod& mod);
  // The mouse moved without a button held. Returns true over a control.
  bool OnMouseOver(float x, float y, const IMouseMod& mod);
  // The mouse left the window.
  void OnMouseOut();
  // d: whole wheel notches, positive away from the user.
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d);
  // Returns true when a control handled the key.
  bool OnKeyDown(float x, float y, const IKeyPress& key);

  // The control under the point that takes a press (text entry and popup
  // menu first while shown, then the list from last to first, hidden ones
  // and those ignoring the mouse skipped), or nullptr. With mouseOver the
  // background (control 0) is skipped.
  IControl* GetMouseControl(float x, float y, bool mouseOver = false) const;
  IControl* GetCapturedControl() const { return mCapturedControl; }
  bool ControlIsCaptured(const IControl* pControl) const { return pControl && pControl == mCapturedControl; }
  IControl* GetMouseOverControl() const { return mMouseOverControl; }
  void ReleaseMouseCapture();
  // The press a control holds ended without its release (another window
  // took the mouse, the system cancelled the mode, another button was
  // pressed, the editor closes): the press's edits end, the control loses
  // the press, and a pointer hidden during the drag shows again where it was.
  void CancelMouseCapture();

  // A right press on a control bound to a parameter does not reach the
  // control: it goes here (editor units) when a function is set, else to the
  // delegate's PopupHostContextMenuForParam (window pixels), where the
  // format may show the host's menu of the parameter.
  using HostContextMenuFunc = std::function<void(int paramIdx, float x, float y)>;
  void SetHostContextMenuFunc(HostContextMenuFunc func) { mHostContextMenuFunc = std::move(func); }

  // Values from the plug-in side reach the controls bound to the parameter.
  void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized);

  // ===== Frames ===================================================================
  // Collects the areas of the dirty controls; true when there is any.
  bool IsDirty(std::vector<IRECT>& rects);
  // Redraws the areas (editor units): clears them, draws the controls that
  // meet them (background first, text entry and popup menu last), clipped.
  void Draw(const std::vector<IRECT>& rects);
  // One frame: draws what is dirty. Returns the areas drawn.
  std::vector<IRECT> DrawDirty();
  // Redraws the whole editor.
  void DrawAll();
  void SetAllControlsDirty();
  // The frame the controls are drawn into.
  const APIBitmap& GetFrame() const { return *mFrame; }
  APIBitmap& GetFrame() { return *mFrame; }

  // ===== Platform =================================================================
  // Opens the platform window in the parent; returns the native window.
  virtual void* OpenWindow(void* pParent) = 0;
  virtual void CloseWindow() = 0;
  // The native window (HWND on Windows), or nullptr when none is open.
  virtual void* GetWindow() const = 0;
  bool WindowIsOpen() const { return GetWindow() != nullptr; }

  // Sets the cursor shape; returns the previous one.
  virtual ECursor SetMouseCursor(ECursor cursor = ECursor::ARROW);
  ECursor GetMouseCursor() const { return mCursor; }
  // Hides the pointer (lock: keep it where it is and put it back there when
  // shown again) or shows it again.
  virtual void HideMouseCursor(bool hide = true, bool lock = true) = 0;

  // A modal message box owned by the window that holds the editor.
  virtual EMsgBoxResult ShowMessageBox(const char* text, const char* caption, EMsgBoxType type,
                                       EMsgBoxIcon icon = kMB_NoIcon) = 0;
  // A modal file dialog. fileName: initial name in, chosen full path out;
  // path: initial folder in, folder of the chosen file out (drive and
  // directory). filter: '|'-separated description and pattern pairs. Save
  // asks before overwriting, Open accepts existing files only. On cancel, or
  // without a window, fileName becomes empty and path stays.
  virtual void PromptForFile(std::string& fileName, std::string& path, EFileAction action, const char* filter) = 0;
  // Opens an address with the platform's default handler. With a
  // confirmation text the user is asked first; with an error text a failure
  // is shown. Returns true when it was opened.
  virtual bool OpenURL(const char* url, const char* windowTitle = nullptr, const char* confirmMsg = nullptr,
                       const char* errMsgOnFailure = nullptr) = 0;

protected:
  // The frame was resized (scale change); backends adjust their window.
  virtual void PlatformResize() {}

private:
  friend class IGraphicsTest;

  struct Target {
    APIBitmap* bitmap;
    int originX, originY; // the bitmap's top-left on the frame's pixel grid
    IPixelClip clip;      // in the bitmap's pixels
  };
  struct PendingLayer {
    std::unique_ptr<APIBitmap> bitmap;
    IRECT bounds;
    IControl* owner;
    int originX, originY;
    IPixelClip savedClip;
  };
  struct PathPoint {
    float x, y;
  };
  struct SubPath {
    std::vector<PathPoint> points;
    bool closed = false;
  };

  // Units to pixels of the current target.
  double PX(float x) const { return static_cast<double>(x) * GetTotalScale() - mTarget.originX; }
  double PY(float y) const { return static_cast<double>(y) * GetTotalScale() - mTarget.originY; }
  // Pixel clip of an editor rectangle (outward) on the current target.
  IPixelClip ClipOf(const IRECT& r) const;
  IPixelClip Intersect(const IPixelClip& a, const IPixelClip& b) const;
  void ResizeFrame();
  void FillPolygonUnits(const std::vector<std::vector<PathPoint>>& contours, const IColor& color, float weight);
  void StrokeSubPath(IRasterizer& raster, const SubPath& sp, double halfWidth, float miterLimit) const;
  void DrawControl(IControl& control, const IRECT& area);
  // The bitmap's pixels resampled frame by frame to the present scale, or
  // nullptr when the frames do not map to whole pixels (then drawing
  // resamples on the fly). Cached until the scale changes.
  const APIBitmap* ScaledPixels(const IBitmap& bitmap);
  void DrawBitmapPart(const IBitmap& bitmap, double srcX, double srcY, const IRECT& dest, const IBlend* pBlend);
  void CheckMouseOver(float x, float y, const IMouseMod& mod);

  IEditorDelegate* mDelegate;
  int mWidth;
  int mHeight;
  int mFPS;
  float mDrawScale = 1.f;
  float mScreenScale = 1.f;
  int mMinWidth, mMaxWidth, mMinHeight, mMaxHeight;
  int mAreaWidth = 0, mAreaHeight = 0;

  std::unique_ptr<APIBitmap> mFrame;
  Target mTarget{};
  std::vector<Target> mTargetStack;
  std::vector<PendingLayer> mLayerStack;
  IRasterizer mRaster;
  IFontCache mFonts;
  std::vector<SubPath> mPath;

  std::map<std::string, std::unique_ptr<APIBitmap>> mBitmapCache;
  std::map<const APIBitmap*, std::unique_ptr<APIBitmap>> mScaledBitmaps;
  ResourceLoaderFunc mResourceLoader;
  HostContextMenuFunc mHostContextMenuFunc;

  std::vector<std::unique_ptr<IControl>> mControls;
  std::unique_ptr<ITextEntryControl> mTextEntryControl;
  std::unique_ptr<IPopupMenuControl> mPopupMenuControl;
  IControl* mCapturedControl = nullptr;
  std::vector<int> mCapturedParams; // parameters whose edit began at the press
  IControl* mMouseOverControl = nullptr;
  IControl* mInTextEntry = nullptr;
  int mTextEntryValIdx = 0;
  IControl* mInPopupMenu = nullptr;
  int mPopupMenuValIdx = 0;
  std::unique_ptr<IPopupMenu> mPromptPopupMenu;
  bool mEnableMouseOver = false;
  bool mEnableTooltips = false;
  ECursor mCursor = ECursor::ARROW;
};

} // namespace kit
