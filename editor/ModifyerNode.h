#pragma once
// The node edit dialog: the frequency (Hz) and gain (dB) of one node of the
// curve in two text fields; OK writes them into the node, recomputes the
// curve and tells the EQ control, Cancel and Esc close without change.
//
// The EQ control opens it for a node i of its curve model:
//   nodeIndex := i; curve := the model; freq, gain := the node's; Hide(false).
// The dialog keeps the node by its index in the current node list, which the
// host may replace while the dialog is open: every step checks the index
// against the list as it is then and closes without change when it no
// longer names a node.
//
// Threading: UI thread only.

#include "editor/DialogBox.h"

#include <string>

class TEQCurve;

// The tag of the EQ control: the node dialog finds it by it.
inline constexpr int kEQControlTag = 22;

class TModifyerNode : public TDialogBox {
public:
  static constexpr int kFreqTextLen = 10;
  static constexpr int kGainTextLen = 8;

  TModifyerNode(const kit::IBitmap& dialogBitmap, const kit::IBitmap& okBitmap_, const kit::IBitmap& cancelBitmap_,
                const kit::IText& textStyle);

  // Holds freq between the neighbours of an interior node (an end node keeps
  // its own frequency) and gain to -150..60 dB.
  void Clamp();

  void OnTextEntered(const char* str, int valIdx) override;
  void Draw(kit::IGraphics& g) override;
  void OnOK() override;
  void OnCancel() override { Hide(true); }
  void OnButtonDown(int index) override;
  void OnButtonUp() override;

  // The text a field shows for a value: rounded to 0.01 in single precision,
  // "%g", cut to maxLen characters.
  static std::string DisplayText(float value, int maxLen);
  // The number at the start of a text (leading blanks skipped, the rest
  // ignored), 0 when the text does not begin with one.
  static double ReadNumber(const char* str);

  TEQCurve* curve = nullptr;
  float freq = 20.f;
  float gain = 0.f;
  int nodeIndex = -1;

private:
  bool IndexValid() const;
  bool IsInterior() const;
};
