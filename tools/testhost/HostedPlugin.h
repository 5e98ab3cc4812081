#pragma once
// A plug-in as the rendering and demo code see it, whatever its format. Each
// format (VST3 here; VST2 can follow) adapts its own host code to this.

#include <memory>
#include <string>
#include <vector>

namespace testhost {

class HostedPlugin {
public:
  virtual ~HostedPlugin() = default;

  // Format, name and vendor, for the report.
  virtual std::string Describe() const = 0;
  // Sets up stereo processing and activates it. doublePrecision picks 64-bit
  // samples where the format has them.
  virtual bool Start(double sampleRate, int maxBlock, bool doublePrecision, std::string& error) = 0;
  virtual void Stop() = 0;
  // Latency the plug-in reports now, in samples.
  virtual int Latency() = 0;
  // Tail the plug-in reports now, in samples: from the input's end until the
  // output is silent, the latency included.
  virtual int TailSamples() = 0;
  virtual std::vector<std::string> PresetNames() = 0;
  // Switches to a preset the way a host does in this format.
  virtual bool SelectPreset(int index) = 0;
  // Sets a parameter by name (normalised value); it applies from the next block.
  virtual bool SetParam(const std::string& name, double normalized) = 0;
  // One stereo block. The samples cross the boundary as the format's 32- or
  // 64-bit samples, as chosen by Start.
  virtual bool Process(const double* const* in, double* const* out, int frames) = 0;
};

std::unique_ptr<HostedPlugin> OpenVst3Plugin(const std::wstring& path, std::string& error);

}  // namespace testhost
