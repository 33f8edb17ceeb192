/*
 * Lays out the program's folder paths once, on the first call of Instance, and creates the
 * per-user ones; the folders beside the program file are only named, not created.
 */
#include "baselib/folders.h"

// The language runs the initialiser of a local static once, even when several threads arrive
// together.
const VFolders& VFolders::Instance() {
    // Never destroyed: option sets write their files here at process exit.
    static const VFolders* folders = new VFolders;
    return *folders;
}

// Members are built in the order the header declares them, so root_, settingsRoot_ and program_
// must stay declared above the paths made from them.
VFolders::VFolders()
    : root_(GetHomePath(), L"Quarvex3"),
      settingsRoot_(GetHomePath(), L"Quarvex3"),
      config_(settingsRoot_, L"config"),
      log_(settingsRoot_, L"log"),
      logBackup_(settingsRoot_, L"logbackup"),
      backup_(root_, L"backup"),
      report_(root_, L"report"),
      spooler_(root_, L"spooler"),
      routes_(root_, L"routes"),
      video_(root_, L"video"),
      temp_(settingsRoot_, L"temp"),
      debug_(settingsRoot_, L"debug"),
      userTemplate_(root_, L"template"),
      userGraphics_(root_, L"graphics"),
      userExport_(root_, L"export"),
      program_(GetProgramPath().GetFolder()),
      programTemplate_(program_, L"template"),
      programExport_(program_, L"export"),
      programGraphics_(program_, L"graphics"),
      sql_(program_, L"sql"),
      ekasui_(root_, L"ekasui"),
      ekasuiSdmi_(root_, L"ekasui_sdmi"),
      updates_(root_, L"updates"),
      xsl_(program_, L"xsl") {
    // A folder that cannot be created stays missing; its users fail later.
    for (const VFilePath* folder : {&config_, &log_, &logBackup_, &backup_, &report_, &spooler_, &routes_, &video_,
                                    &temp_, &debug_, &ekasui_, &ekasuiSdmi_, &updates_, &userTemplate_,
                                    &userExport_, &userGraphics_})
        folder->CreateFolder();
}
