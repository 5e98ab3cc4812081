#include "editor/PresetControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "editor/MenuSeparator.h"
#include "editor/ModifyerPreset.h"
#include "editor/TEQControl.h"
#include "engine/EQCurve.h"
#include "kit/core/FileUTF8.h"
#include "kit/core/PresetFiles.h"
#include "kit/core/TextUTF8.h"
#include "kit/graphics/IGraphics.h"
#include "plugin/Tarvo.h"

namespace {

constexpr const char* kProductCaption = "Lumo Zaverarev";
// The longest message text, in bytes (UTF-8).
constexpr std::size_t kMaxMessageLength = 255;
constexpr float kNameMargin = 4.f; // between the preset name and the arrows

// The actions menu, in order; nullptr marks a separator.
constexpr const char* kActionItems[] = {
    "Restore Preset", "Modify Preset...", nullptr,          "Save Preset...", "Load Preset...", nullptr,
    "Save Bank...",   "Load Bank...",     nullptr,          "Save Bands...",  "Load Bands...",
};

// A value rounded to the nearest 0.01 in single precision, as band-list
// files hold them.
float RoundToHundredth(float v) { return std::round(v / 0.01f) * 0.01f; }

// The message text cut to kMaxMessageLength bytes without splitting a
// character.
std::string CutMessage(std::string text) {
  text.resize(kit::UTF8CutLength(text.data(), text.size(), kMaxMessageLength));
  return text;
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

TPresetControl::TPresetControl(const kit::IRECT& bounds, const kit::IBitmap& previous, const kit::IBitmap& next,
                               const kit::IBitmap& actions, const kit::IText& text)
    : kit::IControl(bounds, kit::kNoParameter), prevBitmap(previous), nextBitmap(next), menuBitmap(actions) {
  mText = text;
  const float l = bounds.L, t = std::trunc(bounds.T);
  const float lefts[kNumRegions] = {std::trunc(l), std::trunc(l + 20.f), std::trunc(l + 197.f), std::trunc(l + 216.f)};
  const float widths[kNumRegions] = {20.f, 177.f, 19.f, 20.f};
  for (int i = 0; i < kNumRegions; ++i) regions[i] = kit::IRECT(lefts[i], t, lefts[i] + widths[i], t + 21.f);
}

// Deleting the timer stops it: an action still waiting is dropped.
TPresetControl::~TPresetControl() = default;

Tarvo* TPresetControl::Plug() const { return dynamic_cast<Tarvo*>(GetDelegate()); }

int TPresetControl::RegionAt(float x, float y) const {
  for (int i = 0; i < kNumRegions; ++i) {
    const kit::IRECT& r = regions[i];
    const bool empty = r.L == 0.f && r.T == 0.f && r.R == 0.f && r.B == 0.f;
    if (!empty && x >= r.L && x <= r.R && y >= r.T && y <= r.B) return i;
  }
  return -1;
}

// Any button: a right press acts like a left one.
void TPresetControl::OnMouseDown(float x, float y, const kit::IMouseMod&) {
  pressed = true;
  pressedRegion = -1;
  const int region = RegionAt(x, y);
  if (region < 0) return;
  pressedRegion = region;
  MarkDirty(false);
  if (region == kRegionName)
    ShowPresetMenu();
  else if (region == kRegionActions)
    ShowActionMenu();
}

// The release is not hit-tested: an arrow pressed steps wherever it ends.
void TPresetControl::OnMouseUp(float, float, const kit::IMouseMod&) {
  pressed = false;
  MarkDirty(false);
  if (pressedRegion == kRegionPrevious || pressedRegion == kRegionNext) StepPreset(pressedRegion);
  pressedRegion = -1;
}

void TPresetControl::StepPreset(int region) {
  Tarvo* plug = Plug();
  if (!plug) return;
  const int n = plug->NPresets();
  if (n <= 0) return;
  const int c = plug->GetCurrentPresetIdx();
  int i = 0;
  if (region == kRegionPrevious) {
    i = (c - 1 < 0 ? n : c) - 1;
  } else {
    i = (c + 1) % n;
    if (i < 0) i = 0;
  }
  RestorePresetAndNotify(std::clamp(i, 0, n - 1));
}

void TPresetControl::RestorePresetAndNotify(int idx) {
  Tarvo* plug = Plug();
  if (!plug) return;
  plug->RestorePreset(idx);  // a refused restore leaves everything as it was
  plug->InformHostOfPresetChange();
}

void TPresetControl::ShowPresetMenu() {
  Tarvo* plug = Plug();
  kit::IGraphics* g = GetUI();
  if (!plug || !g) return;
  presetMenu.Clear();
  const int current = plug->GetCurrentPresetIdx();
  for (int i = 0; i < plug->NPresets(); ++i) {
    const int flags = i == current ? kit::IPopupMenu::Item::kChecked : kit::IPopupMenu::Item::kNoFlags;
    presetMenu.AddItem(new kit::IPopupMenu::Item(plug->GetPresetName(i), flags, -1));
  }
  const kit::IRECT& r = regions[kRegionName];
  g->CreatePopupMenu(*this, presetMenu, kit::IRECT(r.L, r.B, r.L, r.B), kPresetMenuValIdx);
}

void TPresetControl::ShowActionMenu() {
  kit::IGraphics* g = GetUI();
  if (!g) return;
  actionMenu.Clear();
  for (const char* text : kActionItems) {
    if (text)
      actionMenu.AddItem(new kit::IPopupMenu::Item(text, kit::IPopupMenu::Item::kNoFlags, -1));
    else
      AddMenuSeparator(actionMenu);
  }
  const kit::IRECT& r = regions[kRegionActions];
  g->CreatePopupMenu(*this, actionMenu, kit::IRECT(r.L, r.B, r.L, r.B), kActionMenuValIdx);
}

void TPresetControl::OnMenuChoice(kit::IPopupMenu* pMenu, int valIdx) {
  pendingAction = -1;
  pressed = false;
  MarkDirty(false);
  if (!pMenu) return;
  const int k = pMenu->GetChosenItemIdx();
  if (valIdx == kPresetMenuValIdx) {
    // A preset-list choice acts now and leaves no action pending, so a
    // timer still running from an earlier actions-menu choice runs nothing.
    Tarvo* plug = Plug();
    if (plug && plug->NPresets() > 0) RestorePresetAndNotify(std::clamp(k, 0, plug->NPresets() - 1));
  } else if (valIdx == kActionMenuValIdx) {
    pendingAction = k;
    actionTimer = kit::Timer::Create([this](kit::Timer& timer) { OnActionTimer(timer); }, kActionDelayMs);
  }
}

// Stopped first: the action's modal dialogs run a message loop in which kit
// timers keep firing, and the action must run once.
void TPresetControl::OnActionTimer(kit::Timer& timer) {
  timer.Stop();
  RunAction();
}

void TPresetControl::RunAction() {
  const int action = pendingAction;
  if (action < 0) return;
  pendingAction = -1;
  Tarvo* plug = Plug();
  if (!plug) return;

  switch (action) {
  case kActionRestorePreset:
    // The stored state again: live edits since the preset was restored are dropped.
    plug->RestorePreset(plug->GetCurrentPresetIdx());
    CurveChanged();
    break;
  case kActionModifyPreset:
    ShowPresetDialog();
    break;
  case kActionSavePreset:
  case kActionLoadPreset:
  case kActionSaveBank:
  case kActionLoadBank:
  case kActionSaveBands:
  case kActionLoadBands:
    RunFileAction(action);
    break;
  default:  // the separators
    break;
  }
}

void TPresetControl::RunFileAction(int action) {
  Tarvo* plug = Plug();
  kit::IGraphics* g = GetUI();
  if (!plug || !g) return;

  std::string fileName;
  kit::EFileAction dialog = kit::EFileAction::Open;
  const char* filter = kPresetFilter;
  switch (action) {
  case kActionSavePreset:
    fileName = plug->presetName.Get() + ".fxp";
    dialog = kit::EFileAction::Save;
    break;
  case kActionLoadPreset: break;
  case kActionSaveBank:
    fileName = "NewBank.fxb";
    dialog = kit::EFileAction::Save;
    filter = kBankFilter;
    break;
  case kActionLoadBank: filter = kBankFilter; break;
  case kActionSaveBands:
    fileName = plug->presetName.Get() + ".leb";
    dialog = kit::EFileAction::Save;
    filter = kBandsFilter;
    break;
  case kActionLoadBands: filter = kBandsFilter; break;
  default: return;
  }

  g->PromptForFile(fileName, folder, dialog, filter);
  if (fileName.empty()) return;  // cancelled: nothing touched
  const char* path = fileName.c_str();

  // The results of the preset and bank operations are not shown: a refused
  // file changes nothing, and the loads tell the host themselves.
  switch (action) {
  case kActionSavePreset: kit::SaveProgramFile(*plug, path); break;
  case kActionLoadPreset: kit::LoadProgramFile(*plug, path); break;
  case kActionSaveBank: kit::SaveBankFile(*plug, path); break;
  case kActionLoadBank: kit::LoadBankFile(*plug, path); break;
  case kActionSaveBands: SaveBands(path); break;
  case kActionLoadBands: LoadBands(path); break;
  default: break;
  }
}

// The band-list file: the two comment lines, then "frequency<TAB>gain" per
// node, each value rounded to 0.01. Text mode: CR LF line ends on Windows.
void TPresetControl::SaveBands(const char* path) {
  Tarvo* plug = Plug();
  if (!plug) return;
  std::vector<std::pair<float, float>> values;
  {
    auto lock = plug->LockCurve();
    const TEQNodeList& nodes = plug->curve->nodes;
    for (int i = 0; i < nodes.Count(); ++i) values.emplace_back(nodes.Get(i)->freq, nodes.Get(i)->gain);
  }
  std::unique_ptr<std::FILE, FileCloser> file(kit::OpenFileUTF8(path, "w"));
  if (!file) return;  // not reported
  std::fputs("// Lumo Zaverarev Bands data file\n", file.get());
  std::fputs("// Format: Band Frequency [space or tab] Band Gain\n", file.get());
  for (const auto& [freq, gain] : values)
    std::fprintf(file.get(), "%g\t%g\n", static_cast<double>(RoundToHundredth(freq)),
                 static_cast<double>(RoundToHundredth(gain)));
}

void TPresetControl::LoadBands(const char* path) {
  Tarvo* plug = Plug();
  if (!plug) return;
  bool loaded = false;
  {
    auto lock = plug->LockCurve();
    loaded = plug->curve->LoadBands(path);
    if (loaded) plug->PublishBandGains();
  }
  if (loaded) {
    plug->InformHostOfParamChangeFromUI(kParamInternalChange, 0.0);  // the host edit notice
    CurveChanged();
    return;
  }
  // The curve is as it was.
  const std::string text = CutMessage(std::string("Can't load Bands file \"") + path +
                                      "\"!\nInvalid file format or file is corrupted.");
  if (kit::IGraphics* g = GetUI()) g->ShowMessageBox(text.c_str(), kProductCaption, kit::kMB_OK, kit::kMB_IconError);
}

// The EQ control redraws the curve and sends the host edit notice; without
// an EQ control there is nothing to do.
void TPresetControl::CurveChanged() {
  Tarvo* plug = Plug();
  if (plug && plug->eqControl) plug->eqControl->CurveChanged();
}

// The preset name dialog on the current name; without one nothing happens.
void TPresetControl::ShowPresetDialog() {
  Tarvo* plug = Plug();
  if (!presetDialog || !plug) return;
  presetDialog->name = plug->presetName.Get();
  presetDialog->Hide(false);
}

void TPresetControl::Draw(kit::IGraphics& g) {
  if (pressed) {
    const kit::IBitmap* looks[kNumRegions] = {&prevBitmap, nullptr, &nextBitmap, &menuBitmap};
    if (pressedRegion >= 0 && pressedRegion < kNumRegions && looks[pressedRegion])
      g.DrawBitmap(*looks[pressedRegion], regions[pressedRegion], 0, 0);
  }
  if (Tarvo* plug = Plug()) {
    const std::string name = plug->presetName.Get();
    // A name too long for its place between the arrows ends in an ellipsis.
    const kit::IRECT& place = regions[kRegionName];
    if (!name.empty())
      g.DrawTextClipped(mText, g.EllipsizeText(mText, name.c_str(), place.W() - 2.f * kNameMargin).c_str(), place);
  }
}
