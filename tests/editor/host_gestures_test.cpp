// Editor edits as the two formats' hosts see them: begin edit at the press,
// the values, end edit at the release (VST3 begin / perform / end edit, VST2
// begin / automate / end callbacks), and the VST3 host's context menu of a
// parameter at a right press on a bound control.

#include "editor/TKnobControl.h"
#include "editor/TSwitchControl.h"
#include "kit/graphics/IGraphicsHeadless.h"
#include "kit/vst2/IPlugVST2.h"
#include "kit/vst3/IPlugVST3.h"
#include "plugin/Tarvo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kit::vst3;

// The token's address serves as a non-null parent window handle; its content is never read.
int gParentToken = 0;
void* const kParent = &gParentToken;

// One ordered log of host callbacks, global because RecordingHost is a plain function with no
// object to write to.
std::vector<std::string> gCalls;

// A negative b means no value: Line("begin", 5) gives "begin 5" and Line("perform", 5, 1.0) gives
// "perform 5 1.000"; 0.0 still prints, since the check is b >= 0.
std::string Line(const char* what, long a, double b = -1.0) {
  char buf[96];
  if (b >= 0.0)
    std::snprintf(buf, sizeof(buf), "%s %ld %.3f", what, a, b);
  else
    std::snprintf(buf, sizeof(buf), "%s %ld", what, a);
  return buf;
}

// A host's context menu: records where it pops up.
class HostMenu final : public IContextMenu {
public:
  // The host's menu exposes no further interfaces; it only counts references and logs where it
  // pops up.
  tresult KIT_VST3_CALL queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 KIT_VST3_CALL addRef() override { return ++refs; }
  uint32 KIT_VST3_CALL release() override { return --refs; }
  int32 KIT_VST3_CALL getItemCount() override { return 0; }
  tresult KIT_VST3_CALL getItem(int32, ContextMenuItem&, IContextMenuTarget**) override { return kResultFalse; }
  tresult KIT_VST3_CALL addItem(const ContextMenuItem&, IContextMenuTarget*) override { return kResultOk; }
  tresult KIT_VST3_CALL removeItem(const ContextMenuItem&, IContextMenuTarget*) override { return kResultOk; }
  tresult KIT_VST3_CALL popup(UCoord x, UCoord y) override {
    gCalls.push_back("popup " + std::to_string(x) + "," + std::to_string(y));
    return kResultOk;
  }
  // Starts at 1 for the test's own reference, so 1 after a popup means the wrapper released what
  // it took.
  int refs = 1;
};

class Handler final : public IComponentHandler, public IComponentHandler3 {
public:
  // IComponentHandler3 is answered only while withMenus is set, so clearing the flag makes this
  // host look like one without context menus.
  tresult KIT_VST3_CALL queryInterface(const TUID iid, void** obj) override {
    if (FUnknown::iid.Equals(iid) || IComponentHandler::iid.Equals(iid)) {
      *obj = static_cast<IComponentHandler*>(this);
    } else if (IComponentHandler3::iid.Equals(iid) && withMenus) {
      *obj = static_cast<IComponentHandler3*>(this);
    } else {
      *obj = nullptr;
      return kNoInterface;
    }
    // A successful query counts as a reference, which is why the wrapper's query leaves refs at 2.
    addRef();
    return kResultOk;
  }
  uint32 KIT_VST3_CALL addRef() override { return ++refs; }
  uint32 KIT_VST3_CALL release() override { return --refs; }
  tresult KIT_VST3_CALL beginEdit(ParamID id) override {
    gCalls.push_back(Line("begin", id));
    return kResultOk;
  }
  tresult KIT_VST3_CALL performEdit(ParamID id, ParamValue v) override {
    gCalls.push_back(Line("perform", id, v));
    return kResultOk;
  }
  tresult KIT_VST3_CALL endEdit(ParamID id) override {
    gCalls.push_back(Line("end", id));
    return kResultOk;
  }
  tresult KIT_VST3_CALL restartComponent(int32) override { return kResultOk; }
  // Logs whether the request came from the view under test and which parameter it names, or "none"
  // for a null id; the returned menu gets a reference that the caller must release.
  IContextMenu* KIT_VST3_CALL createContextMenu(IPlugView* view, const ParamID* id) override {
    gCalls.push_back(std::string("menu for ") + (view == expectedView ? "the view" : "another view") + " " +
                     (id ? std::to_string(*id) : "none"));
    menu.addRef();
    return &menu;
  }
  bool withMenus = true;
  IPlugView* expectedView = nullptr;
  HostMenu menu;
  int refs = 1;
};

class Vst3Gestures : public ::testing::Test {
protected:
  // The handler is set before the view is created, and the view is attached to kParent; the log is
  // cleared so only the test's own edits are checked.
  Vst3Gestures() {
    auto owned = std::make_unique<Tarvo>();
    plug = owned.get();
    fx = kit::IPlugVST3::Create(std::move(owned));
    controller = static_cast<IEditController*>(fx);
    controller->setComponentHandler(&handler);
    view = controller->createView(kViewTypeEditor);
    handler.expectedView = view;
    view->attached(kParent, kPlatformTypeHWND);
    ui = dynamic_cast<kit::IGraphicsHeadless*>(plug->GetUI());
    gCalls.clear();
  }
  // Tears down in reverse order: detach and release the view, drop the handler, then release the
  // plug-in.
  ~Vst3Gestures() override {
    view->removed();
    view->release();
    controller->setComponentHandler(nullptr);
    fx->release();
  }
  Tarvo* plug = nullptr;
  kit::IPlugVST3* fx = nullptr;
  IEditController* controller = nullptr;
  IPlugView* view = nullptr;
  Handler handler;
  kit::IGraphicsHeadless* ui = nullptr;
};

// Each edit must reach the host as begin, one value, end, all on one parameter.
TEST_F(Vst3Gestures, SwitchAndKnobEditsAreBracketed) {
  ASSERT_NE(ui, nullptr);
  ui->Click(554.f, 388.f); // "Spline Curves" on
  EXPECT_EQ(gCalls, (std::vector<std::string>{"begin 5", "perform 5 1.000", "end 5"}));
  gCalls.clear();
  ui->MouseDown(651.f, 409.f); // knob at 100 %
  // A drag of 56 pixels down takes the knob from 1.0 to the expected 0.75.
  ui->MouseMove(651.f, 409.f + 56.f);
  // Releasing back at the start point keeps the value the drag reached.
  ui->MouseUp(651.f, 409.f);
  EXPECT_EQ(gCalls, (std::vector<std::string>{"begin 7", "perform 7 0.750", "end 7"}));
}

TEST_F(Vst3Gestures, RightPressOnABoundControlAsksTheHostsContextMenu) {
  ASSERT_NE(ui, nullptr);
  // A right press on the Limiter switch (parameter 6) asks the host for a menu at the click point
  // and leaves the parameter at 1.0.
  ui->Click(554.f, 408.f, kit::IMouseMod(false, true)); // "Limiter"
  EXPECT_EQ(gCalls, (std::vector<std::string>{"menu for the view 6", "popup 554,408"}));
  EXPECT_DOUBLE_EQ(plug->GetParam(kParamLimiter)->Value(), 1.0);
  EXPECT_EQ(handler.menu.refs, 1); // released after the popup
  EXPECT_EQ(handler.refs, 2);      // the wrapper's own reference only

  // At double size the menu opens at the click in window pixels.
  ViewRect r{0, 0, 1400, 900};
  // 1400 by 900 is twice the 700 by 450 editor, so the click at (651, 409) pops the menu up at
  // (1302, 818).
  view->onSize(&r);
  gCalls.clear();
  ui->Click(651.f, 409.f, kit::IMouseMod(false, true)); // knob
  EXPECT_EQ(gCalls, (std::vector<std::string>{"menu for the view 7", "popup 1302,818"}));

  // A host without menus: nothing happens.
  handler.withMenus = false;
  gCalls.clear();
  ui->Click(651.f, 409.f, kit::IMouseMod(false, true));
  EXPECT_TRUE(gCalls.empty());
}

// --- VST2 ---------------------------------------------------------------------------

intptr_t RecordingHost(kit::vst2::AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
  switch (opcode) {
  case kit::vst2::audioMasterAutomate: gCalls.push_back(Line("automate", index, opt)); break;
  case kit::vst2::audioMasterBeginEdit: gCalls.push_back(Line("begin", index)); break;
  case kit::vst2::audioMasterEndEdit: gCalls.push_back(Line("end", index)); break;
  default: break;
  }
  return 0;
}

TEST(Vst2Gestures, EditsAreBracketedAndRightPressDoesNothing) {
  auto owned = std::make_unique<Tarvo>(true);
  Tarvo* plug = owned.get();
  kit::vst2::AEffect* effect = (new kit::IPlugVST2(std::move(owned), &RecordingHost))->GetAEffect();
  effect->dispatcher(effect, kit::vst2::effOpen, 0, 0, nullptr, 0.f);
  effect->dispatcher(effect, kit::vst2::effEditOpen, 0, 0, kParent, 0.f);
  auto* ui = dynamic_cast<kit::IGraphicsHeadless*>(plug->GetUI());
  ASSERT_NE(ui, nullptr);
  gCalls.clear();
  // The Limiter starts on, so the click turns it off: value 0.
  ui->Click(554.f, 408.f); // "Limiter" off
  EXPECT_EQ(gCalls, (std::vector<std::string>{"begin 6", "automate 6 0.000", "end 6"}));
  gCalls.clear();
  // One wheel step down moves the knob from 1.0 to 0.99.
  ui->Wheel(651.f, 409.f, -1.f); // knob 100 % -> 99 %
  EXPECT_EQ(gCalls, (std::vector<std::string>{"begin 7", "automate 7 0.990", "end 7"}));
  gCalls.clear();
  // In VST2 a right press starts no edit and leaves the Limiter at 0.
  ui->Click(554.f, 408.f, kit::IMouseMod(false, true));
  EXPECT_TRUE(gCalls.empty());
  EXPECT_DOUBLE_EQ(plug->GetParam(kParamLimiter)->Value(), 0.0);
  effect->dispatcher(effect, kit::vst2::effEditClose, 0, 0, nullptr, 0.f);
  effect->dispatcher(effect, kit::vst2::effClose, 0, 0, nullptr, 0.f);
}

} // namespace
