#pragma once
// A check for both formats: after the host's reset a render is bit for bit
// a new instance's render.

#include <functional>
#include <memory>
#include <string>

#include "tools/testhost/Checks.h"
#include "tools/testhost/HostedPlugin.h"

namespace testhost {

using PluginOpener = std::function<std::unique_ptr<HostedPlugin>(std::string& error)>;

// For every FFT size and window: one instance renders audio that ends inside
// a hop, is reset (stopped and started again) and renders a test signal; a
// new instance with the same settings renders the same signal. The two
// outputs must be the same bit for bit.
void CheckResetRender(const PluginOpener& open, Checks& c);

}  // namespace testhost
