// The preset bar in a real window: its menus drawn by the kit in the
// editor's window, picked by clicks at their places; the arrows; and the
// file actions through the real common file dialogs, in a folder whose name
// has characters outside ASCII: a preset saved and loaded back, the curve's
// band list saved and loaded back, a bank saved and loaded, and a file that
// is no band list refused with the plug-in's message box. The host side
// checks the state and what the plug-in told it.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/testhost/EditorScenario.h"
#include "tools/testhost/MessagePump.h"

namespace {

using namespace testhost;

// The actions menu opens below the actions button (x 640-660, y 27) and is
// held inside the editor, so its right edge is the editor's: items are hit
// near x = 680. Items are 22 pixels high, separators (2, 5, 8) 7, and the
// panel has 3 pixels above its first item.
constexpr int kActionsX = 650, kBarY = 16;
constexpr int kNextX = 630;
constexpr int kNameX = 530;

int ActionItemCentreY(int index) {
  int y = 27 + 3;
  for (int i = 0; i < index; ++i) y += (i == 2 || i == 5 || i == 8) ? 7 : 22;
  return y + 11;
}

std::vector<uint8_t> ReadFileBytes(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    uint8_t buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);
  }
  return bytes;
}

struct Node {
  float freq, gain;
};

class PresetBarCheck {
public:
  explicit PresetBarCheck(EditorScenarioContext& ctx) : ctx(ctx) {}

  // The plug-in's state as the host saves it (VST3 component state; VST2
  // program chunk).
  std::vector<uint8_t> HostState() {
    if (ctx.session.IsVst3()) return static_cast<Vst3Session&>(ctx.session).Instance().GetState();
    return static_cast<Vst2Session&>(ctx.session).Effect().GetChunk(false);
  }
  // The current program as the host reads it.
  int CurrentProgram() {
    if (ctx.session.IsVst3()) {
      Vst3Instance& inst = static_cast<Vst3Session&>(ctx.session).Instance();
      return static_cast<int>(std::lround(inst.controller->getParamNormalized(inst.ParamId("Preset")) * 22.0));
    }
    return static_cast<int>(static_cast<Vst2Session&>(ctx.session).Effect().Dispatch(v2::effGetProgram));
  }
  // The curve's nodes at the start of the state chunk (after the chunk
  // header that VST2 program chunks carry).
  std::vector<Node> CurveNodes() {
    const std::vector<uint8_t> s = HostState();
    const size_t start = ctx.session.IsVst3() ? 0 : 8;
    std::vector<Node> nodes;
    int32_t n = 0;
    if (s.size() < start + 4) return nodes;
    std::memcpy(&n, s.data() + start, 4);
    for (int32_t i = 0; i < n && start + 4 + 8 * (i + 1) <= s.size(); ++i) {
      Node node{};
      std::memcpy(&node.freq, s.data() + start + 4 + 8 * i, 4);
      std::memcpy(&node.gain, s.data() + start + 8 + 8 * i, 4);
      nodes.push_back(node);
    }
    return nodes;
  }

  // What the plug-in told the host since the last call: program-changed
  // notices (VST2 only: VST3 has none) and host edit notices (parameter 8, 0.0).
  struct Told {
    int programChanged = 0, edits = 0;
  };
  Told TakeTold() {
    Told told;
    if (ctx.session.IsVst3()) {
      auto& edits = static_cast<Vst3Session&>(ctx.session).Instance().handler.edits;
      for (const auto& e : edits) told.edits += e.first == 8 && e.second == 0.0;
      edits.clear();
    } else {
      for (const HostCall& c : TakeHostCalls()) {
        told.programChanged += c.opcode == 42;
        told.edits += c.opcode == 0 && c.index == 8 && c.opt == 0.0f;
      }
    }
    return told;
  }

  // Opens the actions menu and picks an item with a click at its place.
  void PickAction(int index) {
    Click(ctx.editor, kActionsX, kBarY);
    Click(ctx.editor, 680, ActionItemCentreY(index));
  }
  // Picks a file action and answers its dialog (an empty answer cancels).
  FileDialogSeen FileAction(int index, const std::wstring& answer) {
    return WatchFileDialog(
        [&] {
          PickAction(index);
          PumpMessages(400);
        },
        answer);
  }

  EditorScenarioContext& ctx;
};

bool SameNodes(const std::vector<Node>& a, const std::vector<Node>& b) {
  if (a.size() != b.size() || a.empty()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::fabs(a[i].freq - b[i].freq) > 0.006f || std::fabs(a[i].gain - b[i].gain) > 0.006f) return false;
  return true;
}

}  // namespace

TARVO_EDITOR_SCENARIO(presetbar) {
  PresetBarCheck bar(ctx);
  const bool vst3 = ctx.session.IsVst3();

  // A fresh folder with characters outside ASCII in its name.
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + (vst3 ? L"Pr\u00e4sets \u00fcnd B\u00e4nder 3" : L"Pr\u00e4sets \u00fcnd B\u00e4nder 2");
  const std::wstring fxp = folder + L"\\\u00e9t\u00e9.fxp", fxb = folder + L"\\\u00e9t\u00e9.fxb",
                     leb = folder + L"\\\u00e9t\u00e9.leb";
  for (const std::wstring& f : {fxp, fxb, leb}) DeleteFileW(f.c_str());
  CreateDirectoryW(folder.c_str(), nullptr);
  bar.TakeTold();

  // The two menus, drawn by the kit inside the editor's window.
  Click(ctx.editor, kActionsX, kBarY);
  PumpMessages(100);
  ctx.SaveEditorPicture("presetbar_actions_menu");
  // The part of the window redrawn with the menu is in its place: the
  // previous button beside the bar still shows the background.
  const kit::APIBitmap background = EmbeddedImage(ctx.session.module, L"background.png");
  ctx.Check(SameRegion(Capture(ctx.editor), background, 424, 6, 444, 27),
            "the window shows the redrawn part in its place");
  Click(ctx.editor, 100, 300);  // outside the menu: closes it, nothing chosen
  Click(ctx.editor, kNameX, kBarY);
  ctx.SaveEditorPicture("presetbar_preset_list");
  Click(ctx.editor, 100, 440);
  PumpMessages(200);
  const PresetBarCheck::Told none = bar.TakeTold();
  ctx.Check(none.programChanged == 0 && none.edits == 0, "menus closed without a choice tell the host nothing");

  // The last preset, picked in the list at its place (the list fits the
  // editor), then the next arrow wraps around to the first.
  const std::vector<uint8_t> first = bar.HostState();
  Click(ctx.editor, kNameX, kBarY);
  Click(ctx.editor, kNameX, 437);
  const PresetBarCheck::Told picked = bar.TakeTold();
  ctx.Check(bar.CurrentProgram() == 21, "the last preset is chosen from the list");
  ctx.Check(vst3 || picked.programChanged == 1, "a choice in the list sends the program-changed notice");
  ctx.SaveEditorPicture("presetbar_last_preset");
  Click(ctx.editor, kNextX, kBarY);
  ctx.Check(bar.CurrentProgram() == 0 && bar.HostState() == first, "the next arrow wraps to the first preset");
  bar.TakeTold();

  // Save Preset... of the current ("Default") state.
  const std::vector<uint8_t> saved = bar.HostState();
  FileDialogSeen d = bar.FileAction(3, fxp);
  ctx.Check(d.seen, "Save Preset... opens the file dialog");
  ctx.Check(d.initialName == L"Default.fxp", "the save dialog proposes the preset's name with .fxp");
  ctx.Check(d.owner == GetAncestor(ctx.editor, GA_ROOT), "the file dialog is owned by the host's window");
  const std::vector<uint8_t> fxpBytes = ReadFileBytes(fxp);
  ctx.Check(fxpBytes.size() > 60 && std::memcmp(fxpBytes.data(), "CcnK", 4) == 0 &&
                std::memcmp(fxpBytes.data() + 8, "FPCh", 4) == 0,
            "the program file is written in the folder with the accented name");

  // The next arrow changes everything, and the host hears of the new program.
  bar.TakeTold();
  Click(ctx.editor, kNextX, kBarY);
  const PresetBarCheck::Told stepped = bar.TakeTold();
  ctx.Check(bar.HostState() != saved, "the next arrow applies another preset");
  ctx.Check(vst3 || stepped.programChanged == 1, "stepping sends the program-changed notice");
  ctx.SaveEditorPicture("presetbar_next_preset");

  // Load Preset... of the saved file gives the saved state back, byte for byte.
  d = bar.FileAction(4, fxp);
  ctx.Check(d.seen && d.initialName.empty(), "Load Preset... opens the dialog with an empty name");
  ctx.Check(bar.HostState() == saved, "Load Preset... brings the saved state back byte for byte");
  const PresetBarCheck::Told loadedPreset = bar.TakeTold();
  ctx.Check(vst3 || loadedPreset.programChanged == 1, "loading a preset sends the program-changed notice");
  ctx.Check(loadedPreset.edits == 0, "loading a preset sends no host edit notice");

  // Save Bands... of a factory preset's curve, then Load Bands... on another.
  Click(ctx.editor, kNextX, kBarY);
  const std::vector<Node> curve = bar.CurveNodes();
  d = bar.FileAction(9, leb);
  ctx.Check(d.seen && d.initialName.size() > 4 && d.initialName.substr(d.initialName.size() - 4) == L".leb",
            "Save Bands... proposes the preset's name with .leb");
  const std::vector<uint8_t> lebBytes = ReadFileBytes(leb);
  const char kHead[] = "// Lumo Zaverarev Bands data file\r\n// Format: Band Frequency [space or tab] Band Gain\r\n";
  ctx.Check(lebBytes.size() > sizeof kHead && std::memcmp(lebBytes.data(), kHead, sizeof kHead - 1) == 0,
            "the band list starts with its two comment lines, CR LF line ends");
  Click(ctx.editor, kNextX, kBarY);
  ctx.Check(!SameNodes(bar.CurveNodes(), curve), "the next preset has another curve");
  bar.TakeTold();
  d = bar.FileAction(10, leb);
  ctx.Check(d.seen, "Load Bands... opens the file dialog");
  ctx.Check(SameNodes(bar.CurveNodes(), curve), "Load Bands... gives the saved nodes back (to 0.01)");
  const PresetBarCheck::Told loadedBands = bar.TakeTold();
  ctx.Check(loadedBands.edits >= 1 && loadedBands.programChanged == 0,
            "Load Bands... tells the host of an edit (parameter 8, 0.0)");

  // Save Bank... and Load Bank...
  d = bar.FileAction(6, fxb);
  ctx.Check(d.seen && d.initialName == L"NewBank.fxb", "Save Bank... proposes NewBank.fxb");
  const std::vector<uint8_t> fxbBytes = ReadFileBytes(fxb);
  ctx.Check(fxbBytes.size() > 160 && std::memcmp(fxbBytes.data() + 8, "FBCh", 4) == 0, "the bank file is written");
  bar.TakeTold();
  d = bar.FileAction(7, fxb);
  const PresetBarCheck::Told loadedBank = bar.TakeTold();
  ctx.Check(d.seen && (vst3 || loadedBank.programChanged == 1), "Load Bank... reads the bank and tells the host");

  // Load Bands... of a file that is no band list: the message box, nothing changed.
  const std::vector<uint8_t> before = bar.HostState();
  bar.TakeTold();
  FileDialogSeen refusedDialog;
  const MessageBoxSeen box = WatchMessageBox([&] { refusedDialog = bar.FileAction(10, fxp); });
  ctx.Check(refusedDialog.seen, "the open dialog for the refused file was answered");
  ctx.Check(box.seen, "a file that is no band list shows a message box");
  ctx.Check(box.caption == L"Lumo Zaverarev", "the message box is captioned with the product name");
  ctx.Check(box.text.find(L"Can't load Bands file \"") == 0 && box.text.find(L"\u00e9t\u00e9.fxp\"!") != std::wstring::npos &&
                box.text.find(L"Invalid file format or file is corrupted.") != std::wstring::npos,
            "the message names the file (accents and all)");
  ctx.Check(box.owner == GetAncestor(ctx.editor, GA_ROOT), "the message box is owned by the host's window");
  ctx.Check(bar.HostState() == before, "the refused file changes nothing");
  const PresetBarCheck::Told refused = bar.TakeTold();
  ctx.Check(refused.edits == 0 && refused.programChanged == 0, "the refused file tells the host nothing");
  ctx.SaveEditorPicture("presetbar_after_files");

  for (const std::wstring& f : {fxp, fxb, leb}) DeleteFileW(f.c_str());
  RemoveDirectoryW(folder.c_str());
}
