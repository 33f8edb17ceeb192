#pragma once
// The data set of one ride: its ride data file and a member for each
// parameter code. Here: the file, the rail-gap lists, the curve lists and
// the last error text, with their accessors.
#include <cstdint>
#include <string>

#include "calclib/curvelist.h"
#include "calclib/mainfile.h"
#include "calclib/zazorlist.h"

// The code of the rail-gap list of a side (-1 left, anything else right)
// that the detection option ZAZOR_SOURCE chooses: "стандарт" 42,
// "ППР" 242, "Радиоавионика" 257, one more for the right side; 0 for any
// other value.
std::int32_t GetZazorParameterCode(int side);

class VDataSet {
public:
    // No file; the last error text "Загрузка не производилась".
    VDataSet();
    // Closes the file when it is open.
    ~VDataSet();
    VDataSet(const VDataSet&) = delete;
    VDataSet& operator=(const VDataSet&) = delete;

    VMainFile& GetFile() { return file_; }
    const std::wstring& GetErrorText() const { return errorText_; }

    // 22 the marked curves, 23 the model curves; any other code throws
    // VSimpleException "Некорректный код параметра" with the description
    // "(code)".
    VCurveList& GetCurveList(std::int32_t code);
    // The list of 42, 43, 44, 45, 172, 173, 242, 243, 257, 258; 262 and 263
    // the left and right list of the configured source. Any other code
    // throws VSimpleException "Параметр <identifier> не может быть возвращен
    // как VZazorList".
    VZazorList& GetZazorList(std::int32_t code);
    VZazorList& GetLeftZazorList();
    VZazorList& GetRightZazorList();

private:
    VMainFile file_;
    VZazorList zazorLeft_;          // 42
    VZazorList zazorRight_;         // 43
    VZazorList pprZazorLeft_;       // 242
    VZazorList pprZazorRight_;      // 243
    VZazorList magZazorLeft_;       // 44
    VZazorList magZazorRight_;      // 45
    VZazorList raZazorLeft_;        // 257
    VZazorList raZazorRight_;       // 258
    VZazorList railLengthLeft_;     // 172
    VZazorList railLengthRight_;    // 173
    VCurveList curveMarks_;         // 22
    VCurveList modelCurves_;        // 23
    std::wstring errorText_;
};
