// The control side of the graphics object: the control list, event routing,
// text entry and popup menus, values from the delegate, and frames.

#include "kit/graphics/IGraphics.h"

#include "kit/core/IEditorDelegate.h"
#include "kit/core/IParam.h"
#include "kit/core/TextNumber.h"
#include "kit/graphics/IControl.h"
#include "kit/graphics/IPopupMenu.h"
#include "kit/graphics/IPopupMenuControl.h"
#include "kit/graphics/ITextEntryControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kit {

// ---------------------------------------------------------------------------
// The control list

namespace {

// Wires a control to this graphics object and the delegate without calling OnInit, OnResize or
// OnRescale. The text entry and popup menu are set up only this way, since they live outside the
// control list.
void PrepareControl(IControl& c, IGraphics& g, IEditorDelegate& dlg) {
  c.SetGraphics(&g);
  c.SetDelegate(dlg);
}

// A control joining the list: wired up, then told it exists and of its size
// and scale.
void InitAttachedControl(IControl& c, IGraphics& g, IEditorDelegate& dlg) {
  // Graphics and delegate are set before the three callbacks, so each callback already finds them
  // in place.
  PrepareControl(c, g, dlg);
  c.OnInit();
  c.OnResize();
  c.OnRescale();
}

} // namespace

IControl* IGraphics::AttachControl(IControl* pControl, int tag, const char* group) {
  if (!pControl)
    return nullptr;
  // Ownership is taken before any callback runs, so the unique_ptr deletes the control if an init
  // callback throws.
  std::unique_ptr<IControl> owned(pControl);
  InitAttachedControl(*pControl, *this, *mDelegate);
  // Tag and group are stored after OnInit, OnResize and OnRescale, so those callbacks still see
  // the control's earlier tag.
  pControl->SetTagAndGroup(tag, group);
  mControls.push_back(std::move(owned));
  return pControl;
}

IControl* IGraphics::AttachBackgroundControl(IControl* pControl) {
  if (!pControl)
    return nullptr;
  std::unique_ptr<IControl> owned(pControl);
  InitAttachedControl(*pControl, *this, *mDelegate);
  // Inserting at the front shifts every other index up by one. The background keeps its own tag,
  // and GetMouseControl with mouseOver skips index 0, so it never gets mouse-over.
  mControls.insert(mControls.begin(), std::move(owned));
  return pControl;
}

void IGraphics::AttachTextEntryControl() {
  // CreateTextEntry calls this every time. An existing control is kept, along with its state.
  if (mTextEntryControl)
    return;
  mTextEntryControl = std::make_unique<ITextEntryControl>();
  PrepareControl(*mTextEntryControl, *this, *mDelegate);
}

void IGraphics::AttachPopupMenuControl(const IText& text, const IRECT& bounds) {
  if (mPopupMenuControl)
    return;
  mPopupMenuControl = std::make_unique<IPopupMenuControl>(text, bounds);
  PrepareControl(*mPopupMenuControl, *this, *mDelegate);
}

IControl* IGraphics::GetControl(int idx) const {
  // An index out of range gives nullptr rather than an error.
  if (idx < 0 || idx >= NControls())
    return nullptr;
  return mControls[static_cast<std::size_t>(idx)].get();
}

IControl* IGraphics::GetControlWithTag(int tag) const {
  // Controls attached without a tag all carry kNoTag, so that value never matches any of them.
  if (tag == kNoTag)
    return nullptr;
  for (const auto& c : mControls)
    if (c->GetTag() == tag)
      return c.get();
  return nullptr;
}

int IGraphics::GetControlIdx(const IControl* pControl) const {
  // Linear search. It gives -1 for the text entry and popup menu too, because they are not in
  // mControls.
  for (int i = 0; i < NControls(); ++i)
    if (mControls[static_cast<std::size_t>(i)].get() == pControl)
      return i;
  return -1;
}

void IGraphics::RemoveAllControls() {
  // Every pointer into the controls is cleared before their owners are destroyed, so none is left
  // pointing at a deleted control.
  mCapturedControl = nullptr;
  mCapturedParams.clear();
  mMouseOverControl = nullptr;
  mInTextEntry = nullptr;
  mInPopupMenu = nullptr;
  mPromptPopupMenu.reset();
  mTextEntryControl.reset();
  mPopupMenuControl.reset();
  mControls.clear();
}

void IGraphics::ForAllControls(const std::function<void(IControl&)>& func) {
  // The list comes first, then the text entry and popup menu. IsDirty collects areas in this
  // order.
  for (auto& c : mControls)
    func(*c);
  if (mTextEntryControl)
    func(*mTextEntryControl);
  if (mPopupMenuControl)
    func(*mPopupMenuControl);
}

// ---------------------------------------------------------------------------
// Text entry and popup menus

bool IGraphics::TextEntryIsShown() const { return mTextEntryControl && mTextEntryControl->EditInProgress(); }
bool IGraphics::PopupMenuIsShown() const { return mPopupMenuControl && mPopupMenuControl->GetExpanded(); }

void IGraphics::CreateTextEntry(IControl& control, const IText& text, const IRECT& bounds, const char* str,
                                int valIdx) {
  AttachTextEntryControl();
  // The previous edit is dismissed and its target replaced, so a later commit reaches only the new
  // control.
  if (TextEntryIsShown())
    mTextEntryControl->DismissEdit();
  mInTextEntry = &control;
  mTextEntryValIdx = valIdx;
  // Values bound to a parameter take only what makes a number.
  const bool numbersOnly = control.GetParam(valIdx) != nullptr;
  mTextEntryControl->CreateTextEntry(bounds, text, str, numbersOnly);
}

void IGraphics::CreatePopupMenu(IControl& control, IPopupMenu& menu, const IRECT& bounds, int valIdx) {
  AttachPopupMenuControl();
  if (PopupMenuIsShown()) {
    // A menu opened over an open one replaces it; the first gets no choice.
    IControl* previous = mInPopupMenu;
    const int previousValIdx = mPopupMenuValIdx;
    // The target is cleared before CloseMenu. If closing reports back through
    // SetControlValueAfterPopupMenu, it finds no control, and the previous control is told exactly
    // once, below, with nullptr.
    mInPopupMenu = nullptr;
    mPopupMenuControl->CloseMenu(-1);
    if (previous)
      previous->OnMenuChoice(nullptr, previousValIdx);
  }
  mInPopupMenu = &control;
  mPopupMenuValIdx = valIdx;
  mPopupMenuControl->CreatePopupMenu(menu, bounds);
}

void IGraphics::PromptUserInput(IControl& control, const IRECT& bounds, int valIdx) {
  // A value with no parameter opens nothing.
  const IParam* pParam = control.GetParam(valIdx);
  if (!pParam)
    return;
  const double value = pParam->FromNormalized(control.GetValue(valIdx));
  // An enum with no display texts fails the check below and falls through to the text entry.
  const bool isList = pParam->Type() == IParam::kTypeEnum ||
                      (pParam->Type() == IParam::kTypeBool && pParam->NDisplayTexts() > 0);
  if (isList && pParam->NDisplayTexts() > 0) {
    // One item per value name, in value order; the current one checked.
    std::vector<std::pair<double, std::string>> names;
    for (int i = 0; i < pParam->NDisplayTexts(); ++i) {
      double v = 0.0;
      const char* text = pParam->GetDisplayTextAtIdx(i, &v);
      names.emplace_back(v, text ? text : "");
    }
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // The checked item is found by comparing text, so a repeated name checks every copy of it.
    const std::string current = pParam->GetDisplayFor(value);
    // The menu is held in a member because the popup control works from a reference to it. Each
    // prompt replaces it.
    mPromptPopupMenu = std::make_unique<IPopupMenu>();
    for (const auto& [v, text] : names) {
      IPopupMenu::Item* pItem = mPromptPopupMenu->AddItem(text.c_str());
      if (text == current)
        pItem->SetChecked(true);
    }
    CreatePopupMenu(control, *mPromptPopupMenu, bounds, valIdx);
    return;
  }
  char buf[64];
  // Precision is clamped to 0..12. For example, precision 2 and value 3.14159 give "3.14".
  std::snprintf(buf, sizeof(buf), "%.*f", std::clamp(pParam->GetDisplayPrecision(), 0, 12), value);
  CreateTextEntry(control, control.GetText(), bounds, buf, valIdx);
}

void IGraphics::SetControlValueAfterTextEdit(const char* str) {
  // Target and index are read into locals and cleared before the entry is dismissed, so the commit
  // happens at most once.
  IControl* pControl = mInTextEntry;
  const int valIdx = mTextEntryValIdx;
  mInTextEntry = nullptr;
  if (mTextEntryControl)
    mTextEntryControl->DismissEdit();
  if (!pControl)
    return;
  if (const IParam* pParam = pControl->GetParam(valIdx)) {
    double value = 0.0;
    // A display name such as a list entry is matched first. Only when nothing matches is the
    // leading number of the text read.
    if (!pParam->MapDisplayText(str ? str : "", &value)) {
      value = ReadLeadingNumber(str);
      // "nan" and "inf" name no value, as for a host's text: nothing is set.
      if (!std::isfinite(value))
        return;
    }
    // The value is constrained to the parameter's range before normalising, so typed values
    // outside it are pulled to the nearest bound.
    value = pParam->Constrain(value);
    pControl->SetValueFromUserInput(pParam->ToNormalized(value), valIdx);
  } else {
    pControl->OnTextEntered(str ? str : "", valIdx);
  }
}

void IGraphics::ClearInTextEntryControl() {
  // Closes the entry with no value set and no OnTextEntered call.
  mInTextEntry = nullptr;
  if (mTextEntryControl)
    mTextEntryControl->DismissEdit();
}

void IGraphics::SetControlValueAfterPopupMenu(IPopupMenu* pMenu) {
  IControl* pControl = mInPopupMenu;
  const int valIdx = mPopupMenuValIdx;
  // The target is cleared before the callback, so an OnMenuChoice that opens another menu keeps
  // its new target.
  mInPopupMenu = nullptr;
  if (pControl)
    pControl->OnMenuChoice(pMenu, valIdx);
}

// ---------------------------------------------------------------------------
// Events

IControl* IGraphics::GetMouseControl(float x, float y, bool mouseOver) const {
  // A control holding the press takes every event wherever the pointer is, ahead of even a shown
  // text entry or menu.
  if (mCapturedControl)
    return mCapturedControl;
  if (TextEntryIsShown())
    return mTextEntryControl.get();
  if (PopupMenuIsShown())
    return mPopupMenuControl.get();
  // With mouseOver the loop stops at index 1, so the background is never a mouse-over target.
  const int last = mouseOver ? 1 : 0;
  // Back to front: the control drawn last, the top-most, is hit first.
  for (int i = NControls() - 1; i >= last; --i) {
    IControl* c = mControls[static_cast<std::size_t>(i)].get();
    if (!c->IsHidden() && !c->GetIgnoreMouse() && c->IsHit(x, y))
      return c;
  }
  return nullptr;
}

void IGraphics::ReleaseMouseCapture() {
  mCapturedControl = nullptr;
  mCapturedParams.clear();
}

void IGraphics::CancelMouseCapture() {
  // The list is moved out before the release, so each begun gesture gets exactly one End call.
  const std::vector<int> params = std::move(mCapturedParams);
  ReleaseMouseCapture();
  for (int paramIdx : params)
    mDelegate->EndInformHostOfParamChangeFromUI(paramIdx);
  // The pointer is shown on every call, even when it was not hidden.
  HideMouseCursor(false, true);
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod) {
  // A press whose release never came ends now.
  CancelMouseCapture();
  IControl* pControl = GetMouseControl(x, y, false);
  if (!pControl)
    return;
  const bool kitControl = pControl == mTextEntryControl.get() || pControl == mPopupMenuControl.get();
  // A right press on a bound control is neither captured nor seen by the control. The delegate
  // gets draw-scaled coordinates: at draw scale 1.5, (100, 40) becomes (150, 60).
  if (!kitControl && mod.R && pControl->GetParamIdx(0) > kNoParameter) {
    if (mHostContextMenuFunc)
      mHostContextMenuFunc(pControl->GetParamIdx(0), x, y);
    else
      mDelegate->PopupHostContextMenuForParam(pControl->GetParamIdx(0), x * GetDrawScale(), y * GetDrawScale());
    return;
  }
  // The text entry and menu are captured too, but they begin no parameter gesture.
  mCapturedControl = pControl;
  if (!kitControl) {
    // Each bound value begins a gesture, so a parameter bound to two values is begun twice and
    // ended twice.
    for (int v = 0; v < pControl->NVals(); ++v) {
      const int paramIdx = pControl->GetParamIdx(v);
      if (paramIdx > kNoParameter) {
        mCapturedParams.push_back(paramIdx);
        mDelegate->BeginInformHostOfParamChangeFromUI(paramIdx);
      }
    }
  }
  // OnMouseDown runs after Begin, so the edits made by the press fall inside the gesture.
  pControl->OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod) {
  IControl* pControl = mCapturedControl;
  const std::vector<int> params = std::move(mCapturedParams);
  mCapturedParams.clear();
  mCapturedControl = nullptr;
  // The release reaches the control only if it is still attached.
  if (pControl && (GetControlIdx(pControl) >= 0 || pControl == mTextEntryControl.get() ||
                   pControl == mPopupMenuControl.get())) {
    // The control still counts as holding the press during its own release.
    mCapturedControl = pControl;
    pControl->OnMouseUp(x, y, mod);
    mCapturedControl = nullptr;
  }
  // Gestures end after OnMouseUp, so a final value set on release still falls inside them.
  for (int paramIdx : params)
    mDelegate->EndInformHostOfParamChangeFromUI(paramIdx);
  // Drags never update mouse-over, so it is refreshed at the release point.
  if (mEnableMouseOver)
    CheckMouseOver(x, y, mod);
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
  // A drag with no captured control is dropped.
  if (mCapturedControl)
    mCapturedControl->OnMouseDrag(x, y, dX, dY, mod);
}

bool IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  CancelMouseCapture();
  IControl* pControl = GetMouseControl(x, y, false);
  if (!pControl)
    return false;
  // The first press of a double click opened the menu (a press on an item
  // would have closed it): its second press neither picks nor closes.
  if (pControl == mPopupMenuControl.get())
    return true;
  if (pControl->GetMouseDblAsSingleClick()) {
    // The second press is handled like a fresh press, with capture and gesture begins.
    OnMouseDown(x, y, mod);
    return true;
  }
  // The click is reported as taken, though no control sees it.
  if (mod.R && pControl->GetParamIdx(0) > kNoParameter)
    return true; // right buttons on bound controls belong to the host
  // The control holds the press of the double click: its release (and any
  // drag before it) reaches the control, as after a single press.
  const bool kitControl = pControl == mTextEntryControl.get() || pControl == mPopupMenuControl.get();
  // Capture is set without beginning any gestures, so OnMouseUp ends none for this click.
  if (!kitControl)
    mCapturedControl = pControl;
  pControl->OnDoubleClick(x, y, mod);
  return true;
}

void IGraphics::CheckMouseOver(float x, float y, const IMouseMod& mod) {
  IControl* pControl = GetMouseControl(x, y, true);
  // The old control gets OnMouseOut before the switch. The current one gets OnMouseOver on every
  // move, not only when the pointer enters it.
  if (pControl != mMouseOverControl) {
    if (mMouseOverControl)
      mMouseOverControl->OnMouseOut();
    mMouseOverControl = pControl;
  }
  if (pControl)
    pControl->OnMouseOver(x, y, mod);
}

bool IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod) {
  if (!mEnableMouseOver)
    return GetMouseControl(x, y, true) != nullptr;
  CheckMouseOver(x, y, mod);
  return mMouseOverControl != nullptr;
}

void IGraphics::OnMouseOut() {
  if (mMouseOverControl) {
    IControl* pControl = mMouseOverControl;
    // Cleared before the callback, so a nested call does not send OnMouseOut twice.
    mMouseOverControl = nullptr;
    pControl->OnMouseOut();
  }
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {
  IControl* pControl = GetMouseControl(x, y, false);
  // The wheel is ignored over the text entry and the menu.
  if (!pControl || pControl == mTextEntryControl.get() || pControl == mPopupMenuControl.get())
    return;
  // A wheel turn is one edit gesture of each bound parameter.
  std::vector<int> params;
  // Parameters are collected before the callback, so every Begin is paired with an End even if the
  // control's bindings change meanwhile.
  for (int v = 0; v < pControl->NVals(); ++v)
    if (pControl->GetParamIdx(v) > kNoParameter)
      params.push_back(pControl->GetParamIdx(v));
  for (int p : params)
    mDelegate->BeginInformHostOfParamChangeFromUI(p);
  pControl->OnMouseWheel(x, y, mod, d);
  for (int p : params)
    mDelegate->EndInformHostOfParamChangeFromUI(p);
}

bool IGraphics::OnKeyDown(float x, float y, const IKeyPress& key) {
  IControl* pControl = GetMouseControl(x, y, false);
  // The open text entry and menu take every key; otherwise the top-most
  // shown control that takes keys while shown is asked first.
  if (!TextEntryIsShown() && !PopupMenuIsShown()) {
    // Only the top-most shown control that takes keys is asked. If it declines and is also the
    // control under the pointer, it is not asked a second time.
    for (int i = NControls() - 1; i >= 0; --i) {
      IControl* c = mControls[static_cast<std::size_t>(i)].get();
      if (c->IsHidden() || !c->GetTakesKeysWhileShown())
        continue;
      if (c->OnKeyDown(x, y, key))
        return true;
      if (pControl == c)
        return false; // asked once is enough
      break;
    }
  }
  // Includes a captured control and a shown text entry or menu.
  return pControl ? pControl->OnKeyDown(x, y, key) : false;
}

void IGraphics::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
  // An unknown parameter is ignored. Otherwise every value bound to it, in every listed control,
  // is told. The text entry and menu are not told.
  const IParam* pParam = mDelegate->GetParam(paramIdx);
  if (!pParam)
    return;
  const double v = normalized ? value : pParam->ToNormalized(value);
  for (auto& c : mControls)
    for (int i = 0; i < c->NVals(); ++i)
      if (c->GetParamIdx(i) == paramIdx)
        c->OnValueFromDelegate(v, i);
}

// ---------------------------------------------------------------------------
// Frames

bool IGraphics::IsDirty(std::vector<IRECT>& rects) {
  rects.clear();
  const IRECT bounds = GetBounds();
  auto collect = [&](IControl& c) {
    if (c.IsDirty()) {
      // Each side is padded by 0.75 units and the result kept inside the editor. For example, a
      // control at 10..20 becomes 9.25..20.75.
      const IRECT r = c.GetRECT().GetPadded(0.75f).Intersect(bounds);
      if (!r.Empty())
        rects.push_back(r);
    }
    // Every control is marked clean, dirty or not, so one call consumes all the flags.
    c.SetClean();
  };
  ForAllControls(collect);
  // Merge overlapping areas so that nothing is drawn twice.
  bool merged = true;
  // A union can now meet a rectangle already passed, so the scan restarts after each merge until
  // no two rectangles intersect.
  while (merged) {
    merged = false;
    for (std::size_t i = 0; i < rects.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < rects.size(); ++j)
        if (rects[i].Intersects(rects[j])) {
          rects[i] = rects[i].Union(rects[j]);
          rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
  }
  return !rects.empty();
}

void IGraphics::DrawControl(IControl& control, const IRECT& area) {
  if (control.IsHidden() || !control.GetRECT().Intersects(area))
    return;
  const IPixelClip full = FullClip(*mFrame);
  // The clip covers the area, the control's rectangle and the frame, in pixels of the frame.
  mTarget = Target{mFrame.get(), 0, 0, Intersect(Intersect(ClipOf(area), ClipOf(control.GetRECT())), full)};
  if (!mTarget.clip.Empty())
    control.Draw(*this);
  // A control that left a layer open loses it.
  mLayerStack.clear();
  // The target and path are reset, so the next control starts on the frame with a full clip and an
  // empty path.
  mTargetStack.clear();
  mTarget = Target{mFrame.get(), 0, 0, full};
  PathClear();
}

void IGraphics::Draw(const std::vector<IRECT>& rects) {
  const IPixelClip full = FullClip(*mFrame);
  for (const IRECT& area : rects) {
    const IPixelClip clip = Intersect(ClipOf(area), full);
    if (clip.Empty())
      continue;
    // Clearing every byte makes the area fully transparent, 4 bytes per pixel.
    for (int y = clip.T; y < clip.B; ++y)
      std::memset(mFrame->Row(y) + 4 * clip.L, 0, static_cast<std::size_t>(clip.R - clip.L) * 4u);
    // List order puts the background first. A control that meets several areas is drawn once per
    // area, each time with that area's clip.
    for (auto& c : mControls)
      DrawControl(*c, area);
    if (mTextEntryControl && TextEntryIsShown())
      DrawControl(*mTextEntryControl, area);
    if (mPopupMenuControl && PopupMenuIsShown())
      DrawControl(*mPopupMenuControl, area);
  }
}

std::vector<IRECT> IGraphics::DrawDirty() {
  // The returned list is empty when nothing was dirty.
  std::vector<IRECT> rects;
  if (IsDirty(rects))
    Draw(rects);
  return rects;
}

void IGraphics::DrawAll() {
  std::vector<IRECT> rects;
  // The flags are cleared here so the same areas are not drawn again on the next DrawDirty.
  IsDirty(rects); // clears the dirty flags
  Draw({GetBounds()});
}

void IGraphics::SetAllControlsDirty() {
  // Marks every control dirty, the text entry and menu included. The next DrawDirty redraws their
  // areas.
  ForAllControls([](IControl& c) { c.MarkDirty(false); });
}

} // namespace kit
