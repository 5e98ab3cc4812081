#pragma once
// The EQ curve control: the large graph in the middle of the editor that
// shows the curve over a logarithmic frequency axis and a gain axis (dB or
// amplitude scale), and lets the user edit its nodes with the mouse, the
// Delete key and a context menu.
//
// The control does not own the curve: it reads the plug-in's TEQCurve
// every time it records its curve layer, and edits its node list in place.
// The plug-in pushes the display settings (range, gain axis, spline drawing)
// into the public members below, then calls SetRange / BuildGrid and
// InvalidateLayers. Every curve edit recomputes the band gains, hands them
// to the audio thread and tells the host through the host edit notice (an
// inform of "Internal Change" with 0.0, which changes no parameter).
//
// Drawing is cached in two layers: the grid (background, grid lines, ticks,
// labels, frame), re-recorded only when the range or gain axis changes or the
// plug-in marks it, and the curve with its node handles, re-recorded after
// every edit and selection change. Both are re-recorded when the draw scale
// or screen scale changes.
//
// Display: TEQControl.cpp; editing: TEQControlEditing.cpp. UI thread only.

#include <mutex>
#include <string>
#include <vector>

#include "engine/CurveSmoother.h"
#include "kit/graphics/IControl.h"
#include "kit/graphics/ILayer.h"
#include "kit/graphics/IPopupMenu.h"

class TEQCurve;
class TModifyerNode;
class Tarvo;

class TEQControl : public kit::IControl, public kit::IVectorBase {
public:
  // The parameter index of "Internal Change", which the host edit notice reports.
  static constexpr int kInternalChangeParam = 8;

  // Context-menu tags.
  enum EMenuTag {
    kTagEditNode = 0,
    kTagAddNode = 1,
    kTagDeleteNode = 2,
    kTagSetZero = 3,
    kTagSetMaximum = 4,
    kTagSetMinimum = 5,
    kTagReset = 6,
  };

  TEQControl(const kit::IRECT& bounds, TEQCurve* curve, float rangeMaxDB, float rangeMinDB, bool logLevel,
             bool splineCurves);
  ~TEQControl() override;

  // ----- Hooks ------------------------------------------------------------------------
  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const kit::IMouseMod& mod) override;
  void OnDoubleClick(float x, float y, const kit::IMouseMod& mod) override;
  bool OnKeyDown(float x, float y, const kit::IKeyPress& key) override;
  void OnMouseOver(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseOut() override;
  void OnResize() override;
  void OnMenuChoice(kit::IPopupMenu* pMenu, int valIdx) override;
  void Draw(kit::IGraphics& g) override;

  // ----- Display --------------------------------------------------------------------------
  // The gain axis: y of a gain in dB (held to the plot) and back.
  float GainToY(float gain) const;
  float YToGain(float y) const;
  // The frequency axis: x of a frequency in Hz.
  static float FreqToX(float freq);
  // The band under an x (0..264) and its centre frequency.
  static int BandAtX(float x);
  static float BandFreqAtX(float x);
  // Amplitude of a gain in dB (0 at -150 dB and below), in double.
  static double Amplitude(float gain);

  // The label of a horizontal grid line ("+5dB", "-149.9d").
  static std::string GainLabel(float gain);
  // Where a gain label starts: right of the graph's tick.
  float GainLabelLeft() const { return graphRect.R + 6.f; }
  // The style a gain label is drawn with: gainLabelStyle, or a smaller size
  // of it when the label would reach past the control's right edge (a wide
  // label such as "-13.5dB" or "-149.9d" is drawn whole, never cut).
  kit::IText GainLabelStyleFor(const kit::IGraphics& g, const char* label) const;
  // The vertical grid lines, 10 Hz to 20 kHz, in drawing order.
  struct FreqLine {
    int freq = 0;         // Hz
    float x = 0.f;        // the line's x
    bool major = false;   // 10, 100, 1000, 10000, 20000 Hz
    bool labelled = false;
    std::string label;    // "10Hz" .. "20kHz" for labelled lines
    float labelX = 0.f;   // centre of the label
  };
  static std::vector<FreqLine> FrequencyLines();

  // Of a crowded curve's handles (more nodes than the plot is units wide) at
  // these rectangles, drawn in order at this many device pixels per unit,
  // those that are drawn: one whose centre lies within the same quarter
  // pixel as a later one's is hidden under it and skipped (the selected
  // handle never is). Every handle of any other curve is drawn.
  static std::vector<bool> VisibleHandles(const std::vector<kit::IRECT>& rects, double scale, int selectedIdx);

  // Recomputes the amplitude range and spans from rangeMaxDB / rangeMinDB,
  // rebuilds the grid, invalidates both layers and asks for a redraw.
  void SetRange();
  // Rebuilds gridValues for the current range and gain axis (no redraw).
  void BuildGrid();
  // Marks each layer that exists invalid (re-recorded at the next Draw).
  void InvalidateLayers();
  void InvalidateCurveLayer();

  // ----- Editing ---------------------------------------------------------------------------
  // Index of the handle whose whole box holds the point (the earlier one where
  // boxes overlap), or -1.
  int HitNode(float x, float y) const;
  // Adds a node at pressPoint (none to a curve at TEQCurve::kMaxNodeCount).
  void AddNodeAt();
  // Applies dragPoint to the selected node.
  void MoveNode();
  // Deletes the selected node; true when one was deleted.
  bool DeleteNode();
  void SetSelectedGain(float gain);
  // Opens the node dialog for the selected node (nothing without a dialog).
  void OpenNodeDialog();
  void ShowContextMenu();
  // The curve changed: re-record the curve layer, send the host edit notice,
  // redraw. Called after every edit here and by the node dialog and the
  // preset bar after they changed the nodes.
  void CurveChanged();

  // ----- Members (the plug-in and the dialogs write some of them directly) ------------------
  kit::IPopupMenu contextMenu;
  TModifyerNode* nodeDialog = nullptr;  // not owned
  kit::IColor colours[7];
  kit::IText freqLabelStyle;
  kit::IText gainLabelStyle;
  kit::ILayerPtr gridLayer;
  kit::ILayerPtr curveLayer;
  kit::IRECT graphRect{20.f, 50.f, 558.f, 325.f};
  kit::IRECT plotRect{24.f, 54.f, 554.f, 321.f};
  std::vector<kit::IRECT> handleRects;  // one per node as last recorded
  TEQCurve* curve;                      // not owned
  TCurveSmoother smoother{TCurveSmoother::kDefaultSmoothness, TCurveSmoother::kDefaultIterations};
  std::vector<float> gridValues;
  bool logLevel;
  bool splineCurves;
  int selected = -1;
  float rangeMaxDB;
  float rangeMaxAmp = 0.f;
  float rangeMinDB;
  float rangeMinAmp = 0.f;
  float spanDB = 0.f;
  float spanAmp = 0.f;
  float dragPoint[2] = {0.f, 0.f};
  float grabOffset[2] = {0.f, 0.f};
  float pressPoint[2] = {0.f, 0.f};

  // Times each layer was recorded (for checks of the caching).
  int gridRecordings = 0;
  int curveRecordings = 0;

private:
  void RecordGridLayer(kit::IGraphics& g);
  void DrawGainLine(kit::IGraphics& g, float gain, const kit::IColor& colour);
  void RecordCurveLayer(kit::IGraphics& g);
  // The line of a crowded curve into the path, thinned where pixel columns
  // crowd with its points.
  void AddCrowdedLine(kit::IGraphics& g, double scale);
  // Stamped handles of crowded curves.
  static constexpr int kStampPhases = 8;  // positions per device pixel, each way
  void PrepareHandleStamps(kit::IGraphics& g, double scale);
  void StampHandle(kit::IGraphics& g, float cx, float cy, double scale);
  std::vector<kit::ILayerPtr> handleStamps;
  kit::IColor stampFill, stampRing;
  int stampMargin = 0;
  // The nodes' points and a crowded curve's thinned line, as last recorded.
  std::vector<TCurvePoint> centreBuffer;
  std::vector<TCurvePoint> lineBuffer;

  // The plug-in behind the delegate, when it is one.
  Tarvo* Plugin() const;
  // Holds the plug-in's curve lock (nothing without the plug-in).
  std::unique_lock<std::recursive_mutex> LockCurve() const;
  // TEQCurve::Compute, then the band gains to the audio thread.
  void ComputeCurve();
  // The band gains as they are to the audio thread (after TEQCurve::Reset).
  void PublishCurve();
  void SendHostEditNotice();
  // The selected node when the index names one of the current list.
  bool SelectionValid() const;
};
