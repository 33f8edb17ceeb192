/*
 * Builds the About text and shows it. MakeAboutText asks for the client, server and cairo versions
 * and hands them to FormatAboutText, which adds the values of the build itself.
 */
#include "uilib/dialogs/version.h"

#include <wx/msgdlg.h>
#include <wx/version.h>

#include <cairo.h>

#include <boost/format.hpp>

#include "baselib/text.h"
#include "dblib/services.h"

std::wstring GetToolkitVersion() {
    return (boost::wformat(L"%d.%d.%d") % wxMAJOR_VERSION % wxMINOR_VERSION % wxRELEASE_NUMBER).str();
}

std::wstring FormatAboutText(const std::wstring& title, const std::wstring& cairoVersion,
                             const std::wstring& serverVersion, const std::wstring& clientVersion) {
    // Nine values fill the nine %s in order; boost::format throws when the counts differ, so a new
    // line in the text needs its argument here. Date and time are those of compiling this file.
    return (boost::wformat(
                L"%s\nРевизия %s\nСборка от %s - %s\nwxWidgets %s\nCairo %s\nboost %s\n"
                L"Локальный сервер: %s\nКлиент: %s") %
            title % GetFullVersion() % StringToWString(__DATE__) % StringToWString(__TIME__) %
            GetToolkitVersion() % cairoVersion % GetBoostVersion() % serverVersion % clientVersion)
        .str();
}

std::wstring MakeAboutText(const std::wstring& title) {
    const std::wstring client = GetClientVersion();
    const std::wstring server = GetServerVersion("localhost");
    return FormatAboutText(title, StringToWString(cairo_version_string()), server, client);
}

void ShowAbout(const std::wstring& title) {
    wxMessageBox(wxString(MakeAboutText(title)), wxS("О программе"), wxOK, nullptr);
}
