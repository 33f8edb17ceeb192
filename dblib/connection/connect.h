#pragma once
// Where Connect, Create and the connection line take the server's version
// text from: GetServerVersion unless another source is set. Tests put a fixed
// text here to see how a server of another version is treated. The end of a
// creation that fails after its file was made.
#include <exception>
#include <functional>
#include <string>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/connection/database.h"

using VServerVersionSource = std::function<std::wstring(const char* server)>;

// An empty source restores GetServerVersion.
void SetServerVersionSource(VServerVersionSource source);
// The version text of the server from the current source.
std::wstring AskServerVersion(const char* server);

// A creation whose file was made: runs its remaining steps, and on a failure
// removes the file (VIBDatabase::RemoveUnfinished) and throws VSimpleException
// "Не удалось создать БД <server:path>." with the failure's text, and why the
// file stays when it does. Where the server went away under the attachment
// (VIBDatabase::LostServer), the text leads with "Сервер Firebird прекратил
// работу во время создания БД." and a file that stays is named with what the
// user can do.
[[noreturn]] void ThrowUnfinishedCreation(VIBDatabase& database, const std::wstring& failure);
template <class Steps>
void FinishCreation(VIBDatabase& database, const Steps& steps) {
    try {
        steps();
    } catch (const VException& e) {
        ThrowUnfinishedCreation(database, e.GetText());
    } catch (const std::exception& e) {
        ThrowUnfinishedCreation(database, StringToWString(e.what()));
    }
}
