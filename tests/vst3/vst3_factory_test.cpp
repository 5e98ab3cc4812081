/*
 * Checks the VST3 identifier and text-field helpers, then the PluginFactory that hands out the
 * wrapped TestPlug. The first two tests fix the byte order of class ids and how CopyField cuts,
 * terminates and zero-fills narrow and UTF-16 fields. The fixture builds one factory with a single
 * class record, whose creator returns a wrapped TestPlug, and gives the factory an atomic slot to
 * publish itself in. Each test then asks for instances, class records or reference counts. The
 * fixture releases the factory only while the slot still points at it.
 */
#include <gtest/gtest.h>

#include "kit/vst3/Vst3Factory.h"
#include "tests/vst3/Vst3TestHost.h"

using namespace vst3test;
using kit::vst3::PluginFactory;

namespace {

// --- Identifiers and text fields -------------------------------------------------------

TEST(Vst3Uid, WordsAreLaidOutInComGuidByteOrder) {
  // The first word is stored low byte first (0xF2AEE70D becomes 0D E7 AE F2). The second splits
  // into two 16-bit halves, each low byte first (0x00DE4F4E gives DE 00 4E 4F). The two FourCC
  // words keep their character order.
  const auto uid = v3::Uid::FromWords(0xF2AEE70D, 0x00DE4F4E, v3::FourCC("Rkmq"), v3::FourCC("KPZW"));
  const unsigned char want[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                  'R',  'k',  'm',  'q',  'K',  'P',  'Z',  'W'};
  EXPECT_EQ(std::memcmp(uid.bytes, want, 16), 0);
  // The base interface is COM's IUnknown, {00000000-0000-0000-C000-000000000046}.
  const unsigned char unknown[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
  EXPECT_EQ(std::memcmp(v3::FUnknown::iid.bytes, unknown, 16), 0);
}

TEST(Vst3Text, FieldsAreCutTerminatedAndZeroFilled) {
  char narrow[8];
  // The field is prefilled with 'x' to show that CopyField zeros every unused byte, not just one
  // terminator.
  std::memset(narrow, 'x', sizeof narrow);
  v3::CopyField(narrow, "abc");
  EXPECT_EQ(std::string(narrow, 8), std::string("abc\0\0\0\0\0", 8));
  // Ten characters into 8 bytes: seven survive and the last byte holds the terminator.
  v3::CopyField(narrow, "abcdefghij");
  EXPECT_EQ(std::string(narrow), "abcdefg");
  // A character that does not fit is dropped whole, not left as a lead byte.
  for (const char* cut : {"abcdef\xC3\xA9", "abcde\xE2\x82\xAC", "abcdef\xF0\x9F\x8E\xB5"}) {
    std::memset(narrow, 'x', sizeof narrow);
    v3::CopyField(narrow, cut);
    // The expected text is everything before the lead byte of the final 2-, 3- or 4-byte
    // character, padded with zeros to 8 bytes.
    const std::string want = std::string(cut).substr(0, std::string(cut).find_first_of("\xC3\xE2\xF0"));
    EXPECT_EQ(std::string(narrow, 8), want + std::string(8 - want.size(), '\0')) << cut;
  }

  struct Case {
    const char* utf8;
    size_t size;
    std::u16string want;
  };
  // Sizes count char16_t units including the terminator. Size 4 holds three units, so "abcdef"
  // gives "abc". A 4-byte character needs a surrogate pair, so after "a" it fits only at size 4 (1
  // + 2 + terminator). An invalid byte becomes U+FFFD.
  const Case cases[] = {
      {"Lumo Zaverarev", 64, u"Lumo Zaverarev"},
      {"Gr\xC3\xBC\xC3\x9F", 8, u"Gr\u00FC\u00DF"},
      {"abcdef", 4, u"abc"},
      {"a\xF0\x9F\x8E\xB5", 3, u"a"},  // a surrogate pair is never split
      {"a\xF0\x9F\x8E\xB5", 4, u"a\U0001F3B5"},
      {"bad \xFF byte", 16, u"bad \uFFFD byte"},
  };
  for (const Case& c : cases) {
    // Prefilling with 'x' lets the loop below prove that every unit after the text was set to
    // zero.
    std::vector<char16_t> field(c.size, u'x');
    v3::CopyField(field.data(), c.size, c.utf8);
    EXPECT_EQ(std::u16string(field.data()), c.want) << c.utf8;
    for (size_t i = c.want.size(); i < c.size; ++i) EXPECT_EQ(field[i], 0) << c.utf8;
  }
  // FieldToUtf8 converts the other way and rebuilds the four-byte character from its surrogate
  // pair.
  EXPECT_EQ(v3::FieldToUtf8(u"Gr\u00FC\u00DF \U0001F3B5", 32), "Gr\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB5");
}

// --- The factory -----------------------------------------------------------------------

const v3::Uid kClass = v3::Uid::FromWords(0x11111111, 0x22222222, 0x33333333, 0x44444444);

// Creator for kClass: each call wraps a fresh TestPlug, raising TestPlug::sLive by one.
v3::FUnknown* CreateTestPlug(void*) {
  return kit::IPlugVST3::Create(std::make_unique<TestPlug>())->Unknown();
}

// A creator that fails, used to check that the factory turns its null into kNoInterface and a null
// out-pointer.
v3::FUnknown* CreateNothing(void*) { return nullptr; }

// Fills every field of a class record, so each getClassInfo form can be checked against these
// values.
v3::PClassInfo2 Record(const v3::Uid& id, const char* name) {
  v3::PClassInfo2 c{};
  id.CopyTo(c.cid);
  c.cardinality = v3::PClassInfo::kManyInstances;
  v3::CopyField(c.category, "Audio Module Class");
  v3::CopyField(c.name, name);
  c.classFlags = v3::kSimpleModeSupported;
  v3::CopyField(c.subCategories, "Fx");
  v3::CopyField(c.version, "1.0.0");
  v3::CopyField(c.sdkVersion, "VST 3.6.13");
  return c;
}

struct FactoryFixture : ::testing::Test {
  FactoryFixture() {
    v3::PFactoryInfo info{};
    v3::CopyField(info.vendor, "Kit");
    info.flags = v3::PFactoryInfo::kUnicode;
    // The factory gets the address of slot; TheLastReleaseClearsTheModuleSlot shows it stores
    // itself there and clears it on its last release.
    factory = new PluginFactory(info, &slot);
    factory->AddClass(Record(kClass, "Test Plug \xC3\xA9"), CreateTestPlug, nullptr);
  }
  ~FactoryFixture() override {
    // Release only while the slot still holds the factory. A test that already dropped the last
    // reference leaves it null, and releasing again would drop a reference that no longer exists.
    if (slot.load()) factory->release();
  }
  std::atomic<PluginFactory*> slot{nullptr};
  PluginFactory* factory = nullptr;
};

TEST_F(FactoryFixture, CreatesTheClassWithEachInterfaceItOffers) {
  for (const v3::Uid* iid : {&v3::IComponent::iid, &v3::IAudioProcessor::iid, &v3::IEditController::iid,
                             &v3::FUnknown::iid}) {
    void* obj = nullptr;
    // Each interface request creates its own instance, so sLive goes to 1 and back to 0 on every
    // pass.
    ASSERT_EQ(factory->createInstance(kClass.data(), iid->data(), &obj), v3::kResultOk);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(TestPlug::sLive, 1);
    static_cast<v3::FUnknown*>(obj)->release();  // the only reference left
    EXPECT_EQ(TestPlug::sLive, 0);
  }
}

TEST_F(FactoryFixture, RefusedRequestsLeaveNoObjectAndNoInstance) {
  const v3::Uid otherClass = v3::Uid::FromWords(1, 2, 3, 4);
  // obj starts non-null so the test can see that a refused request writes nullptr rather than
  // leaving it untouched.
  void* obj = &slot;
  EXPECT_EQ(factory->createInstance(otherClass.data(), v3::IComponent::iid.data(), &obj), v3::kNoInterface);
  EXPECT_EQ(obj, nullptr);
  obj = &slot;
  // A known class asked for an interface the plug-in does not offer is refused as well, and no
  // instance is left alive (sLive stays 0).
  EXPECT_EQ(factory->createInstance(kClass.data(), v3::IPluginFactory::iid.data(), &obj), v3::kNoInterface);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(TestPlug::sLive, 0);

  // A class whose creator returns null must be refused the same way, not reported as success.
  factory->AddClass(Record(otherClass, "Nothing"), CreateNothing, nullptr);
  obj = &slot;
  EXPECT_EQ(factory->createInstance(otherClass.data(), v3::IComponent::iid.data(), &obj), v3::kNoInterface);
  EXPECT_EQ(obj, nullptr);
}

TEST_F(FactoryFixture, ClassRecordsInEveryForm) {
  EXPECT_EQ(factory->countClasses(), 1);
  v3::PClassInfo c1{};
  ASSERT_EQ(factory->getClassInfo(0, &c1), v3::kResultOk);
  EXPECT_TRUE(kClass.Equals(c1.cid));
  EXPECT_EQ(std::string(c1.name), "Test Plug \xC3\xA9");
  // Indexes are checked on both sides: one past the last and negative both give kInvalidArgument.
  EXPECT_EQ(factory->getClassInfo(1, &c1), v3::kInvalidArgument);
  EXPECT_EQ(factory->getClassInfo(-1, &c1), v3::kInvalidArgument);

  v3::PClassInfoW w{};
  ASSERT_EQ(factory->getClassInfoUnicode(0, &w), v3::kResultOk);
  EXPECT_EQ(std::u16string(w.name), u"Test Plug \u00E9");
  EXPECT_EQ(std::u16string(w.version), u"1.0.0");
  EXPECT_EQ(std::u16string(w.sdkVersion), u"VST 3.6.13");
  // The record never set a vendor, so the wide form's vendor is empty; subCategories stays a
  // narrow field.
  EXPECT_EQ(w.vendor[0], 0);
  EXPECT_EQ(std::string(w.subCategories), "Fx");
  EXPECT_EQ(w.classFlags, v3::kSimpleModeSupported);

  v3::PFactoryInfo fi{};
  ASSERT_EQ(factory->getFactoryInfo(&fi), v3::kResultOk);
  EXPECT_EQ(fi.flags, v3::PFactoryInfo::kUnicode);
}

TEST_F(FactoryFixture, TheLastReleaseClearsTheModuleSlot) {
  EXPECT_EQ(slot.load(), factory);
  void* obj = nullptr;
  // queryInterface adds a reference, so the count is two here. The first release returns 1 and
  // keeps the slot; the second returns 0 and clears it.
  ASSERT_EQ(factory->queryInterface(v3::IPluginFactory3::iid.data(), &obj), v3::kResultOk);
  EXPECT_EQ(obj, static_cast<v3::IPluginFactory3*>(factory));
  EXPECT_EQ(factory->release(), 1u);
  EXPECT_EQ(slot.load(), factory);
  EXPECT_EQ(factory->release(), 0u);
  EXPECT_EQ(slot.load(), nullptr);
}

}  // namespace
