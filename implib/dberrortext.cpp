/*
 * Rethrows the exception being handled to tell its type and turns it into one log text; called
 * outside a handler, the bare throw would end the program.
 */
#include "implib/dberrortext.h"

#include <exception>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/dbtext.h"

std::wstring CurrentDatabaseErrorText(const std::string& statement) {
    try {
        throw;
    } catch (const VException& e) {
        const std::wstring& description = e.GetDescription();
        return description.empty() || description == DbTextToWString(statement) ? e.GetMessage() : description;
    } catch (const std::exception& e) {
        return StringToWString(e.what());
    } catch (...) {
        return L"Неизвестная ошибка";
    }
}
