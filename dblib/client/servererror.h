#pragma once
// A statement the server refused, with the server's own code of the error,
// so that a caller branches on the code, not on the server's words.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "baselib/exceptions.h"

// The server's codes of errors that callers tell apart.
// A row repeats the value of a primary or unique key of its table; the
// arguments are the constraint's name and the table's.
constexpr std::intptr_t kUniqueKeyViolation = 335544665;
// The user lacks the right the statement needs (a table's SELECT, INSERT,
// UPDATE, or ALTER of a table for a change of its trigger).
constexpr std::intptr_t kNoPrivilege = 335544352;
// A subquery that must give one row gave several.
constexpr std::intptr_t kMultipleRowsInSingleton = 335544652;

// The sentence shown for a constraint of the passport schema, by its name as
// the schema writes it (in capitals); empty for a name it does not know.
std::wstring ConstraintSentence(const std::wstring& constraint);

class VServerError : public VSimpleException {
public:
    // The code and the text arguments of the first error of the client's
    // status vector `status`.
    VServerError(const std::wstring& message, const std::wstring& description, const std::intptr_t* status,
                 const char* source, int line);
    // 0 when the vector held no error.
    std::intptr_t GetEngineCode() const { return code_; }
    // Whether the code is among every error of the vector, the first one's
    // included: a refused structure change names the missing right second.
    bool HasEngineCode(std::intptr_t code) const;
    // The names the server gave with the code, as it gave them.
    const std::vector<std::string>& GetArguments() const { return arguments_; }
    // Whether the statement met a row that another transaction holds or
    // changed after this one began (IsLockConflict), and the number of that
    // transaction when the server named it.
    bool IsRowConflict() const { return rowConflict_; }
    std::optional<std::int64_t> GetConcurrentTransaction() const { return concurrentTransaction_; }

private:
    std::intptr_t code_ = 0;
    std::vector<std::intptr_t> codes_;
    std::vector<std::string> arguments_;
    bool rowConflict_ = false;
    std::optional<std::int64_t> concurrentTransaction_;
};
