#pragma once
// The preset bar: the strip at the top right of the editor with the
// previous-preset button, the current preset's name (a press opens the
// preset list), the next-preset button and the actions button (a press opens
// the actions menu: restore, rename, save and load the preset, the bank and
// the curve's band list).
//
// The background image shows the bar at rest; the bar draws only the pressed
// look of the button that is held and the preset's name. Actions chosen from
// the actions menu run from a 40 ms one-shot timer, after the menu has
// closed, so that their dialogs open over an editor without an open menu;
// preset-list choices and the arrows act at once.
//
// Threading: UI thread only, like every control (the action timer fires on
// the UI thread too).

#include <array>
#include <memory>
#include <string>

#include "kit/core/Timer.h"
#include "kit/graphics/IControl.h"
#include "kit/graphics/IPopupMenu.h"

class Tarvo;
class TModifyerPreset;

class TPresetControl : public kit::IControl {
public:
  // The four regions, in hit order (a shared edge belongs to the lower index).
  enum ERegion { kRegionPrevious = 0, kRegionName, kRegionNext, kRegionActions, kNumRegions };

  // Positions in the actions menu (the pending action is the chosen position).
  enum EAction {
    kActionRestorePreset = 0,
    kActionModifyPreset = 1,
    kActionSavePreset = 3,
    kActionLoadPreset = 4,
    kActionSaveBank = 6,
    kActionLoadBank = 7,
    kActionSaveBands = 9,
    kActionLoadBands = 10,
  };

  // Value indexes with which the two menus are opened.
  static constexpr int kPresetMenuValIdx = 1;
  static constexpr int kActionMenuValIdx = 2;
  static constexpr uint32_t kActionDelayMs = 40;

  static constexpr const char* kPresetFilter = "VST Preset (*.fxp)|*.fxp|All Files (*.*)|*.*";
  static constexpr const char* kBankFilter = "VST Bank (*.fxb)|*.fxb|All Files (*.*)|*.*";
  static constexpr const char* kBandsFilter = "Lumo Zaverarev Bands (*.leb)|*.leb|All Files (*.*)|*.*";

  // bounds: the bar (236 x 21 at the layout's place); the pressed looks of
  // the previous, next and actions buttons; the style of the preset's name.
  TPresetControl(const kit::IRECT& bounds, const kit::IBitmap& previous, const kit::IBitmap& next,
                 const kit::IBitmap& actions, const kit::IText& text);
  ~TPresetControl() override;

  void OnMouseDown(float x, float y, const kit::IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const kit::IMouseMod& mod) override;
  void OnMenuChoice(kit::IPopupMenu* pMenu, int valIdx) override;
  void Draw(kit::IGraphics& g) override;

  // Rebuild a menu (names and the current preset as they are now) and open it.
  void ShowPresetMenu();
  void ShowActionMenu();
  // The action timer's function: stops the timer, then runs the action.
  void OnActionTimer(kit::Timer& timer);
  // Runs pendingAction (nothing for -1 and the separators) and clears it.
  void RunAction();

  // The region that holds the point (edges included), or -1.
  int RegionAt(float x, float y) const;

  kit::IBitmap prevBitmap;
  kit::IBitmap nextBitmap;
  kit::IBitmap menuBitmap;
  std::string folder;       // the folder of the file last chosen in one of the bar's dialogs
  int pressedRegion = -1;
  int pendingAction = -1;
  bool pressed = false;
  std::array<kit::IRECT, kNumRegions> regions;
  kit::IPopupMenu presetMenu;
  kit::IPopupMenu actionMenu;
  std::unique_ptr<kit::Timer> actionTimer;
  TModifyerPreset* presetDialog = nullptr;  // set by the layout; not owned

private:
  // The plug-in behind the editor (the delegate), or nullptr.
  Tarvo* Plug() const;
  void StepPreset(int region);
  void RestorePresetAndNotify(int idx);
  void CurveChanged();
  void ShowPresetDialog();
  void SaveBands(const char* path);
  void LoadBands(const char* path);
  // Runs one of the six file actions: its dialog, then the file operation.
  void RunFileAction(int action);
};
