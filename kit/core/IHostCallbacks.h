#pragma once
// What the plug-in tells its host. A format wrapper (VST3, VST2) implements
// this interface and installs it with IPlugAPIBase::SetHostCallbacks.
//
// Threading: the kit never calls these on the audio thread. A report made on
// the audio thread (a parameter change, a latency change, the program-changed
// notice) is queued and delivered by the idle timer on the UI thread; reports
// made on any other thread are passed on at once on that thread (the UI
// thread as a rule; in VST2 hosts also the host's parameter thread).

namespace kit {

class IHostCallbacks {
public:
  virtual ~IHostCallbacks() = default;

  // A parameter changed on the plug-in's side (editor edit, the plug-in's own
  // set, the host edit notice). VST3: perform-edit; VST2: automate.
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) = 0;
  // The user starts / ends an edit gesture on a parameter (UI thread only).
  virtual void BeginInformHostOfParamChange(int paramIdx) = 0;
  virtual void EndInformHostOfParamChange(int paramIdx) = 0;
  // The latency in force changed (samples). VST3: restart the component with
  // the latency-changed flag; VST2: the effect record's initial delay.
  virtual void InformHostOfLatencyChange(int latencySamples) = 0;
  // The program-changed notice: the current program changed or was renamed.
  // VST3: nothing; VST2: the host callback's update-display opcode.
  virtual void InformHostOfPresetChange() = 0;
  // A right press on an editor control bound to the parameter: the host may
  // show its own context menu of that parameter at (x, y), in pixels of the
  // editor's window. True when it did. VST3: the component handler's
  // context menu; VST2 has none.
  virtual bool PopupHostContextMenuForParam(int paramIdx, float x, float y) {
    (void)paramIdx;
    (void)x;
    (void)y;
    return false;
  }
  // The editor asks for a new window size; true when the host agreed.
  virtual bool EditorResize(int width, int height) {
    (void)width;
    (void)height;
    return false;
  }
};

}  // namespace kit
