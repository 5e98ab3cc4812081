/*
 * Builds the plug-in's identity from the configuration record, storing null texts as empty and a
 * negative preset count as zero, and formats the packed version number.
 */
#include "kit/core/IPluginBase.h"

#include <cstdio>

namespace kit {

namespace {
const char* OrEmpty(const char* s) { return s ? s : ""; }
}  // namespace

// The preset store is sized from mNPresets after this list has clamped it, since it is declared
// after that field.
IPluginBase::IPluginBase(const Config& config)
    : IEditorDelegate(config.nParams),
      mPluginName(OrEmpty(config.pluginName)),
      mProductName(OrEmpty(config.productName)),
      mMfrName(OrEmpty(config.mfrName)),
      mBundleID(OrEmpty(config.bundleID)),
      mVersion(config.vendorVersion),
      mUniqueID(config.uniqueID),
      mMfrID(config.mfrID),
      mNPresets(config.nPresets > 0 ? config.nPresets : 0),
      mPluginType(config.plugType),
      mStateChunks(config.plugDoesChunks),
      mDoesMidiIn(config.plugDoesMidiIn),
      mDoesMidiOut(config.plugDoesMidiOut),
      mDoesMPE(config.plugDoesMPE),
      mHasUI(config.plugHasUI) {
  // The editor size is set from the configuration once the delegate exists with its parameter
  // count.
  SetEditorSize(config.plugWidth, config.plugHeight);
}

IPluginBase::~IPluginBase() = default;

std::string IPluginBase::GetPluginVersionStr() const {
  char buf[32];
  const unsigned v = static_cast<unsigned>(mVersion);
  // Major sits in the upper 16 bits, minor and patch in one byte each: 0x00010203 gives "1.2.3".
  std::snprintf(buf, sizeof buf, "%u.%u.%u", (v >> 16) & 0xFFFFu, (v >> 8) & 0xFFu, v & 0xFFu);
  return buf;
}

int IPluginBase::GetPluginVersionDecimal() const {
  const unsigned v = static_cast<unsigned>(mVersion);
  // Same fields as decimal places: 0x00010203 gives 1*10000 + 2*100 + 3 = 10203.
  return static_cast<int>(((v >> 16) & 0xFFFFu) * 10000u + ((v >> 8) & 0xFFu) * 100u + (v & 0xFFu));
}

void IPluginBase::OnParamReset(EParamSource source) {
  for (int i = 0; i < NParams(); ++i) OnParamChange(i, source);
}

void IPluginBase::OnStateRestored() {
  for (int i = 0; i < NParams(); ++i) SendParameterValueFromAPI(i, GetParam(i)->GetNormalized(), true);
}

}  // namespace kit
