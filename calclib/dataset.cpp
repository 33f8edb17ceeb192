#include "calclib/dataset.h"

#include <boost/format.hpp>

#include "baselib/detectoptions.h"
#include "baselib/exceptions.h"
#include "z7flib/parameterproto.h"
#include "z7flib/parameterregistry.h"

namespace {
constexpr int kLeftSide = -1;
}  // namespace

std::int32_t GetZazorParameterCode(int side) {
    const VOptionRecord& source = GetDetectOptions().GetOption(L"ZAZOR_SOURCE");
    const std::int32_t right = side == kLeftSide ? 0 : 1;
    if (source.ValueIs(L"стандарт")) return 42 + right;
    if (source.ValueIs(L"ППР")) return 242 + right;
    if (source.ValueIs(L"Радиоавионика")) return 257 + right;
    return 0;
}

VDataSet::VDataSet() : errorText_(kNotLoadedText) {}

VDataSet::~VDataSet() {
    if (file_.IsOpen()) file_.Close();
}

VCurveList& VDataSet::GetCurveList(std::int32_t code) {
    if (code == 22) return curveMarks_;
    if (code == 23) return modelCurves_;
    throw VSimpleException(L"Некорректный код параметра", (boost::wformat(L"(%d)") % code).str(), "VDataSet", 1062);
}

VZazorList& VDataSet::GetZazorList(std::int32_t code) {
    switch (code) {
        case 42: return zazorLeft_;
        case 43: return zazorRight_;
        case 44: return magZazorLeft_;
        case 45: return magZazorRight_;
        case 172: return railLengthLeft_;
        case 173: return railLengthRight_;
        case 242: return pprZazorLeft_;
        case 243: return pprZazorRight_;
        case 257: return raZazorLeft_;
        case 258: return raZazorRight_;
        case 262: return GetLeftZazorList();
        case 263: return GetRightZazorList();
        default:
            throw VSimpleException(std::wstring(L"Параметр ") + GetParameterName(code) +
                                       L" не может быть возвращен как VZazorList",
                                   L"");
    }
}

VZazorList& VDataSet::GetLeftZazorList() { return GetZazorList(GetZazorParameterCode(kLeftSide)); }

VZazorList& VDataSet::GetRightZazorList() { return GetZazorList(GetZazorParameterCode(1)); }
