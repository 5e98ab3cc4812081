// Range automation through the VST3 wrapper: each change is judged against
// the range in force when it arrives, in the order the host made it, within
// one block's parameter changes and across blocks; the host hears of the
// refused one's old value.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/EQCurve.h"
#include "plugin/Tarvo.h"
#include "tarvo_vst3_host.h"

namespace {

namespace v3 = kit::vst3;
using tarvotest::WrappedTarvo;
using vst3test::Changes;

struct Point {
  int param;
  int offset;
  double dB;
};

double Normalized(Tarvo& plug, int param, double dB) { return plug.GetParam(param)->ToNormalized(dB); }

std::string Perform(int param, double normalized) {
  return "perform " + std::to_string(param) + " " + std::to_string(normalized);
}

TEST(TarvoVst3Automation, RangeChangesAreJudgedInTheOrderTheHostMadeThem) {
  const struct {
    const char* what;
    std::vector<std::vector<Point>> blocks;  // each block's changes, in queue order
    double max, min;                          // the range afterwards
    int refused;                              // the refused parameter
  } cases[] = {
      {"minimum, then maximum in one block", {{{kParamRangeMin, 10, 0.0}, {kParamRangeMax, 20, 0.0}}}, 15.0, 0.0,
       kParamRangeMax},
      {"maximum, then minimum in one block", {{{kParamRangeMax, 10, 0.0}, {kParamRangeMin, 20, 0.0}}}, 0.0, -15.0,
       kParamRangeMin},
      // The host lists the maximum's queue first, but its change comes later.
      {"queues listed against the sample order", {{{kParamRangeMax, 90, 0.0}, {kParamRangeMin, 5, 0.0}}}, 15.0, 0.0,
       kParamRangeMax},
      {"minimum, then maximum in the next block", {{{kParamRangeMin, 0, 0.0}}, {{kParamRangeMax, 0, 0.0}}}, 15.0, 0.0,
       kParamRangeMax},
      {"maximum, then minimum in the next block", {{{kParamRangeMax, 0, 0.0}}, {{kParamRangeMin, 0, 0.0}}}, 0.0, -15.0,
       kParamRangeMin},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WrappedTarvo w;
    for (const auto& block : c.blocks) {
      Changes changes;
      for (const Point& p : block) changes.Add(static_cast<v3::ParamID>(p.param), p.offset, Normalized(*w.plug, p.param, p.dB));
      w.Process(&changes);
    }
    // The audio side has taken the range already; the idle tick passes the
    // refusal on to the host.
    EXPECT_EQ(w.plug->rangeMax.load(), c.max);
    EXPECT_EQ(w.plug->rangeMin.load(), c.min);
    EXPECT_EQ(w.plug->GetParam(kParamRangeMax)->Value(), c.max);
    EXPECT_EQ(w.plug->GetParam(kParamRangeMin)->Value(), c.min);
    EXPECT_TRUE(w.handler.log.empty());
    w.plug->OnIdleTimer();
    const double kept = c.refused == kParamRangeMax ? c.max : c.min;
    EXPECT_EQ(w.handler.log, std::vector<std::string>{Perform(c.refused, Normalized(*w.plug, c.refused, kept))});
    // The curve model follows at the idle tick.
    EXPECT_EQ(w.plug->curve->rangeMaxDB, static_cast<float>(c.max));
    EXPECT_EQ(w.plug->curve->rangeMinDB, static_cast<float>(c.min));
  }
}

}  // namespace
