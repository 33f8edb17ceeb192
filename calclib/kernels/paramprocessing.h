#pragma once
// Derived float parameters computed sample by sample from others: sliding
// means over a fixed or a varying base, the sliding least-squares
// slope, the FFT filter output aligned with its input, vector magnitudes and
// the curvature of an alignment value. The caller creates the output with
// the input's sample count; each function writes values and corrupt flags.
// Failures throw std::runtime_error in the form "text [file:line]".
#include <boost/shared_ptr.hpp>
#include <functional>

class VAbsCoordData;
class VFIRFilter;
class VParameter;

// The failure of a computation whose inputs and output differ in size.
extern const wchar_t kCalcSizeMismatchText[];

// output[k] = mean of the input over the samples in [x_k - base/2, x_k +
// base/2); corrupt flags neither read nor written.
void CalcParameterMean(const VParameter& input, VParameter& output, const VAbsCoordData& coords, double base);
// From the first up to the last non-zero input sample (excluded): the mean
// over the window within base/2 of the sample's coordinate x, the base as
// baseAt gives it for x, with the corrupt flag of any sample of the
// window; 0, the flag untouched, where the window leaves the coordinates.
void CalcParameterVariableMean(VParameter& input, VParameter& output, const VAbsCoordData& coords,
                               const std::function<double(double)>& baseAt);
// Over the input's non-zero span: the least-squares slope of the value
// against the coordinate in the window within base/2 of each sample
// (compensated sums), corrupt when the window holds a corrupt sample.
void CalcParameterSlope(VParameter& input, VParameter& output, const VAbsCoordData& coords, double base);
// The input through the FFT filter, written back by half the kernel length
// so that each output lies at its input. The samples the filter gives no
// output for (the first half kernel and the unfiltered tail) keep their
// values and are marked corrupt.
void CalcParameterFFT(const VParameter& input, VParameter& output, const VAbsCoordData& coords,
                      const boost::shared_ptr<VFIRFilter>& filter);
// sqrt(a² + b² + c²) and sqrt(a² + b²) in single precision, corrupt when any
// input is; nothing happens when an input is not loaded. Squares beyond a
// float's range are taken in double; a magnitude that is no finite float is
// a sample without a value, 0 and corrupt.
void CalcModule3(const VParameter& a, const VParameter& b, const VParameter& c, VParameter& output);
void CalcModule2(const VParameter& a, const VParameter& b, VParameter& output);
// 1 / radius of the alignment value (mm) over the input's non-zero span;
// the radius is 50000 below 1 mm and signed as the value.
void CalcCurvatureFromRich(VParameter& input, VParameter& output);
