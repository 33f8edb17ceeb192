#pragma once
// Inside the zero-line rules: the windows of four points P0..P3 at positions
// i..i+3 of an element, and the candidates a check collects from them.
#include <cstddef>
#include <map>

#include "calclib/aprinfo/zerolinetraits.h"

// The window positions of a candidate, by key; of equal keys the first
// window added stays, and a check applies the smallest key.
using VCandidates = std::map<double, std::size_t>;

inline void AddCandidate(VCandidates& candidates, double key, std::size_t window) { candidates.emplace(key, window); }

namespace zeroline {

// Speeds above it are high speeds, km/h.
constexpr int kHighSpeed = 140;
// The log level of the rules' notes on what they may remove.
constexpr int kDebugLevel = 4;

bool IsHighSpeed(const VSpeeds& speeds);
// Whether the detection option is "Да"; throws when the options are not loaded.
bool IsOptionOn(const wchar_t* key);
// The number of windows of the element.
std::size_t WindowCount(const VZeroLineElement& e);
// P1.y differs from P2.y.
bool HasTransition(const VZeroLineElement& e, std::size_t i);
// P1.y equals P2.y and lies between P0.y and P3.y, both included.
bool IsStep(const VZeroLineElement& e, std::size_t i);
// The length-weighted level of P0 and P3.
double MergedValue(const VZeroLineElement& e, std::size_t i);
// P0 and P3 take the merged value, P1 and P2 are removed.
void MergeTransition(VZeroLineElement& e, std::size_t i);
// P1 and P2 are removed.
void RemoveInner(VZeroLineElement& e, std::size_t i);

}  // namespace zeroline
