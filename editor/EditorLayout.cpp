// The editor's graphics factory, its layout and the Bypass switch's action.
//
// The kit calls the factory when the editor opens and no graphics object
// exists, then the layout on the new graphics object, so every opening
// builds the whole control tree anew (UI thread only).

#include "editor/AboutBox.h"
#include "editor/EditorStyles.h"
#include "editor/ModifyerNode.h"
#include "editor/ModifyerPreset.h"
#include "editor/PresetControl.h"
#include "editor/TComboControl.h"
#include "editor/TEQControl.h"
#include "editor/TEditControl.h"
#include "editor/THelpButtonControl.h"
#include "editor/TKnobControl.h"
#include "editor/TPresetSelectorControl.h"
#include "editor/TSwitchControl.h"
#include "editor/TVUMeter.h"
#include "kit/core/IPlugModule.h"
#include "kit/graphics/IControl.h"
#include "plugin/Tarvo.h"

#ifdef _WIN32
#include "kit/graphics/win32/IGraphicsWin.h"
#else
#include "editor/EditorResources.h"
#include "kit/graphics/IGraphicsHeadless.h"
#endif

namespace {

constexpr int kEditorWidth = 700;
constexpr int kEditorHeight = 450;
constexpr int kEditorFPS = 60;

} // namespace

kit::IGraphics* Tarvo::CreateEditorGraphics() {
#ifdef _WIN32
  auto* pGraphics = new kit::IGraphicsWin(*this, kEditorWidth, kEditorHeight, kEditorFPS, 1.f);
  // The images and the font are resources of the module the plug-in was loaded from.
  pGraphics->SetWinModuleHandle(kit::ModuleHandle());
#else
  // Native builds have no window: the editor renders into memory, with the
  // same images and font compiled into the program.
  auto* pGraphics = new kit::IGraphicsHeadless(*this, kEditorWidth, kEditorHeight, kEditorFPS, 1.f);
  pGraphics->SetResourceLoader(kit::MakeEmbeddedResourceLoader(gEditorResources));
#endif
  return pGraphics;
}

void Tarvo::LayoutEditor(kit::IGraphics* pGraphics) {
  kit::IGraphics& g = *pGraphics;

  // 1. Text styles.
  const kit::IText menuTextStyle = MakeMenuTextStyle();
  const kit::IText editorTextStyle = MakeEditorTextStyle();

  // 2. Images, in this order. A missing image gives an empty record; the
  //    controls built from it are still attached and simply show nothing.
  const kit::IBitmap switchBitmap = g.LoadBitmap("switch.png", 14);
  const kit::IBitmap meterScaleBitmap = g.LoadBitmap("vu_scale.png");
  const kit::IBitmap nodeDialogBitmap = g.LoadBitmap("modifyer_node.png");
  const kit::IBitmap presetDialogBitmap = g.LoadBitmap("modifyer_preset.png");
  const kit::IBitmap okBitmap = g.LoadBitmap("btn_ok.png");
  const kit::IBitmap cancelBitmap = g.LoadBitmap("btn_cancel.png");
  const kit::IBitmap prevBitmap = g.LoadBitmap("btn_arrow_left.png");
  const kit::IBitmap nextBitmap = g.LoadBitmap("btn_arrow_right.png");
  const kit::IBitmap actionsBitmap = g.LoadBitmap("btn_dropdown.png");
  const kit::IBitmap backgroundBitmap = g.LoadBitmap("background.png");

  // 3. The background: first in the control list, bound to nothing.
  g.AttachBackgroundControl(new kit::IBitmapControl(0.f, 0.f, backgroundBitmap, kit::kNoParameter));

  // 4. Mouse-over events (never sent to the background) and tooltips.
  g.EnableMouseOver(true);
  g.EnableTooltips(true);

  // 5. The kit's drawn text entry and popup menu.
  g.AttachTextEntryControl();
  g.AttachPopupMenuControl(menuTextStyle, kit::IRECT());

  // 6. The font every text of the editor uses (the result is not needed:
  //    without it texts are simply not drawn).
  g.LoadFont(kEditorFontName, kEditorFontFile);

  // 7. The controls, attached in this order, which is their drawing order
  //    (the reverse of the order in which the mouse finds them). Each plug-in
  //    pointer is set before its control is attached.

  // 1: EQ curve control (tag 22); its node-dialog link is set after control 3.
  eqControl = new TEQControl(kit::IRECT(10.f, 40.f, 601.f, 348.f), curve, static_cast<float>(rangeMax.load()),
                             static_cast<float>(rangeMin.load()), logLevel.load(), splineCurves.load());
  g.AttachControl(eqControl, kEQControlTag);

  // 2: preset name dialog.
  presetDialog = new TModifyerPreset(presetDialogBitmap, okBitmap, cancelBitmap, editorTextStyle);
  g.AttachControl(presetDialog);

  // 3: node dialog.
  nodeDialog = new TModifyerNode(nodeDialogBitmap, okBitmap, cancelBitmap, editorTextStyle);
  g.AttachControl(nodeDialog);
  eqControl->nodeDialog = nodeDialog;

  // 4: VU meter.
  g.AttachControl(new TVUMeter(kit::IRECT(610.f, 40.f, 690.f, 348.f), meterScaleBitmap));

  // 5, 6: "Range Max" and "Range Min" fields.
  g.AttachControl(new TEditControl(56.f, 386.f, 58.f, 15.f, kParamRangeMax, editorTextStyle));
  g.AttachControl(new TEditControl(56.f, 413.f, 58.f, 15.f, kParamRangeMin, editorTextStyle));

  // 7, 8: "FFT Size" and "Window Type" drop-downs.
  g.AttachControl(new TComboControl(258.f, 383.f, 110.f, 21.f, kParamFftSize, editorTextStyle));
  g.AttachControl(new TComboControl(258.f, 410.f, 110.f, 21.f, kParamWindowType, editorTextStyle));

  // 9 to 11: "Logarithmic Level", "Spline Curves" and "Limiter" switches.
  g.AttachControl(new TSwitchControl(538.f, 358.f, switchBitmap, kParamLogLevel));
  g.AttachControl(new TSwitchControl(538.f, 378.f, switchBitmap, kParamSplineCurves));
  g.AttachControl(new TSwitchControl(538.f, 398.f, switchBitmap, kParamLimiter));

  // 12: Bypass switch (BypassAction).
  g.AttachControl(new TSwitchControl(538.f, 418.f, switchBitmap, [this](kit::IControl* pControl) { BypassAction(pControl); }));

  // 13: dry/wet knob ("knob_56.png").
  const kit::IBitmap knobBitmap = g.LoadBitmap("knob_56.png", 101);
  g.AttachControl(new TKnobControl(623.f, 381.f, knobBitmap, kParamDryWet, kit::EDirection::Vertical, 4.0));

  // 14: preset bar; its preset-dialog link is set right after it is attached.
  presetBar = new TPresetControl(kit::IRECT(424.f, 6.f, 660.f, 27.f), prevBitmap, nextBitmap, actionsBitmap,
                                 editorTextStyle);
  g.AttachControl(presetBar);
  presetBar->presetDialog = presetDialog;

  // 15: help button ("btn_help.png").
  const kit::IBitmap helpBitmap = g.LoadBitmap("btn_help.png");
  g.AttachControl(new THelpButtonControl(671.f, 6.f, helpBitmap));

  // 16: about box ("about.png").
  {
    const kit::IBitmap aboutBitmap = g.LoadBitmap("about.png");
    const char* format = GetAPI() == kit::kAPIVST2 ? "VST 2" : "VST 3";
    aboutBox = new TAboutBox(aboutBitmap, okBitmap, cancelBitmap, editorTextStyle, format);
    g.AttachControl(aboutBox);
  }

  // 17: curve-slot selector ("preset_selector.png").
  const kit::IBitmap slotSelectorBitmap = g.LoadBitmap("preset_selector.png");
  slotSelector = new TPresetSelectorControl(260.f, 6.f, slotSelectorBitmap);
  g.AttachControl(slotSelector);

  (void)editorTextStyle;  // for controls 2, 3, 5 to 8, 14 and 16
}

void Tarvo::BypassAction(kit::IControl* pControl) {
  if (pControl)
    SetBypassed(pControl->GetValue(0) != 0.0);
}
