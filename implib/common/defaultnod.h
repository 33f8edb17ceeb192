#pragma once
// The road's default regional unit: the ADM_NOD row named "По умолчанию"
// that the administrative structure imports (EKASUI and KVL-P) hang the
// road's distances on, made when the road has none.
#include <cstdint>
#include <memory>
#include <string>

#include "dblib/dblib.h"

class VSrvReporter;

// The id of a road's default unit (marker: the road id).
extern const wchar_t* const kDefaultNodSql;
// The largest unit code of every road.
extern const char* const kLastNodCodeSql;
// Markers: the code and the road id.
extern const wchar_t* const kInsertDefaultNodSql;

// The id of the road's default unit, created first when it is missing, in
// the caller's transaction (not committed). The new unit's code is the
// largest code of ADM_NOD (over every road) plus 1, or 1 without a unit; a
// largest code that is not a 32-bit whole number below the largest one is
// logged and reported (E -9 "ОШИБКА: Некорректный код НОД: " + the code)
// and gives the code -2147483647. Server errors throw VSimpleException; an
// id that is not a number throws std::runtime_error.
std::int32_t FindOrCreateDefaultNod(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                    std::int32_t roadId, VSrvReporter& reporter);
