// The editor through the format wrappers, as a host reaches it: the VST3
// editor view (create, attach, size, resize, remove) and the VST2 editor
// calls (rectangle, open, close, idle). The editor renders headless here;
// the parent window is only a token.

#include "kit/graphics/IGraphics.h"
#include "kit/vst2/IPlugVST2.h"
#include "kit/vst3/IPlugVST3.h"
#include "kit/vst3/IPlugVST3View.h"
#include "plugin/Tarvo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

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
      {{0, 0, 1050, 450}, 1050, 675},  {{0, 0, 700, 900}, 1400, 900},   {{10, 20, 360, 245}, 350, 225},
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
