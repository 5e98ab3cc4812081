#pragma once
// Plain records of the drawing layer: rectangles, colours, text styles,
// blending, stroke options, shadows, mouse modifiers and key presses.
//
// Coordinates are editor units (the editor's unscaled space, origin top left,
// y down). The graphics object maps them to frame pixels with its draw scale
// and screen scale.

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit {

// A rectangle: left, top, right, bottom.
struct IRECT {
  float L = 0.f, T = 0.f, R = 0.f, B = 0.f;

  IRECT() = default;
  IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  // A rectangle of w x h at (x, y).
  static IRECT MakeXYWH(float x, float y, float w, float h) { return IRECT(x, y, x + w, y + h); }

  float W() const { return R - L; }
  float H() const { return B - T; }
  float MW() const { return 0.5f * (L + R); }
  float MH() const { return 0.5f * (T + B); }

  // No area (a zero-size rectangle at a point is empty).
  bool Empty() const { return !(R > L && B > T); }
  // All four values are zero.
  bool AllZero() const { return L == 0.f && T == 0.f && R == 0.f && B == 0.f; }

  // Edges included on every side.
  bool Contains(float x, float y) const { return x >= L && x <= R && y >= T && y <= B; }
  // Left and top edges included, right and bottom excluded.
  bool ContainsHalfOpen(float x, float y) const { return x >= L && x < R && y >= T && y < B; }
  bool Intersects(const IRECT& o) const { return !Empty() && !o.Empty() && o.L < R && o.R > L && o.T < B && o.B > T; }

  IRECT Intersect(const IRECT& o) const {
    IRECT r(std::max(L, o.L), std::max(T, o.T), std::min(R, o.R), std::min(B, o.B));
    if (r.Empty())
      return IRECT();
    return r;
  }
  IRECT Union(const IRECT& o) const {
    if (Empty())
      return o;
    if (o.Empty())
      return *this;
    return IRECT(std::min(L, o.L), std::min(T, o.T), std::max(R, o.R), std::max(B, o.B));
  }
  IRECT GetPadded(float p) const { return IRECT(L - p, T - p, R + p, B + p); }
  IRECT GetTranslated(float x, float y) const { return IRECT(L + x, T + y, R + x, B + y); }
  IRECT GetScaled(float s) const { return IRECT(L * s, T * s, R * s, B * s); }
  // Outward to whole units.
  IRECT GetPixelAligned() const { return IRECT(std::floor(L), std::floor(T), std::ceil(R), std::ceil(B)); }

  bool operator==(const IRECT& o) const { return L == o.L && T == o.T && R == o.R && B == o.B; }
  bool operator!=(const IRECT& o) const { return !(*this == o); }
};

// A colour: alpha, red, green, blue, each 0..255 (not premultiplied).
struct IColor {
  int A = 255, R = 0, G = 0, B = 0;

  IColor() = default;
  IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}

  bool operator==(const IColor& o) const { return A == o.A && R == o.R && G == o.G && B == o.B; }
  bool operator!=(const IColor& o) const { return !(*this == o); }

  IColor WithOpacity(float opacity) const {
    return IColor(std::clamp(static_cast<int>(std::lround(A * opacity)), 0, 255), R, G, B);
  }
};

const IColor COLOR_TRANSPARENT(0, 0, 0, 0);
const IColor COLOR_BLACK(255, 0, 0, 0);
const IColor COLOR_WHITE(255, 255, 255, 255);
const IColor COLOR_GRAY(255, 127, 127, 127);
const IColor COLOR_RED(255, 255, 0, 0);
const IColor COLOR_GREEN(255, 0, 255, 0);
const IColor COLOR_BLUE(255, 0, 0, 255);

// How a drawing operation combines with what is already drawn.
enum class EBlend {
  Default, // source over destination
};

// A blend: kind and weight (0..1, scales the source's opacity).
struct IBlend {
  EBlend mMethod = EBlend::Default;
  float mWeight = 1.f;

  IBlend() = default;
  explicit IBlend(EBlend method, float weight = 1.f) : mMethod(method), mWeight(std::clamp(weight, 0.f, 1.f)) {}
};

inline float BlendWeight(const IBlend* pBlend) { return pBlend ? std::clamp(pBlend->mWeight, 0.f, 1.f) : 1.f; }

// Horizontal text alignment: 0 left edge, 1 centre, 2 right edge.
enum class EAlign { Near = 0, Center = 1, Far = 2 };
// Vertical text alignment: 0 top, 1 middle, 2 bottom.
enum class EVAlign { Top = 0, Middle = 1, Bottom = 2 };

const IColor DEFAULT_TEXT_FGCOLOR = COLOR_BLACK;
const IColor DEFAULT_TEXTENTRY_BGCOLOR = COLOR_WHITE;
const IColor DEFAULT_TEXTENTRY_FGCOLOR = COLOR_BLACK;
constexpr float DEFAULT_TEXT_SIZE = 14.f;
constexpr int FONT_LEN = 64;

// A text style. The font is named as it was loaded (LoadFont). The angle is
// kept with the style; text is drawn upright.
struct IText {
  float mSize = DEFAULT_TEXT_SIZE;
  IColor mFGColor = DEFAULT_TEXT_FGCOLOR;
  IColor mTextEntryBGColor = DEFAULT_TEXTENTRY_BGCOLOR;
  IColor mTextEntryFGColor = DEFAULT_TEXTENTRY_FGCOLOR;
  char mFont[FONT_LEN] = {};
  float mAngle = 0.f;
  EAlign mAlign = EAlign::Center;
  EVAlign mVAlign = EVAlign::Middle;

  IText() = default;
  IText(float size, const IColor& color, const char* fontID = nullptr, EAlign align = EAlign::Center,
        EVAlign valign = EVAlign::Middle, float angle = 0.f, const IColor& TEBGColor = DEFAULT_TEXTENTRY_BGCOLOR,
        const IColor& TEFGColor = DEFAULT_TEXTENTRY_FGCOLOR)
      : mSize(size), mFGColor(color), mTextEntryBGColor(TEBGColor), mTextEntryFGColor(TEFGColor), mAngle(angle),
        mAlign(align), mVAlign(valign) {
    SetFont(fontID);
  }

  // Copies up to 63 characters of the name.
  void SetFont(const char* fontID) {
    std::memset(mFont, 0, sizeof(mFont));
    if (fontID) {
      std::size_t n = std::min<std::size_t>(std::strlen(fontID), FONT_LEN - 1);
      std::memcpy(mFont, fontID, n);
    }
  }
};

// A fill or stroke pattern: a solid colour.
struct IPattern {
  IColor mColor;
  IPattern() = default;
  IPattern(const IColor& color) : mColor(color) {} // implicit: a colour is a solid pattern
};

enum class ELineJoin { Miter };
enum class ELineCap { Butt };

// Stroke options: joins are mitred up to the miter limit (ratio of the miter
// length to the stroke thickness), bevelled beyond it; ends are cut square at
// the end points.
struct IStrokeOptions {
  ELineJoin mJoinOption = ELineJoin::Miter;
  ELineCap mCapOption = ELineCap::Butt;
  float mMiterLimit = 10.f;
};

// A drop shadow for a layer: the layer's opacity mask blurred over blurSize
// units, moved by the offset, painted with the pattern at the opacity, under
// the layer's own picture (when drawForeground) or instead of it.
struct IShadow {
  IPattern mPattern = IPattern(COLOR_BLACK);
  float mBlurSize = 0.f;
  float mXOffset = 0.f, mYOffset = 0.f;
  float mOpacity = 1.f;
  bool mDrawForeground = true;

  IShadow() = default;
  IShadow(const IPattern& pattern, float blurSize, float xOffset, float yOffset, float opacity,
          bool drawForeground = true)
      : mPattern(pattern), mBlurSize(blurSize), mXOffset(xOffset), mYOffset(yOffset), mOpacity(opacity),
        mDrawForeground(drawForeground) {}
};

// Mouse buttons and keys held with a mouse event.
struct IMouseMod {
  bool L = false, R = false, S = false, C = false, A = false;

  IMouseMod() = default;
  IMouseMod(bool l, bool r = false, bool s = false, bool c = false, bool a = false) : L(l), R(r), S(s), C(c), A(a) {}
};

// A key press: the Win32 virtual-key code first, then the character typed
// (UTF-8, empty for keys without one) and the modifier keys.
struct IKeyPress {
  int VK = 0;
  char utf8[5] = {};
  bool S = false, C = false, A = false;

  IKeyPress() = default;
  IKeyPress(const char* character, int vk, bool s = false, bool c = false, bool a = false) : VK(vk), S(s), C(c), A(a) {
    if (character) {
      std::size_t n = std::min<std::size_t>(std::strlen(character), sizeof(utf8) - 1);
      std::memcpy(utf8, character, n);
    }
  }
};

// Win32 virtual-key codes the kit looks at.
enum EVirtualKey : int {
  kVK_BACK = 0x08,
  kVK_TAB = 0x09,
  kVK_RETURN = 0x0D,
  kVK_SHIFT = 0x10,
  kVK_CONTROL = 0x11,
  kVK_ESCAPE = 0x1B,
  kVK_SPACE = 0x20,
  kVK_PRIOR = 0x21,
  kVK_NEXT = 0x22,
  kVK_END = 0x23,
  kVK_HOME = 0x24,
  kVK_LEFT = 0x25,
  kVK_UP = 0x26,
  kVK_RIGHT = 0x27,
  kVK_DOWN = 0x28,
  kVK_INSERT = 0x2D,
  kVK_DELETE = 0x2E,
};

// Mouse cursor shapes (the numbers are the kit's cursor identifiers).
enum class ECursor : int {
  ARROW = 0,
  IBEAM,
  WAIT,
  CROSS,
  UPARROW,
  SIZENWSE,
  SIZENESW,
  SIZEWE,
  SIZENS,
  SIZEALL,
  INO,
  HAND,
  APPSTARTING,
  HELP,
};

// Drag direction of knobs and sliders.
enum class EDirection { Vertical, Horizontal };

} // namespace kit
