#pragma once
// The calculation settings.
#include <string>

#include "baselib/options.h"

class VCalcOptions : public VOptions {
public:
    // The option file's name in the config folder.
    static constexpr const wchar_t* FILE_NAME = L".calcoptions";

    // All options at their defaults, no file.
    VCalcOptions();
    // The table, then the path is stored and the file loaded.
    explicit VCalcOptions(const std::wstring& path);
    VCalcOptions(const VCalcOptions&) = default;
    VCalcOptions& operator=(const VCalcOptions&) = default;
    // Writes the set's file when it has one; never throws.
    ~VCalcOptions();

    // MIN_CURVE_ANGLE minus 10 when lower is true, plus 10 otherwise.
    double GetMinCurveAngle(bool lower) const;
};

// The process-wide instance, made on first use with the default constructor.
VCalcOptions& GetCalcOptions();
// An option of that instance; throws when it is not loaded.
const VOptionRecord& GetLoadedCalcOption(const wchar_t* key);

V_DECLARE_OPTIONS_INSTANCE(VCalcOptions);
