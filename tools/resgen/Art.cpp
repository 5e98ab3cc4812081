/*
 * Draws the editor's bitmaps in code: the background, the dialog overlays, the lit and pressed
 * states of buttons, and the frame strips for the switch and the knob. EditorImages returns one
 * entry per image, each with a file name, a width, a height and a function that draws into an
 * IGraphics. The helpers all work through the same IGraphics path calls. PathRoundRect builds the
 * current path and the callers fill it, so a new path must not be started between those two steps.
 * SlotButton, PresetBar and HelpButton draw both the resting look in the background and the lit or
 * pressed images. Because one function draws both, the two looks stay pixel-aligned, and a change
 * to either one changes both.
 */
#include "tools/resgen/Art.h"

#include "tools/resgen/MeterColours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace resgen {

using kit::EAlign;
using kit::EVAlign;
using kit::IColor;
using kit::IGraphics;
using kit::IRECT;
using kit::IText;

namespace {

// Used only for angles: the corner arcs of the rounded rectangles and the knob's ring and pointer.
constexpr float kPi = 3.14159265358979f;
// Every label and link is drawn with this font, so it must be loaded in the IGraphics before any
// draw function runs.
constexpr const char* kFont = "Roboto-Regular";

// Palette: a dark editor with one cyan accent (the curve's colour).
const IColor kBackTop(255, 38, 42, 46);
// Colours are given as alpha, red, green, blue, the same order Mix reads them in. Every colour
// here is fully opaque except kVeil.
const IColor kBackBottom(255, 25, 28, 31);
const IColor kTitleTop(255, 48, 53, 58);
const IColor kTitleBottom(255, 37, 41, 45);
const IColor kPanel(255, 22, 25, 28);
const IColor kPanelBorder(255, 47, 52, 57);
const IColor kGraph(255, 14, 16, 20);        // the curve display's own background
const IColor kField(255, 27, 31, 33);        // the text entry's background
const IColor kFieldBorder(255, 62, 68, 74);
const IColor kButton(255, 46, 51, 56);
const IColor kButtonHighlight(255, 64, 70, 77);
const IColor kButtonPressed(255, 30, 112, 142);
const IColor kButtonPressedHighlight(255, 58, 160, 200);
const IColor kEdge(255, 13, 15, 17);
const IColor kText(255, 222, 229, 233);
const IColor kTextDim(255, 151, 164, 172);
const IColor kTextFaint(255, 104, 113, 121);
const IColor kAccent(255, 58, 205, 253);
// kVeil is the only partly transparent colour. DialogPanel lays it over the whole 700 x 450 image
// to darken what lies behind a dialog.
const IColor kVeil(153, 0, 0, 0);

// Interpolates each channel, alpha included, linearly and rounds it to the nearest integer. t = 0
// gives a, t = 1 gives b, and t = 0.13 moves 13% of the way toward b.
IColor Mix(const IColor& a, const IColor& b, float t) {
  auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return IColor(m(a.A, b.A), m(a.R, b.R), m(a.G, b.G), m(a.B, b.B));
}

// Text of one line; the rectangle may have zero size (then it is the anchor
// point for the alignments).
void Label(IGraphics& g, const char* str, float x, float y, float size, const IColor& colour,
           EAlign align = EAlign::Center, EVAlign valign = EVAlign::Middle) {
  // With a zero-size rectangle at (x, y), align and valign decide which edge or centre of the text
  // sits on that point. EAlign::Far therefore right-aligns labels against x.
  IText style(size, colour, kFont, align, valign);
  g.DrawText(style, str, IRECT(x, y, x, y));
}

// Fills the rectangle one row at a time. int(H) rows run from top (row 0) to bottom (the last
// row). A one-row rectangle gets only the top colour, and a height under 1 draws nothing.
void VerticalGradient(IGraphics& g, const IRECT& r, const IColor& top, const IColor& bottom) {
  const int rows = static_cast<int>(r.H());
  for (int i = 0; i < rows; ++i) {
    const float t = rows > 1 ? static_cast<float>(i) / (rows - 1) : 0.f;
    g.FillRect(Mix(top, bottom, t), IRECT(r.L, r.T + i, r.R, r.T + i + 1));
  }
}

// A rounded rectangle as the current path (quarter circles of 8 segments).
void PathRoundRect(IGraphics& g, const IRECT& r, float radius) {
  // Clamping the radius to half the width and half the height keeps the arcs of opposite corners
  // from crossing on a small or thin rectangle.
  radius = std::min({radius, 0.5f * r.W(), 0.5f * r.H()});
  g.PathClear();
  // Each corner holds its arc centre and start angle. With y pointing down, -pi/2 points up, so
  // the arcs run clockwise from the top-right corner.
  const std::array<std::array<float, 3>, 4> corners = {{
      {r.R - radius, r.T + radius, -0.5f * kPi},
      {r.R - radius, r.B - radius, 0.f},
      {r.L + radius, r.B - radius, 0.5f * kPi},
      {r.L + radius, r.T + radius, kPi},
  }};
  // Each corner adds 9 points (k = 0 to 8), 36 in all. The straight edges come from the lines
  // joining the last point of one arc to the first point of the next.
  bool first = true;
  for (const auto& c : corners) {
    for (int k = 0; k <= 8; ++k) {
      const float a = c[2] + 0.5f * kPi * k / 8.f;
      const float x = c[0] + radius * std::cos(a), y = c[1] + radius * std::sin(a);
      if (first)
        g.PathMoveTo(x, y);
      else
        g.PathLineTo(x, y);
      first = false;
    }
  }
  g.PathClose();
}

// Fills the current path, which PathRoundRect has just replaced.
void FillRoundRect(IGraphics& g, const IRECT& r, float radius, const IColor& colour) {
  PathRoundRect(g, r, radius);
  g.PathFill(colour);
}

// A raised button face: fill, a lighter top line and a dark outline.
void ButtonFace(IGraphics& g, const IRECT& r, float radius, bool pressed) {
  // The face is an outer round rect in kEdge with the fill inset by 1 unit. That leaves a 1-unit
  // outline, and the inner radius shrinks by 1 so the outline stays even.
  FillRoundRect(g, r, radius, kEdge);
  FillRoundRect(g, r.GetPadded(-1.f), std::max(0.f, radius - 1.f), pressed ? kButtonPressed : kButton);
  g.DrawLine(pressed ? kButtonPressedHighlight : kButtonHighlight, r.L + radius, r.T + 1.5f, r.R - radius,
             r.T + 1.5f);
}

// The three corners are filled as one closed path, replacing any current path.
void Triangle(IGraphics& g, float x1, float y1, float x2, float y2, float x3, float y3, const IColor& colour) {
  g.PathClear();
  g.PathMoveTo(x1, y1);
  g.PathLineTo(x2, y2);
  g.PathLineTo(x3, y3);
  g.PathClose();
  g.PathFill(colour);
}

// The same two-layer inset as ButtonFace: the border colour shows as a 1-unit frame around the
// panel fill.
void Panel(IGraphics& g, const IRECT& r) {
  FillRoundRect(g, r, 4.f, kPanelBorder);
  FillRoundRect(g, r.GetPadded(-1.f), 3.f, kPanel);
}

// A value field: its rectangle filled like the text entry, framed outside.
void Field(IGraphics& g, const IRECT& r) {
  // Padding by +1 grows the rectangle, so the border lies outside r and r keeps the full entry
  // area.
  g.FillRect(kFieldBorder, r.GetPadded(1.f));
  g.FillRect(kField, r);
}

// ---------------------------------------------------------------------------
// Shared pieces: drawn into the background at rest and into the pressed or
// lit images, so both looks line up exactly.

// Button i (0..7, A..H) of the curve-slot selector with its top-left corner
// at (x, y): 17 x 18.
void SlotButton(IGraphics& g, float x, float y, int i, bool lit) {
  // The selector strip in the background is 153 wide and starts at (260, 6). Buttons are placed 19
  // units apart (17 wide plus a 2-unit gap), with the first one 1 unit inside the strip.
  const IRECT r(x, y, x + 17.f, y + 18.f);
  if (lit) {
    FillRoundRect(g, r, 2.5f, Mix(kAccent, kEdge, 0.15f));
    FillRoundRect(g, r.GetPadded(-1.f), 1.5f, kAccent);
    g.DrawLine(Mix(kAccent, kText, 0.6f), r.L + 2.f, r.T + 1.5f, r.R - 2.f, r.T + 1.5f);
  } else {
    ButtonFace(g, r, 2.5f, false);
  }
  // A two-char array holding the letter and a terminating zero. i = 2 gives "C".
  const char letter[2] = {static_cast<char>('A' + i), 0};
  Label(g, letter, r.MW(), r.MH(), 12.f, lit ? kGraph : kTextDim);
}

// The preset bar with its left edge at x and top at y (236 x 21): previous
// button (20), name (177), next button (19), actions button (20).
// pressedRegion: 0, 2 or 3 draws that button pressed; -1 none.
void PresetBar(IGraphics& g, float x, float y, int pressedRegion) {
  // The four regions split the 236 width as 0-20, 20-197, 197-216 and 216-236. Each region is
  // inset 1 unit at top and bottom to leave the dark edge showing.
  const IRECT bar(x, y, x + 236.f, y + 21.f);
  FillRoundRect(g, bar, 3.f, kEdge);
  const std::array<std::pair<float, float>, 4> regions = {{{0.f, 20.f}, {20.f, 197.f}, {197.f, 216.f}, {216.f, 236.f}}};
  for (int k = 0; k < 4; ++k) {
    const IRECT r(x + regions[k].first, y + 1.f, x + regions[k].second, y + 20.f);
    // Only the outermost sides, left of region 0 and right of region 3, are inset 1 unit. The
    // inner sides meet the separators drawn at the end.
    const IRECT inner(k == 0 ? r.L + 1.f : r.L, r.T, k == 3 ? r.R - 1.f : r.R, r.B);
    // Region 1 is the name field: a flat fill with no button face and no glyph.
    if (k == 1) {
      g.FillRect(kField, inner);
      continue;
    }
    const bool pressed = k == pressedRegion;
    // Outer buttons have rounded outer corners: fill a rounded shape and
    // square off the inner side.
    FillRoundRect(g, inner, 2.f, pressed ? kButtonPressed : kButton);
    // A 3-unit square strip covers the rounded corners on the inner side, so only the bar's outer
    // ends stay rounded. Region 2 lies between other regions and is filled square all over.
    if (k == 0)
      g.FillRect(pressed ? kButtonPressed : kButton, IRECT(inner.R - 3.f, inner.T, inner.R, inner.B));
    else if (k == 3)
      g.FillRect(pressed ? kButtonPressed : kButton, IRECT(inner.L, inner.T, inner.L + 3.f, inner.B));
    else
      g.FillRect(pressed ? kButtonPressed : kButton, inner);
    // The highlight sits half a unit below the inner top, giving a one-unit lit line along the top
    // edge.
    g.DrawLine(pressed ? kButtonPressedHighlight : kButtonHighlight, inner.L + 1.f, inner.T + 0.5f, inner.R - 1.f,
               inner.T + 0.5f);
    // Region 0 gets a left-pointing arrow, region 2 a right-pointing one, and region 3 a downward
    // triangle.
    const IColor glyph = pressed ? kText : kTextDim;
    const float cx = r.MW(), cy = r.MH();
    if (k == 0)
      Triangle(g, cx - 3.f, cy, cx + 2.5f, cy - 4.5f, cx + 2.5f, cy + 4.5f, glyph);
    else if (k == 2)
      Triangle(g, cx + 3.f, cy, cx - 2.5f, cy - 4.5f, cx - 2.5f, cy + 4.5f, glyph);
    else
      Triangle(g, cx - 4.5f, cy - 2.f, cx + 4.5f, cy - 2.f, cx, cy + 3.f, glyph);
  }
  // Separators between the regions.
  for (float sx : {20.f, 197.f, 216.f})
    g.FillRect(kEdge, IRECT(x + sx - 0.5f, y + 1.f, x + sx + 0.5f, y + 20.f));
}

// The help button (22 x 21) at (x, y).
void HelpButton(IGraphics& g, float x, float y, bool pressed) {
  // Shares ButtonFace with the dialog buttons, so only the caption and the size differ between
  // them.
  const IRECT r(x, y, x + 22.f, y + 21.f);
  ButtonFace(g, r, 3.f, pressed);
  Label(g, "?", r.MW(), r.MH(), 15.f, pressed ? kText : kTextDim);
}

// A dialog push button (75 x 25).
void DialogButton(IGraphics& g, const IRECT& r, const char* caption, bool pressed) {
  // The caption colour stays kText whether pressed or not; only the face changes.
  ButtonFace(g, r, 3.f, pressed);
  Label(g, caption, r.MW(), r.MH(), 14.f, kText);
}

// ---------------------------------------------------------------------------
// Images

void DrawSwitch(IGraphics& g) {
  // Draws 14 frames stacked 20 units apart, filling the 280-high image. t runs from 0 (off) to 1
  // (on) and moves the thumb from x 9 to x 23 while the track blends toward the pressed highlight.
  for (int f = 0; f < 14; ++f) {
    const float t = f / 13.f;
    const float top = 20.f * f;
    const IRECT track(4.f, top + 5.f, 28.f, top + 15.f);
    FillRoundRect(g, track, 5.f, kEdge);
    FillRoundRect(g, track.GetPadded(-1.f), 4.f, Mix(IColor(255, 58, 64, 70), kButtonPressedHighlight, t));
    const float cx = 9.f + 14.f * t, cy = top + 10.f;
    g.FillCircle(kEdge, cx, cy, 7.f);
    g.FillCircle(Mix(IColor(255, 168, 176, 182), IColor(255, 236, 241, 244), t), cx, cy, 6.f);
    g.FillCircle(Mix(IColor(255, 190, 198, 204), IColor(255, 250, 252, 253), t), cx - 1.f, cy - 1.5f, 2.5f);
  }
}

// One 12-wide, 1-high row per colour, 266 rows in all. This matches the meter bars in
// DrawBackground, which use the same row colours.
void DrawMeterScale(IGraphics& g) {
  const auto rows = MeterRowColours();
  for (int i = 0; i < 266; ++i)
    g.FillRect(IColor(255, rows[i].r, rows[i].g, rows[i].b), IRECT(0.f, static_cast<float>(i), 12.f, i + 1.f));
}

// Draws 101 frames 56 high, so frame f is centred at y = 56f + 28 and the strip is 5656 high.
// Frame f shows value f/100 across 270 degrees of travel.
void DrawKnob(IGraphics& g) {
  const float cx = 28.f;
  const float start = -0.75f * kPi, span = 1.5f * kPi; // angles from straight up, clockwise
  for (int f = 0; f < 101; ++f) {
    const float t = f / 100.f;
    const float cy = 56.f * f + 28.f;
    const float angle = start + span * t;
    // Value ring: the whole travel unlit, the part up to the value lit.
    auto ring = [&](float from, float to, const IColor& colour) {
      // The arc is split into segments of about 2 degrees, with a minimum of 2. The full
      // 270-degree track therefore takes 135 segments.
      const int steps = std::max(2, static_cast<int>(std::ceil((to - from) / (kPi / 90.f))));
      g.PathClear();
      for (int s = 0; s <= steps; ++s) {
        const float a = from + (to - from) * s / steps;
        // Angles are measured from straight up and run clockwise, hence sin for x and minus cos
        // for y.
        const float x = cx + 24.f * std::sin(a), y = cy - 24.f * std::cos(a);
        if (s == 0)
          g.PathMoveTo(x, y);
        else
          g.PathLineTo(x, y);
      }
      g.PathStroke(colour, 3.f);
    };
    // The unlit track is drawn first and the lit arc on top. Frame 0 has t = 0 and skips the lit
    // arc, so it shows no zero-length stroke.
    ring(start, start + span, IColor(255, 46, 51, 56));
    if (t > 0.f)
      ring(start, angle, kAccent);
    // Body with a lighter rim at the top.
    g.FillCircle(kEdge, cx, cy, 19.f);
    // Filling the lighter disc first, then the darker one shifted 0.8 down, leaves a thin light
    // crescent along the top edge.
    g.FillCircle(IColor(255, 70, 77, 84), cx, cy, 18.f);
    g.FillCircle(IColor(255, 50, 56, 62), cx, cy + 0.8f, 17.2f);
    // Pointer.
    const float sx = std::sin(angle), sy = -std::cos(angle);
    // The pointer runs from radius 6 to radius 15 along the same angle as the lit arc's end.
    g.DrawLine(kText, cx + 6.f * sx, cy + 6.f * sy, cx + 15.f * sx, cy + 15.f * sy, nullptr, 2.5f);
  }
}

// The veil and the panel shared by the three dialogs.
void DialogPanel(IGraphics& g, const IRECT& r, const char* title, float titleY) {
  // The veil always covers the whole 700 x 450 editor, whatever size the panel is.
  g.FillRect(kVeil, IRECT(0.f, 0.f, 700.f, 450.f));
  // The panel's border is drawn 1 unit outside r, so r itself is the panel fill.
  FillRoundRect(g, r.GetPadded(1.f), 7.f, IColor(255, 70, 77, 84));
  FillRoundRect(g, r, 6.f, IColor(255, 33, 37, 41));
  // A null title skips both the heading and its rule; DrawAbout uses this and draws its own
  // heading.
  if (title) {
    Label(g, title, r.MW(), titleY, 16.f, kText);
    g.FillRect(IColor(255, 52, 58, 64), IRECT(r.L + 12.f, titleY + 15.f, r.R - 12.f, titleY + 16.f));
  }
}

void DrawNodeDialog(IGraphics& g) {
  // The node and preset dialogs share the panel rectangle and the OK and Cancel positions, so they
  // overlay the editor in the same place.
  DialogPanel(g, IRECT(226.f, 136.f, 474.f, 294.f), "Edit Node", 155.f);
  Label(g, "Frequency", 326.f, 196.5f, 13.f, kTextDim, EAlign::Far);
  Label(g, "Level", 326.f, 226.5f, 13.f, kTextDim, EAlign::Far);
  Field(g, IRECT(336.f, 186.f, 400.f, 207.f));
  Field(g, IRECT(336.f, 216.f, 400.f, 237.f));
  Label(g, "Hz", 407.f, 196.5f, 13.f, kTextDim, EAlign::Near);
  Label(g, "dB", 407.f, 226.5f, 13.f, kTextDim, EAlign::Near);
  DialogButton(g, IRECT(269.f, 253.f, 344.f, 278.f), "OK", false);
  DialogButton(g, IRECT(352.f, 253.f, 427.f, 278.f), "Cancel", false);
}

void DrawPresetDialog(IGraphics& g) {
  DialogPanel(g, IRECT(226.f, 136.f, 474.f, 294.f), "Modify Preset", 155.f);
  Label(g, "The current preset will be changed.", 350.f, 185.f, 13.f, kTextDim);
  Label(g, "Enter a new name:", 350.f, 202.f, 13.f, kTextDim);
  Field(g, IRECT(250.f, 217.f, 446.f, 238.f));
  DialogButton(g, IRECT(269.f, 253.f, 344.f, 278.f), "OK", false);
  DialogButton(g, IRECT(352.f, 253.f, 427.f, 278.f), "Cancel", false);
}

void Link(IGraphics& g, const char* str, float x, float y) {
  IText style(13.f, kAccent, kFont, EAlign::Near, EVAlign::Middle);
  IRECT extent;
  const float w = g.MeasureText(style, str, extent);
  g.DrawText(style, str, IRECT(x, y, x, y));
  g.DrawLine(Mix(kAccent, kGraph, 0.35f), x, y + 7.5f, x + w, y + 7.5f);
}

void DrawAbout(IGraphics& g) {
  // A null title is passed, and the heading is drawn below as two labels.
  DialogPanel(g, IRECT(160.f, 88.f, 540.f, 374.f), nullptr, 0.f);
  Label(g, "About", 350.f, 106.f, 12.f, kTextFaint);
  Label(g, "Lumo Zaverarev", 350.f, 138.f, 26.f, kText);
  // (The build line is written by the box itself, centred on y 170.)
  g.FillRect(IColor(255, 52, 58, 64), IRECT(176.f, 184.f, 524.f, 185.f));

  Label(g, "Web site", 334.f, 203.f, 13.f, kTextDim, EAlign::Far);
  Link(g, "Orvane Web Site", 344.f, 203.f);
  Label(g, "Follow", 334.f, 226.f, 13.f, kTextDim, EAlign::Far);
  Link(g, "Orvane on social media", 344.f, 226.f);

  Label(g, "Enjoying it?", 334.f, 284.f, 13.f, kTextDim, EAlign::Far);
  // A 186 x 50 two-line button: the caption sits 19 below the top and the subtitle 35 below it.
  const IRECT donate(344.f, 259.f, 530.f, 309.f);
  FillRoundRect(g, donate, 6.f, kEdge);
  FillRoundRect(g, donate.GetPadded(-1.f), 5.f, kButtonPressed);
  g.DrawLine(kButtonPressedHighlight, donate.L + 6.f, donate.T + 1.5f, donate.R - 6.f, donate.T + 1.5f);
  Label(g, "Donate", donate.MW(), donate.T + 19.f, 16.f, kText);
  Label(g, "support the development", donate.MW(), donate.T + 35.f, 11.f, Mix(kText, kAccent, 0.5f));

  Label(g, "Spectral graphic equalizer by Orvane", 176.f, 329.f, 12.f, kTextDim, EAlign::Near);
  Label(g, "Font: Roboto, Apache License 2.0", 176.f, 346.f, 12.f, kTextFaint, EAlign::Near);
  DialogButton(g, IRECT(456.f, 333.f, 531.f, 358.f), "OK", false);
}

// Distance from the top of the meter bars to the top of the lit part at d dB.
float MeterBarTop(float d) {
  // The level is clamped to -70..5 dB. At -70 dB the result is about 265.8, near the bottom of the
  // 266 rows; at 5 dB it is about 0.17.
  d = std::clamp(d, -70.f, 5.f);
  const float x = (d + 70.f) * 0.02094395f;
  return 266.f * (0.99941015f + x * x * (0.036810152f * x * x - 0.49561483f));
}

void DrawBackground(IGraphics& g) {
  // Fills the whole editor first; the title strip's gradient then paints over the top 33 rows.
  VerticalGradient(g, IRECT(0.f, 0.f, 700.f, 450.f), kBackTop, kBackBottom);

  // Title strip.
  VerticalGradient(g, IRECT(0.f, 0.f, 700.f, 33.f), kTitleTop, kTitleBottom);
  g.FillRect(kEdge, IRECT(0.f, 33.f, 700.f, 34.f));
  g.FillRect(IColor(255, 50, 55, 60), IRECT(0.f, 34.f, 700.f, 35.f));
  Label(g, "Lumo Zaverarev", 14.f, 16.5f, 20.f, kText, EAlign::Near);
  Label(g, "spectral EQ", 166.f, 18.f, 12.f, kTextFaint, EAlign::Near);

  // Curve-slot selector: the eight buttons unlit.
  FillRoundRect(g, IRECT(260.f, 6.f, 413.f, 27.f), 3.f, IColor(255, 20, 23, 26));
  // All eight slot buttons are drawn unlit here. The lit look comes from preset_selector.png,
  // drawn by DrawSlotSelectorLit at the same spacing.
  for (int i = 0; i < 8; ++i)
    SlotButton(g, 261.f + 19.f * i, 7.f, i, false);

  PresetBar(g, 424.f, 6.f, -1);
  HelpButton(g, 671.f, 6.f, false);

  // Curve display: panel and the graph's resting background.
  Panel(g, IRECT(10.f, 40.f, 601.f, 348.f));
  g.FillRect(kGraph, IRECT(20.f, 50.f, 558.f, 325.f));

  // Meter panel: unlit bars, dB scale, channel letters.
  Panel(g, IRECT(610.f, 40.f, 690.f, 348.f));
  // The bars span rows 61 to 326, one row per meter colour. Each unlit row is that colour mixed
  // 13% over the graph background, so the scale shows faintly at rest.
  const auto rows = MeterRowColours();
  for (float left : {622.f, 669.f}) {
    g.FillRect(kEdge, IRECT(left - 1.f, 60.f, left + 13.f, 328.f));
    for (int i = 0; i < 266; ++i) {
      const IColor lit(255, rows[i].r, rows[i].g, rows[i].b);
      g.FillRect(Mix(kGraph, lit, 0.13f), IRECT(left, 61.f + i, left + 12.f, 62.f + i));
    }
  }
  for (int d : {3, 0, -3, -6, -10, -15, -20, -25, -30, -40, -50, -60}) {
    // Flooring and then adding 0.5 places each one-unit tick on a single pixel row rather than
    // across two.
    const float y = std::floor(61.f + MeterBarTop(static_cast<float>(d))) + 0.5f;
    const IColor tick = d == 0 ? kTextDim : kTextFaint;
    g.DrawLine(tick, 636.f, y, 640.f, y);
    g.DrawLine(tick, 663.f, y, 667.f, y);
    char text[8];
    // Positive levels get an explicit plus sign, so 3 prints as "+3" while 0 and the negatives
    // print plainly.
    std::snprintf(text, sizeof text, d > 0 ? "+%d" : "%d", d);
    Label(g, text, 651.5f, y, 10.f, d == 0 ? kTextDim : kTextFaint);
  }
  Label(g, "L", 628.f, 338.f, 12.f, kTextDim);
  Label(g, "dB", 651.5f, 338.f, 10.f, kTextFaint);
  Label(g, "R", 675.f, 338.f, 12.f, kTextDim);

  // Bottom row: range fields, analysis drop-downs, switches, dry/wet knob.
  Panel(g, IRECT(10.f, 354.f, 140.f, 448.f));
  Label(g, "RANGE", 75.f, 369.f, 11.f, kTextFaint);
  Label(g, "Max", 50.f, 393.5f, 13.f, kTextDim, EAlign::Far);
  Label(g, "Min", 50.f, 420.5f, 13.f, kTextDim, EAlign::Far);
  Field(g, IRECT(56.f, 386.f, 114.f, 401.f));
  Field(g, IRECT(56.f, 413.f, 114.f, 428.f));
  Label(g, "dB", 119.f, 393.5f, 12.f, kTextFaint, EAlign::Near);
  Label(g, "dB", 119.f, 420.5f, 12.f, kTextFaint, EAlign::Near);

  Panel(g, IRECT(146.f, 354.f, 380.f, 448.f));
  Label(g, "ANALYSIS", 263.f, 369.f, 11.f, kTextFaint);
  Label(g, "FFT Size", 250.f, 393.5f, 13.f, kTextDim, EAlign::Far);
  Label(g, "Window", 250.f, 420.5f, 13.f, kTextDim, EAlign::Far);
  // The two drop-down fields are 27 units apart. The last 21 units of each are shaded as the arrow
  // area, with a one-unit divider at 347.
  for (float top : {383.f, 410.f}) {
    const IRECT r(258.f, top, 368.f, top + 21.f);
    Field(g, r);
    // The drop-down arrow in the field's last 21 units.
    g.FillRect(IColor(255, 38, 43, 47), IRECT(347.f, top, 368.f, top + 21.f));
    g.FillRect(kFieldBorder, IRECT(346.5f, top, 347.5f, top + 21.f));
    Triangle(g, 353.f, top + 8.5f, 362.f, top + 8.5f, 357.5f, top + 13.5f, kTextDim);
  }

  Panel(g, IRECT(386.f, 354.f, 604.f, 448.f));
  const char* switches[] = {"Logarithmic Level", "Spline Curves", "Limiter", "Bypass"};
  // The four switch rows are 20 units apart starting at y 368. Labels are right-aligned at 508,
  // and the off and on captions sit on either side of where the switch image goes.
  for (int i = 0; i < 4; ++i) {
    const float cy = 368.f + 20.f * i;
    Label(g, switches[i], 508.f, cy, 13.f, kTextDim, EAlign::Far);
    Label(g, "off", 535.f, cy, 10.f, kTextFaint, EAlign::Far);
    Label(g, "on", 573.f, cy, 10.f, kTextFaint, EAlign::Near);
  }

  Panel(g, IRECT(610.f, 354.f, 690.f, 448.f));
  Label(g, "DRY/WET", 651.f, 369.f, 11.f, kTextFaint);
  Label(g, "0", 630.f, 440.f, 10.f, kTextFaint);
  Label(g, "100", 672.f, 440.f, 10.f, kTextFaint);
}

// Offsets the buttons by (260, 6) compared with the background, so this 153-wide image lines up
// with the selector strip there.
void DrawSlotSelectorLit(IGraphics& g) {
  for (int i = 0; i < 8; ++i)
    SlotButton(g, 19.f * i + 1.f, 1.f, i, true);
}

} // namespace

// Each entry's width and height must match what its drawing function covers. The switch needs 14 x
// 20 = 280, the knob 101 x 56 = 5656, and the pressed preset-bar images shift the bar left by 197
// or 216 so their region starts at x 0.
std::vector<ImageSpec> EditorImages() {
  return {
      {"switch.png", 32, 280, DrawSwitch},
      {"vu_scale.png", 12, 266, DrawMeterScale},
      {"modifyer_node.png", 700, 450, DrawNodeDialog},
      {"modifyer_preset.png", 700, 450, DrawPresetDialog},
      {"btn_ok.png", 75, 25, [](IGraphics& g) { DialogButton(g, IRECT(0.f, 0.f, 75.f, 25.f), "OK", true); }},
      {"btn_cancel.png", 75, 25,
       [](IGraphics& g) { DialogButton(g, IRECT(0.f, 0.f, 75.f, 25.f), "Cancel", true); }},
      // The preset bar's pressed buttons: the bar drawn so that the button's
      // region lies at the image's origin.
      {"btn_arrow_left.png", 20, 21, [](IGraphics& g) { PresetBar(g, 0.f, 0.f, 0); }},
      {"btn_arrow_right.png", 19, 21, [](IGraphics& g) { PresetBar(g, -197.f, 0.f, 2); }},
      {"btn_dropdown.png", 20, 21, [](IGraphics& g) { PresetBar(g, -216.f, 0.f, 3); }},
      {"background.png", 700, 450, DrawBackground},
      {"knob_56.png", 56, 5656, DrawKnob},
      {"btn_help.png", 22, 21, [](IGraphics& g) { HelpButton(g, 0.f, 0.f, true); }},
      {"about.png", 700, 450, DrawAbout},
      {"preset_selector.png", 153, 21, DrawSlotSelectorLit},
  };
}

} // namespace resgen
