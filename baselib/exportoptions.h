#pragma once
// The export settings.
#include <string>

#include "baselib/options.h"

class VExportOptions : public VOptions {
public:
    // The option file's name in the config folder.
    static constexpr const wchar_t* FILE_NAME = L".exportoptions";

    // All options at their defaults, no file.
    VExportOptions();
    // The table, then the path is stored and the file loaded.
    explicit VExportOptions(const std::wstring& path);
    VExportOptions(const VExportOptions&) = default;
    VExportOptions& operator=(const VExportOptions&) = default;
    // Writes the set's file when it has one; never throws.
    ~VExportOptions();

    // The open command that the XML export hands to the report builder: always empty.
    std::wstring GetOpenCommand() const;
};

// The process-wide instance, made on first use with the default constructor.
VExportOptions& GetExportOptions();

V_DECLARE_OPTIONS_INSTANCE(VExportOptions);
