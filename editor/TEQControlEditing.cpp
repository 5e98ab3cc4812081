// The EQ curve control's editing: selection, dragging, adding and deleting
// nodes, the context menu, the node dialog and the cursor.
//
// Handle i belongs to node i of the curve's node list; the selection is such
// an index. The node list may be replaced from elsewhere (preset recall, a
// curve-slot change, a band-list file) while a node is selected: the index
// stays, and every operation checks it against the list it acts on.
#include <cmath>

#include "editor/MenuSeparator.h"
#include "editor/ModifyerNode.h"
#include "editor/TEQControl.h"
#include "engine/EQCurve.h"
#include "kit/graphics/IGraphics.h"

namespace {

constexpr int kVirtualKeyDelete = 46;

}  // namespace

bool TEQControl::SelectionValid() const { return selected >= 0 && selected < curve->nodes.Count(); }

int TEQControl::HitNode(float x, float y) const {
  // The whole box hits, also its part outside the plot: nodes at the plot's
  // edges (10 Hz, 20 kHz, the range's ends) are grabbed like any other.
  for (std::size_t i = 0; i < handleRects.size(); ++i) {
    const kit::IRECT& r = handleRects[i];
    if (!r.AllZero() && r.Contains(x, y)) return static_cast<int>(i);
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Mouse and keys

void TEQControl::OnMouseDown(float x, float y, const kit::IMouseMod& mod) {
  const int i = HitNode(x, y);
  pressPoint[0] = x;
  pressPoint[1] = y;
  selected = i;
  if (i >= 0) {
    const kit::IRECT& r = handleRects[static_cast<std::size_t>(i)];
    grabOffset[0] = x - (r.L + r.R) * 0.5f;
    grabOffset[1] = y - (r.T + r.B) * 0.5f;
  }
  // The highlighted handle follows the selection.
  InvalidateCurveLayer();
  MarkDirty(false);
  if (i < 0 && mod.L) AddNodeAt();
  if (mod.R) ShowContextMenu();
  kit::IControl::OnMouseDown(x, y, mod);
}

void TEQControl::OnMouseDrag(float x, float y, float, float, const kit::IMouseMod&) {
  if (selected >= 0) {
    dragPoint[0] = x - grabOffset[0];
    dragPoint[1] = y - grabOffset[1];
    MoveNode();
  }
  MarkDirty(false);
}

void TEQControl::OnDoubleClick(float, float, const kit::IMouseMod&) {
  if (selected >= 0) OpenNodeDialog();
}

// A key the control acted on is used up; any other key goes on towards the
// host (transport keys, the host's own shortcuts).
bool TEQControl::OnKeyDown(float, float, const kit::IKeyPress& key) {
  return key.VK == kVirtualKeyDelete && DeleteNode();
}

void TEQControl::OnMouseOver(float x, float y, const kit::IMouseMod& mod) {
  kit::ECursor cursor = kit::ECursor::ARROW;
  const int i = HitNode(x, y);
  if (i >= 0)
    cursor = i == 0 || i == static_cast<int>(handleRects.size()) - 1 ? kit::ECursor::SIZENS : kit::ECursor::SIZEALL;
  else if (plotRect.Contains(x, y))
    cursor = kit::ECursor::CROSS;
  if (kit::IGraphics* ui = GetUI()) ui->SetMouseCursor(cursor);
  kit::IControl::OnMouseOver(x, y, mod);
}

void TEQControl::OnMouseOut() {
  if (kit::IGraphics* ui = GetUI()) ui->SetMouseCursor(kit::ECursor::ARROW);
  kit::IControl::OnMouseOut();
}

// ---------------------------------------------------------------------------
// Edits

void TEQControl::MoveNode() {
  auto lock = LockCurve();
  if (!SelectionValid()) return;
  TEQNodeList& nodes = curve->nodes;
  TEQNode& node = *nodes.Get(selected);
  const float g = YToGain(dragPoint[1]);
  const bool gainChanged = g != node.gain;
  if (gainChanged) node.gain = g;

  if (selected > 0 && selected < nodes.Count() - 1) {
    float f = BandFreqAtX(dragPoint[0]);
    const float previous = nodes.Get(selected - 1)->freq;
    const float next = nodes.Get(selected + 1)->freq;
    if (f < previous) f = previous;
    if (f > next) f = next;
    if (f != node.freq) {
      node.freq = f;
      node.band = FindBand(f);
      ComputeCurve();
      lock.unlock();
      CurveChanged();
      return;
    }
  }
  if (gainChanged) {
    ComputeCurve();
    lock.unlock();
    CurveChanged();
  }
}

void TEQControl::AddNodeAt() {
  const float x = pressPoint[0], y = pressPoint[1];
  if (!plotRect.Contains(x, y)) return;
  {
    auto lock = LockCurve();
    TEQNodeList& nodes = curve->nodes;
    // A curve at the node limit takes no more: it could not be loaded back.
    if (nodes.Count() < 2 || nodes.Count() >= TEQCurve::kMaxNodeCount) return;
    // Right after the last node drawn at or left of the press, never after the last node.
    int k = nodes.Count() - 1;
    while (k > 0) {
      if (x >= FreqToX(nodes.Get(k - 1)->freq)) break;
      --k;
    }
    if (k == 0) return;
    const float f = BandFreqAtX(x);
    const float g = YToGain(y);
    nodes.Insert(k, new TEQNode{FindBand(f), f, g});
    ComputeCurve();
    curve->StoreToSlot();
    selected = k;
  }
  InvalidateCurveLayer();
  SendHostEditNotice();
  MarkDirty(false);
}

bool TEQControl::DeleteNode() {
  {
    auto lock = LockCurve();
    TEQNodeList& nodes = curve->nodes;
    if (selected <= 0 || selected >= static_cast<int>(handleRects.size()) - 1 || selected >= nodes.Count() - 1)
      return false;
    delete nodes.Remove(selected);
    ComputeCurve();
    curve->StoreToSlot();
    // The remaining handles keep matching the nodes until the next recording.
    handleRects.erase(handleRects.begin() + selected);
    selected = -1;
  }
  CurveChanged();
  OnMouseOver(pressPoint[0], pressPoint[1], kit::IMouseMod());
  return true;
}

void TEQControl::SetSelectedGain(float gain) {
  {
    auto lock = LockCurve();
    if (!SelectionValid()) return;
    TEQNode& node = *curve->nodes.Get(selected);
    if (gain == node.gain) return;
    node.gain = gain;
    ComputeCurve();
  }
  CurveChanged();
}

void TEQControl::CurveChanged() {
  InvalidateCurveLayer();
  SendHostEditNotice();
  MarkDirty(false);
}

// ---------------------------------------------------------------------------
// Node dialog and context menu

void TEQControl::OpenNodeDialog() {
  if (!nodeDialog) return;
  {
    auto lock = LockCurve();
    if (!SelectionValid()) return;
    const TEQNode& node = *curve->nodes.Get(selected);
    nodeDialog->nodeIndex = selected;
    nodeDialog->curve = curve;
    nodeDialog->freq = node.freq;
    nodeDialog->gain = node.gain;
  }
  nodeDialog->Hide(false);
}

void TEQControl::ShowContextMenu() {
  using Item = kit::IPopupMenu::Item;
  contextMenu.SetPrefix(0);
  contextMenu.SetMultiCheck(false);
  contextMenu.Clear();
  if (selected >= 0) {
    int count = 0;
    {
      auto lock = LockCurve();
      count = curve->nodes.Count();
    }
    contextMenu.AddItem(new Item("Edit Node...", Item::kNoFlags, kTagEditNode));
    if (selected > 0 && selected < count - 1) contextMenu.AddItem(new Item("Delete Node", Item::kNoFlags, kTagDeleteNode));
    AddMenuSeparator(contextMenu);
    contextMenu.AddItem(new Item("Set to 0 dB", Item::kNoFlags, kTagSetZero));
    contextMenu.AddItem(new Item("Set to Maximum", Item::kNoFlags, kTagSetMaximum));
    contextMenu.AddItem(new Item("Set to Minimum", Item::kNoFlags, kTagSetMinimum));
  } else {
    contextMenu.AddItem(new Item("Add Node", Item::kNoFlags, kTagAddNode));
  }
  AddMenuSeparator(contextMenu);
  contextMenu.AddItem(new Item("Reset", Item::kNoFlags, kTagReset));
  if (kit::IGraphics* ui = GetUI())
    ui->CreatePopupMenu(*this, contextMenu, kit::IRECT(pressPoint[0], pressPoint[1], pressPoint[0], pressPoint[1]), 0);
}

void TEQControl::OnMenuChoice(kit::IPopupMenu* pMenu, int) {
  if (!pMenu) return;
  const int chosen = pMenu->GetChosenItemIdx();
  if (chosen < 0 || chosen >= pMenu->NItems()) return;
  const kit::IPopupMenu::Item* item = pMenu->GetItem(chosen);
  if (!item) return;
  switch (item->GetTag()) {
    case kTagEditNode:
      OpenNodeDialog();
      break;
    case kTagAddNode:
      AddNodeAt();
      break;
    case kTagDeleteNode:
      DeleteNode();
      break;
    case kTagSetZero:
      SetSelectedGain(0.f);
      break;
    case kTagSetMaximum:
      SetSelectedGain(rangeMaxDB);
      break;
    case kTagSetMinimum:
      SetSelectedGain(rangeMinDB);
      break;
    case kTagReset: {
      {
        auto lock = LockCurve();
        curve->Reset();  // computes and stores into the current slot
        PublishCurve();
      }
      selected = -1;
      CurveChanged();
      OnMouseOver(pressPoint[0], pressPoint[1], kit::IMouseMod());
      break;
    }
    default:
      break;
  }
}
