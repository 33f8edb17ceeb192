#pragma once
// The ride-evaluation (detection) settings.
#include <string>

#include "baselib/options.h"

class VDetectOptions : public VOptions {
public:
    // The option file's name in the config folder.
    static constexpr const wchar_t* FILE_NAME = L".detectoptions";

    // All options at their defaults, no file.
    VDetectOptions();
    // The table, then the path is stored and the file loaded.
    explicit VDetectOptions(const std::wstring& path);
    VDetectOptions(const VDetectOptions&) = default;
    VDetectOptions& operator=(const VDetectOptions&) = default;
    // Writes the set's file when it has one; never throws.
    ~VDetectOptions();

    // The norm document chosen by INSTRUCTION.
    bool IsCP617() const;
    bool IsCDI436() const;
    // True unless the option's value is "Нет".
    bool UseGPSCorrection() const;
    bool UseRFIDCorrection() const;
};

// The process-wide instance, made on first use with the default constructor.
VDetectOptions& GetDetectOptions();

V_DECLARE_OPTIONS_INSTANCE(VDetectOptions);
