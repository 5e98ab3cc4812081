// The editor through the format wrappers, as a host reaches it: the VST3
// editor view (create, attach, size, resize, remove) and the VST2 editor
// calls (rectangle, open, close, idle). The editor renders headless here;
// the parent window is only a token.

#include "kit/core/EditorSize.h"
#include "kit/graphics/IGraphics.h"
#include "kit/graphics/IGraphicsHeadless.h"
#include "kit/vst2/IPlugVST2.h"
#include "kit/vst3/IPlugVST3.h"
#include "kit/vst3/IPlugVST3View.h"
#include "plugin/Tarvo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace kit::vst3;

int gParentToken = 0;
void* const kParent = &gParentToken;

class Vst3EditorView : public ::testing::Test {
protected:
  Vst3EditorView() {
    auto owned = std::make_unique<Tarvo>();
    plug = owned.get();
    fx = kit::IPlugVST3::Create(std::move(owned));
    controller = static_cast<IEditController*>(fx);
  }
  ~Vst3EditorView() override {
    if (view)
      view->release();
    fx->release();
  }

  IPlugView* CreateView() {
    view = controller->createView(kViewTypeEditor);
    return view;
  }

  Tarvo* plug = nullptr;
  kit::IPlugVST3* fx = nullptr;
  IEditController* controller = nullptr;
  IPlugView* view = nullptr;
};

TEST_F(Vst3EditorView, OnlyTheEditorViewOnWin32Windows) {
  EXPECT_EQ(controller->createView("other"), nullptr);
  EXPECT_EQ(controller->createView(nullptr), nullptr);
  ASSERT_NE(CreateView(), nullptr);
  EXPECT_EQ(view->isPlatformTypeSupported("HWND"), kResultTrue);
  EXPECT_EQ(view->isPlatformTypeSupported("NSView"), kResultFalse);
  EXPECT_EQ(view->attached(kParent, "NSView"), kResultFalse);
  EXPECT_EQ(view->attached(nullptr, "HWND"), kResultFalse);
  EXPECT_FALSE(plug->EditorIsOpen());
  void* obj = nullptr;
  ASSERT_EQ(view->queryInterface(IPlugView::iid.data(), &obj), kResultOk);
  EXPECT_EQ(obj, view);
  view->release();
}

TEST_F(Vst3EditorView, AttachOpensTheEditorAndRemoveClosesIt) {
  ASSERT_NE(CreateView(), nullptr);
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), 700);
  EXPECT_EQ(size.getHeight(), 450);

  ASSERT_EQ(view->attached(kParent, kPlatformTypeHWND), kResultOk);
  EXPECT_TRUE(plug->EditorIsOpen());
  ASSERT_NE(plug->GetUI(), nullptr);
  EXPECT_GE(plug->GetUI()->NControls(), 1);

  // A second view of the same plug-in cannot open the editor again.
  IPlugView* second = controller->createView(kViewTypeEditor);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->attached(kParent, kPlatformTypeHWND), kResultFalse);
  second->release();
  EXPECT_TRUE(plug->EditorIsOpen());

  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_FALSE(plug->EditorIsOpen());
  EXPECT_EQ(plug->GetUI(), nullptr);
  EXPECT_EQ(plug->eqControl, nullptr);
  // Attach again after a remove: a new editor.
  ASSERT_EQ(view->attached(kParent, kPlatformTypeHWND), kResultOk);
  EXPECT_TRUE(plug->EditorIsOpen());
}

TEST_F(Vst3EditorView, ReleasingAnAttachedViewClosesTheEditor) {
  ASSERT_NE(CreateView(), nullptr);
  ASSERT_EQ(view->attached(kParent, kPlatformTypeHWND), kResultOk);
  view->release();
  view = nullptr;
  EXPECT_FALSE(plug->EditorIsOpen());
}

TEST_F(Vst3EditorView, SizesStayWithinHalfAndDoubleInProportion) {
  ASSERT_NE(CreateView(), nullptr);
  EXPECT_EQ(view->canResize(), kResultTrue);
  const struct {
    ViewRect asked;
    int width, height;
  } cases[] = {
      {{0, 0, 700, 450}, 700, 450},    {{0, 0, 2000, 2000}, 1400, 900}, {{0, 0, 100, 50}, 350, 225},
      {{0, 0, 1050, 450}, 700, 450},   {{0, 0, 700, 900}, 700, 450},    {{10, 20, 360, 245}, 350, 225},
      {{0, 0, 900, 500}, 778, 500},    {{0, 0, 1366, 745}, 1159, 745},  {{0, 0, 300, 200}, 350, 225},
  };
  for (const auto& c : cases) {
    ViewRect r = c.asked;
    EXPECT_EQ(view->checkSizeConstraint(&r), kResultTrue);
    EXPECT_EQ(r.left, c.asked.left);
    EXPECT_EQ(r.top, c.asked.top);
    EXPECT_EQ(r.getWidth(), c.width) << c.asked.right;
    EXPECT_EQ(r.getHeight(), c.height) << c.asked.right;
  }
}

TEST_F(Vst3EditorView, ResizingScalesTheOpenEditorAndIsKeptForTheNextOpening) {
  ASSERT_NE(CreateView(), nullptr);
  ASSERT_EQ(view->attached(kParent, kPlatformTypeHWND), kResultOk);
  ViewRect r{0, 0, 1050, 675};
  ASSERT_EQ(view->onSize(&r), kResultOk);
  ASSERT_NE(plug->GetUI(), nullptr);
  EXPECT_FLOAT_EQ(plug->GetUI()->GetDrawScale(), 1.5f);
  EXPECT_EQ(plug->GetUI()->GetFrame().W(), 1050);
  ViewRect size;
  view->getSize(&size);
  EXPECT_EQ(size.getWidth(), 1050);
  EXPECT_EQ(size.getHeight(), 675);

  // Beyond the limits the editor stops at double size.
  r = ViewRect{0, 0, 3000, 2000};
  view->onSize(&r);
  EXPECT_FLOAT_EQ(plug->GetUI()->GetDrawScale(), 2.f);

  view->removed();
  ASSERT_EQ(view->attached(kParent, kPlatformTypeHWND), kResultOk);
  EXPECT_FLOAT_EQ(plug->GetUI()->GetDrawScale(), 2.f);
  EXPECT_EQ(plug->GetUI()->GetFrame().H(), 900);
}

// The host's frame: records the sizes the view asks for and grants them
// (resizing its window and calling onSize with the size, as hosts do) or
// refuses them.
class RecordingFrame : public IPlugFrame {
public:
  explicit RecordingFrame(Tarvo& plug) : mPlug(plug) {}
  tresult KIT_VST3_CALL queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 KIT_VST3_CALL addRef() override { return 2; }
  uint32 KIT_VST3_CALL release() override { return 1; }
  tresult KIT_VST3_CALL resizeView(IPlugView* view, ViewRect* r) override {
    asked.push_back(*r);
    frameWhenAsked.push_back(mPlug.GetUI() ? mPlug.GetUI()->GetFrame().W() : 0);
    return grant ? view->onSize(r) : kResultFalse;
  }
  std::vector<ViewRect> asked;
  std::vector<int> frameWhenAsked;  // the editor's width in pixels when it asked
  bool grant = true;

private:
  Tarvo& mPlug;
};

// In a rectangle of another shape the editor takes the smaller ratio (within
// half to double size), its window covers the rectangle, and its frame never
// reaches beyond it.
TEST_F(Vst3EditorView, TheEditorFitsInsideTheHostsRectangle) {
  ASSERT_NE(CreateView(), nullptr);
  RecordingFrame frame(*plug);
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(kParent, kPlatformTypeHWND), kResultOk);
  const struct {
    int w, h;
    float scale;
    int fitW, fitH;
  } cases[] = {
      {900, 500, 500.f / 450.f, 778, 500},   {1366, 745, 745.f / 450.f, 1159, 745}, {2000, 2000, 2.f, 1400, 900},
      {1050, 675, 1.5f, 1050, 675},          {700, 1000, 1.f, 700, 450},            {351, 900, 351.f / 700.f, 351, 226},
  };
  for (const auto& c : cases) {
    ViewRect r{0, 0, c.w, c.h};
    ASSERT_EQ(view->onSize(&r), kResultOk);
    const kit::IGraphics& g = *plug->GetUI();
    EXPECT_FLOAT_EQ(g.GetDrawScale(), c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(g.GetFrame().W(), c.fitW) << c.w << "x" << c.h;
    EXPECT_EQ(g.GetFrame().H(), c.fitH) << c.w << "x" << c.h;
    EXPECT_EQ(g.PlatformWindowWidth(), c.w) << "the window covers the rectangle";
    EXPECT_EQ(g.PlatformWindowHeight(), c.h) << "the window covers the rectangle";
    ViewRect size;
    view->getSize(&size);
    EXPECT_EQ(size.getWidth(), c.fitW);
    EXPECT_EQ(size.getHeight(), c.fitH);
  }
  EXPECT_TRUE(frame.asked.empty()) << "no rectangle was too small";

  // Rectangles from the smallest size up, at the usual screen scales: the
  // frame's rounding never goes beyond the rectangle.
  for (float screen : {1.f, 1.25f, 1.5f}) {
    kit::IGraphicsHeadless g(*plug, 700, 450);
    g.SetScreenScale(screen);
    for (int w = static_cast<int>(350 * screen) + 1; w <= 2300; w += 173)
      for (int h = static_cast<int>(225 * screen) + 1; h <= 1500; h += 113) {
        const kit::EditorFit fit = kit::FitEditorSize(700, 450, w, h, screen);
        g.SetDrawScale(static_cast<float>(fit.drawScale));
        EXPECT_LE(g.GetFrame().W(), w) << w << "x" << h << " at " << screen;
        EXPECT_LE(g.GetFrame().H(), h) << w << "x" << h << " at " << screen;
        EXPECT_TRUE(g.GetFrame().W() >= w - 1 || g.GetFrame().H() >= h - 1 || fit.drawScale == 2.0)
            << "one side fills the rectangle: " << w << "x" << h << " at " << screen;
      }
  }
}

// A rectangle below the smallest size: the view asks the host for that size
// before it takes it; a host that refuses still gets the smallest editor.
TEST_F(Vst3EditorView, TooSmallARectangleAsksTheHostForTheSmallestSize) {
  ASSERT_NE(CreateView(), nullptr);
  RecordingFrame frame(*plug);
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(kParent, kPlatformTypeHWND), kResultOk);
  for (bool grant : {true, false}) {
    ViewRect big{0, 0, 700, 450};
    view->onSize(&big);
    frame.asked.clear();
    frame.frameWhenAsked.clear();
    frame.grant = grant;
    ViewRect r{5, 6, 305, 206};
    ASSERT_EQ(view->onSize(&r), kResultOk);
    ASSERT_EQ(frame.asked.size(), 1u) << grant;
    EXPECT_EQ(frame.asked[0].left, 5);
    EXPECT_EQ(frame.asked[0].top, 6);
    EXPECT_EQ(frame.asked[0].getWidth(), 350);
    EXPECT_EQ(frame.asked[0].getHeight(), 225);
    EXPECT_EQ(frame.frameWhenAsked[0], 700) << "asked before the editor took the size";
    const kit::IGraphics& g = *plug->GetUI();
    EXPECT_EQ(g.GetFrame().W(), 350) << grant;
    EXPECT_EQ(g.GetFrame().H(), 225) << grant;
    EXPECT_EQ(g.PlatformWindowWidth(), 350) << grant;
    EXPECT_EQ(g.PlatformWindowHeight(), 225) << grant;
  }
}

// The host's content scale factor is the editor's screen scale: the view
// grows in pixels at the same draw scale and asks the host for its new size.
TEST_F(Vst3EditorView, ContentScaleFactorIsTheScreenScale) {
  ASSERT_NE(CreateView(), nullptr);
  IPlugViewContentScaleSupport* scaling = nullptr;
  ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid.data(), reinterpret_cast<void**>(&scaling)),
            kResultOk);
  ASSERT_NE(scaling, nullptr);
  EXPECT_EQ(scaling->setContentScaleFactor(0.f), kInvalidArgument);

  // Before the attachment: the size the host asks for next.
  EXPECT_EQ(scaling->setContentScaleFactor(1.5f), kResultOk);
  ViewRect size;
  view->getSize(&size);
  EXPECT_EQ(size.getWidth(), 1050);
  EXPECT_EQ(size.getHeight(), 675);
  RecordingFrame frame(*plug);
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(kParent, kPlatformTypeHWND), kResultOk);
  const kit::IGraphics* g = plug->GetUI();
  EXPECT_FLOAT_EQ(g->GetScreenScale(), 1.5f);
  EXPECT_FLOAT_EQ(g->GetDrawScale(), 1.f);
  EXPECT_EQ(g->GetFrame().W(), 1050);
  EXPECT_EQ(g->GetFrame().H(), 675);
  ViewRect host{0, 0, 1050, 675};
  view->onSize(&host);
  EXPECT_FLOAT_EQ(g->GetDrawScale(), 1.f) << "the host's rectangle at 1.5 is draw scale 1";

  // While attached: the view asks the host for its new size.
  EXPECT_EQ(scaling->setContentScaleFactor(2.f), kResultOk);
  ASSERT_EQ(frame.asked.size(), 1u);
  EXPECT_EQ(frame.asked[0].getWidth(), 1400);
  EXPECT_EQ(frame.asked[0].getHeight(), 900);
  EXPECT_EQ(g->GetFrame().W(), 1400);
  EXPECT_FLOAT_EQ(g->GetDrawScale(), 1.f);

  // The next opening keeps the screen scale.
  view->removed();
  ASSERT_EQ(view->attached(kParent, kPlatformTypeHWND), kResultOk);
  EXPECT_FLOAT_EQ(plug->GetUI()->GetScreenScale(), 2.f);
  EXPECT_EQ(plug->GetUI()->GetFrame().W(), 1400);
  scaling->release();
}

// --- VST2 ---------------------------------------------------------------------------

intptr_t SilentHost(kit::vst2::AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

class Vst2Editor : public ::testing::Test {
protected:
  Vst2Editor() {
    auto owned = std::make_unique<Tarvo>(true);
    plug = owned.get();
    effect = (new kit::IPlugVST2(std::move(owned), &SilentHost))->GetAEffect();
    Call(kit::vst2::effOpen);
  }
  ~Vst2Editor() override { Call(kit::vst2::effClose); }

  intptr_t Call(int32_t opcode, intptr_t value = 0, void* ptr = nullptr) {
    return effect->dispatcher(effect, opcode, 0, value, ptr, 0.f);
  }

  Tarvo* plug = nullptr;
  kit::vst2::AEffect* effect = nullptr;
};

TEST_F(Vst2Editor, RecordSaysThereIsAnEditorOfItsSize) {
  EXPECT_NE(effect->flags & kit::vst2::effFlagsHasEditor, 0);
  kit::vst2::ERect* rect = nullptr;
  ASSERT_EQ(Call(kit::vst2::effEditGetRect, 0, &rect), 1);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->left, 0);
  EXPECT_EQ(rect->top, 0);
  EXPECT_EQ(rect->right, 700);
  EXPECT_EQ(rect->bottom, 450);
  EXPECT_EQ(Call(kit::vst2::effEditGetRect, 0, nullptr), 0);
}

TEST_F(Vst2Editor, OpenCloseAndIdle) {
  EXPECT_EQ(Call(kit::vst2::effEditOpen, 0, nullptr), 0);
  EXPECT_FALSE(plug->EditorIsOpen());
  ASSERT_EQ(Call(kit::vst2::effEditOpen, 0, kParent), 1);
  EXPECT_TRUE(plug->EditorIsOpen());
  EXPECT_EQ(Call(kit::vst2::effEditIdle), 0);
  EXPECT_TRUE(plug->EditorIsOpen());
  EXPECT_EQ(Call(kit::vst2::effEditClose), 1);
  EXPECT_FALSE(plug->EditorIsOpen());
  EXPECT_EQ(plug->GetUI(), nullptr);
  // Open again, and leave it open: the host's close deletes the plug-in with its editor.
  ASSERT_EQ(Call(kit::vst2::effEditOpen, 0, kParent), 1);
  EXPECT_TRUE(plug->EditorIsOpen());
}

} // namespace
