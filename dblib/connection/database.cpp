/*
 * Holds the start and end of a connection object, the check of its parameters, and the texts drawn
 * from its state. Building one contacts no server; parameters are checked first and stored
 * afterwards. Error texts are made on demand from status_, so they must be read before another
 * client call overwrites it.
 */
#include "dblib/connection/database.h"

#include <cstring>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/client/errortexts.h"
#include "dblib/client/ibapi.h"
#include "dblib/text/dbtext.h"

namespace {

const size_t MaxUserLength = 128;
const size_t MaxPasswordLength = 32;

}  // namespace

VIBDatabase::VIBDatabase() : role_(Role), charset_(Charset) {}

VIBDatabase::VIBDatabase(const char* server, const char* path, const char* user, const char* password)
    : VIBDatabase() {
    CheckParameters(server, path, user, password, L"Длина пароля превышает 32 символов.", __FILE__, __LINE__);
    StoreParameters(server, path, user, password);
}

// Disconnect throws when a rollback or the detach fails, and leaves before its own EndAttachment;
// hence the second call here.
VIBDatabase::~VIBDatabase() {
    try {
        Disconnect();
    } catch (...) {
    }
    EndAttachment();
}

// The caller passes its own source position for the exception. Null is ruled out before strlen
// runs. Lengths count bytes: a password of 32 passes, 33 throws.
void VIBDatabase::CheckParameters(const char* server, const char* path, const char* user, const char* password,
                                  const wchar_t* passwordMessage, const char* source, int line) const {
    if (!server || !path || !user || !password)
        throw ibapi::LocatedError("Null pointer", source, line);
    if (std::strlen(user) > MaxUserLength)
        throw VSimpleException(L"Длина имени пользователя превышает 128 символов.", DbTextToWString(user), source, line);
    if (std::strlen(password) > MaxPasswordLength)
        throw VSimpleException(passwordMessage, DbTextToWString(password), source, line);
}

void VIBDatabase::StoreParameters(const char* server, const char* path, const char* user, const char* password) {
    server_ = server;
    path_ = path;
    user_ = user;
    password_ = password;
}

std::string VIBDatabase::GetErrorText() const { return StatusToText(status_); }

std::wstring VIBDatabase::GetErrorWText() const { return StatusToWString(status_); }

std::string VIBDatabase::GetConnectionString() const { return ibapi::ConnectionName(server_, path_); }
