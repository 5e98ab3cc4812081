#pragma once
// Node lists as plain values for the curve tests: read a list into a vector
// that gtest can compare and print, or fill a list from one.

#include <ostream>
#include <vector>

#include "engine/EQCurve.h"

namespace nodelists {

struct Node {
  float freq;
  float gain;
  bool operator==(const Node& o) const { return freq == o.freq && gain == o.gain; }
};

inline std::ostream& operator<<(std::ostream& os, const Node& n) {
  return os << "{" << n.freq << ", " << n.gain << "}";
}

inline std::vector<Node> Nodes(const TEQNodeList& list) {
  std::vector<Node> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back({list.Get(i)->freq, list.Get(i)->gain});
  return out;
}

inline void SetNodes(TEQNodeList& list, const std::vector<Node>& nodes) {
  list.Empty();
  for (const Node& n : nodes) list.Add(new TEQNode{FindBand(n.freq), n.freq, n.gain});
}

// The two nodes a new curve starts with.
inline const std::vector<Node> kDefault{{10.0f, 0.0f}, {20000.0f, 0.0f}};

}  // namespace nodelists
