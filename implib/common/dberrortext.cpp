/*
 * Turns database failures into words for logs and users. One function sorts the exception being
 * handled by type, others pick the table or the broken constraint out of what the server reported.
 */
#include "implib/common/dberrortext.h"

#include <exception>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/dblib.h"

std::wstring CurrentDatabaseErrorText(const std::string& statement) {
    try {
        throw;
    } catch (const VException& e) {
        const std::wstring& description = e.GetDescription();
        // A description that merely repeats the statement says nothing about the failure, so the
        // message is used instead.
        return description.empty() || description == DbTextToWString(statement) ? e.GetMessage() : description;
    } catch (const std::exception& e) {
        return StringToWString(e.what());
    } catch (...) {
        return L"Неизвестная ошибка";
    }
}

std::wstring FieldInFile(const std::wstring& field, const std::wstring& file) {
    return field + L" (" + GetFileName(file) + L")";
}

std::wstring ForeignKeyTable(const std::wstring& serverText) {
    const size_t violation = serverText.find(L"FOREIGN KEY");
    if (violation == std::wstring::npos) return L"";
    const std::wstring onTable = L"on table \"";
    // The search starts at the violation, so an earlier "on table" is passed over: in 'FOREIGN KEY
    // constraint "FK_1" on table "ADM_WAY"' it finds ADM_WAY.
    const size_t start = serverText.find(onTable, violation);
    if (start == std::wstring::npos) return L"";
    const size_t name = start + onTable.size();
    const size_t end = serverText.find(L'"', name);
    if (end == std::wstring::npos || end == name) return L"";
    return serverText.substr(name, end - name);
}

// The server's arguments are tried in order and the first with a known sentence wins. An error of
// another type goes straight to its description.
std::wstring RowRefusalReason(const VException& error) {
    if (const auto* server = dynamic_cast<const VServerError*>(&error))
        for (const std::string& argument : server->GetArguments())
            if (std::wstring sentence = ConstraintSentence(StringToWString(argument)); !sentence.empty())
                return sentence;
    return error.GetDescription();
}
