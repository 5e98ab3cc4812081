#include "editor/ModifyerNode.h"
#include "editor/TEQControl.h"

#include "engine/BandTable.h"
#include "engine/EQCurve.h"
#include "kit/core/TextNumber.h"
#include "kit/graphics/IGraphics.h"
#include "plugin/Tarvo.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

const kit::IColor kInteriorFreqColour(255, 222, 229, 233);
const kit::IColor kEndFreqColour(255, 96, 98, 100);

// A text entry covers its field less 3 pixels on each side.
kit::IRECT EntryRect(const kit::IRECT& field) { return field.GetPadded(-3.f); }

// The plug-in's curve lock, when the dialog works on the plug-in's own curve
// (a host thread may restore a state while the dialog is open).
std::unique_lock<std::recursive_mutex> LockCurveOf(kit::IEditorDelegate* pDelegate) {
  if (auto* plug = dynamic_cast<Tarvo*>(pDelegate))
    return plug->LockCurve();
  return {};
}

} // namespace

TModifyerNode::TModifyerNode(const kit::IBitmap& dialogBitmap, const kit::IBitmap& okBitmap_,
                             const kit::IBitmap& cancelBitmap_, const kit::IText& textStyle)
    : TDialogBox(dialogBitmap, okBitmap_, cancelBitmap_, textStyle) {
  // Value 0 gives the frequency entry its index, value 1 the gain entry.
  SetNVals(2);
}

bool TModifyerNode::IndexValid() const { return curve && nodeIndex >= 0 && nodeIndex < curve->nodes.Count(); }

bool TModifyerNode::IsInterior() const { return curve && nodeIndex > 0 && nodeIndex < curve->nodes.Count() - 1; }

std::string TModifyerNode::DisplayText(float value, int maxLen) {
  const float step = 0.01f;
  const float r = std::round(value / step) * step;
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%g", static_cast<double>(r));
  std::string text(buf);
  if (static_cast<int>(text.size()) > maxLen)
    text.resize(static_cast<std::size_t>(std::max(0, maxLen)));
  return text;
}

double TModifyerNode::ReadNumber(const char* str) { return kit::ReadLeadingNumber(str); }

void TModifyerNode::Clamp() {
  if (!curve)
    return;
  const TEQNodeList& nodes = curve->nodes;
  if (IsInterior()) {
    const float p = nodes.Get(nodeIndex - 1)->freq;
    const float q = nodes.Get(nodeIndex + 1)->freq;
    freq = std::min(q, std::max(p, freq));
  } else if (const TEQNode* node = nodes.Get(nodeIndex)) {
    freq = node->freq;
  }
  gain = std::clamp(gain, TEQCurve::kMinGainDB, TEQCurve::kMaxGainDB);
}

void TModifyerNode::OnButtonDown(int) {
  kit::IGraphics* g = GetUI();
  if (!g)
    return;
  if (pressedButton == 0) {
    bool interior = false;
    {
      auto lock = LockCurveOf(GetDelegate());
      interior = IsInterior();
    }
    if (interior)
      g->CreateTextEntry(*this, mText, EntryRect(buttons[0]), DisplayText(freq, kFreqTextLen).c_str(), 0);
  } else if (pressedButton == 1) {
    g->CreateTextEntry(*this, mText, EntryRect(buttons[1]), DisplayText(gain, kGainTextLen).c_str(), 1);
  }
}

void TModifyerNode::OnButtonUp() {
  if (pressedButton == 2)
    OnOK();
  else if (pressedButton == 3)
    Hide(true);
}

void TModifyerNode::OnTextEntered(const char* str, int valIdx) {
  auto lock = LockCurveOf(GetDelegate());
  if (!IndexValid()) {
    Hide(true);
    return;
  }
  // "nan" and "inf" read as numbers but are none a node can take: the
  // field keeps what it had. A finite number beyond a float's range is held
  // to it, and Clamp() then to the node's limits.
  const double read = ReadNumber(str);
  if (!std::isfinite(read))
    return;
  const double value = std::clamp(read, -double(FLT_MAX), double(FLT_MAX));
  if (valIdx == 0)
    freq = static_cast<float>(value);
  else if (valIdx == 1)
    gain = static_cast<float>(value);
  Clamp();
}

void TModifyerNode::OnOK() {
  bool changed = false;
  {
    auto lock = LockCurveOf(GetDelegate());
    if (IndexValid()) {
      Clamp();
      TEQNode* node = curve->nodes.Get(nodeIndex);
      if (node->freq != freq) {
        node->freq = freq;
        node->band = FindBand(freq);
        changed = true;
      }
      if (node->gain != gain) {
        node->gain = gain;
        changed = true;
      }
      if (changed) {
        kit::IControl* eq = GetUI() ? GetUI()->GetControlWithTag(kEQControlTag) : nullptr;
        if (eq) {
          auto* plug = dynamic_cast<Tarvo*>(GetDelegate());
          if (plug && plug->curve == curve)
            plug->ComputeCurve(); // also hands the new band gains to the audio thread
          else
            curve->Compute();
          // The curve redraws and the host hears of the edit.
          if (auto* eqControl = dynamic_cast<TEQControl*>(eq))
            eqControl->CurveChanged();
        }
      }
    }
  }
  Hide(true);
}

void TModifyerNode::Draw(kit::IGraphics& g) {
  TDialogBox::Draw(g);
  bool endNode = false;
  {
    auto lock = LockCurveOf(GetDelegate());
    const int n = curve ? curve->nodes.Count() : 0;
    endNode = nodeIndex == 0 || nodeIndex == n - 1;
  }
  const std::string freqText = DisplayText(freq, kFreqTextLen);
  const std::string gainText = DisplayText(gain, kGainTextLen);
  kit::IText style = mText;
  style.mFGColor = endNode ? kEndFreqColour : kInteriorFreqColour;
  if (!freqText.empty())
    g.DrawTextClipped(style, freqText.c_str(), buttons[0], &mBlend);
  style.mFGColor = kInteriorFreqColour;
  if (!gainText.empty())
    g.DrawTextClipped(style, gainText.c_str(), buttons[1], &mBlend);
  if (pressed && pressedButton == 2)
    g.DrawBitmap(okBitmap, buttons[2], 0, 0, &mBlend);
  if (pressed && pressedButton == 3)
    g.DrawBitmap(cancelBitmap, buttons[3], 0, 0, &mBlend);
}
