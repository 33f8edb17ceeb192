#pragma once
// The view and report settings: the one set the settings dialog edits.
#include <string>

#include "baselib/options.h"

// The command that opens a document with the system's program.
extern const wchar_t* const DEFAULT_OPEN_COMMAND;  // "xdg-open \"%f\""

class VSystemOptions : public VOptions {
public:
    // The option file's name in the config folder.
    static constexpr const wchar_t* FILE_NAME = L".reportoptions";

    // All options at their defaults, no file.
    VSystemOptions();
    // The table, then the path is stored and the file loaded.
    explicit VSystemOptions(const std::wstring& path);
    VSystemOptions(const VSystemOptions&) = default;
    VSystemOptions& operator=(const VSystemOptions&) = default;
    // Writes the set's file when it has one; never throws.
    ~VSystemOptions();

    // The command that opens a saved report ("%f" stands for the file), by
    // OPEN_MODE; the mode left to the system gives DEFAULT_OPEN_COMMAND.
    std::wstring GetOpenCommand() const;
    // Where saved reports go, by SAVE_MODE.
    std::wstring GetSaveFolder() const;
};

// The process-wide instance, made on first use with the default constructor.
VSystemOptions& GetSystemOptions();

V_DECLARE_OPTIONS_INSTANCE(VSystemOptions);
