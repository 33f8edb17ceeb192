/*
 * Recognises a duplicate key from the server's structured error, not from its message text, and
 * gives table names in catalogue capitals.
 */
#include "implib/common/keyclash.h"

#include <cctype>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/dblib.h"

bool IsKeyClash(const VException& error, const std::string& table) {
    const auto* server = dynamic_cast<const VServerError*>(&error);
    if (!server || server->GetEngineCode() != kUniqueKeyViolation) return false;
    // The constraint, then its table.
    const std::vector<std::string>& names = server->GetArguments();
    // With no table among the arguments, the violation is taken as one of this table. Case is
    // ignored because callers may write the name differently from the catalogue.
    return names.size() < 2 || EqualsIgnoringCase(StringToWString(names[1]), StringToWString(table));
}

std::string CatalogueName(const std::string& table) {
    std::string name = table;
    // toupper is undefined for negative values, hence the cast.
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}
