#pragma once
// The folders the program reads from and writes to: the per-user folders
// under "Quarvex3" in the home folder (created when missing) and the
// program's own folders beside the program file.
#include "baselib/filepath.h"

class VFolders {
public:
    // Built on first use; never changed afterwards.
    static const VFolders& Instance();

    const VFilePath& GetRootFolder() const { return root_; }
    const VFilePath& GetConfigFolder() const { return config_; }
    const VFilePath& GetLogFolder() const { return log_; }
    const VFilePath& GetBackupFolder() const { return backup_; }
    const VFilePath& GetTempFolder() const { return temp_; }
    const VFilePath& GetReportFolder() const { return report_; }
    const VFilePath& GetUserTemplateFolder() const { return userTemplate_; }
    const VFilePath& GetUserGraphicsFolder() const { return userGraphics_; }
    const VFilePath& GetUserExportFolder() const { return userExport_; }
    const VFilePath& GetProgramTemplateFolder() const { return programTemplate_; }
    const VFilePath& GetProgramExportFolder() const { return programExport_; }
    const VFilePath& GetProgramGraphicsFolder() const { return programGraphics_; }
    const VFilePath& GetSqlFolder() const { return sql_; }
    const VFilePath& GetEkasuiFolder() const { return ekasui_; }
    const VFilePath& GetUpdatesFolder() const { return updates_; }
    const VFilePath& GetXslFolder() const { return xsl_; }

    VFolders(const VFolders&) = delete;
    VFolders& operator=(const VFolders&) = delete;

private:
    VFolders();

    VFilePath root_;             // per-user root of data folders
    VFilePath settingsRoot_;     // per-user root of settings folders (same path)
    VFilePath config_;
    VFilePath log_;
    VFilePath logBackup_;
    VFilePath backup_;
    VFilePath report_;
    VFilePath spooler_;
    VFilePath routes_;
    VFilePath video_;
    VFilePath temp_;
    VFilePath debug_;
    VFilePath userTemplate_;
    VFilePath userGraphics_;
    VFilePath userExport_;
    VFilePath program_;          // the program's folder, with an empty name
    VFilePath programTemplate_;
    VFilePath programExport_;
    VFilePath programGraphics_;
    VFilePath sql_;
    VFilePath ekasui_;
    VFilePath ekasuiSdmi_;
    VFilePath updates_;
    VFilePath xsl_;
};
