#pragma once
// The version of the last EKASUI package imported, per road and data kind
// (SRV_EKASUI), on the context's connection in the caller's transaction.
#include <string>

#include "dblib/dblib.h"

class VEKASUIImportContext;

// The stored version (markers: the road's code and the data kind), and its
// storing (markers: the road's code, the data kind and the version).
extern const wchar_t* const kEkasuiVersionSql;
extern const wchar_t* const kSetEkasuiVersionSql;

// The stored version; empty when there is none (also for a road that is not
// in the database). Server errors throw VSimpleException.
std::wstring GetEKASUIVersion(VEKASUIImportContext& context, VIBTransaction& transaction,
                              const std::wstring& roadCode, const std::wstring& entity);
// Stores the version (update or insert); the caller commits. A server error
// (no such road, a text the column refuses) is logged at error level and
// nothing is stored.
void SetEKASUIVersion(VEKASUIImportContext& context, VIBTransaction& transaction, const std::wstring& roadCode,
                      const std::wstring& entity, const std::wstring& version);
// Stores the version in a transaction of its own, committed, waiting for
// another import that writes the same road's and kind's row at that moment
// (RunWhileHeldInOwnTransaction, the context's patience); a refusal is
// thrown.
void StoreEKASUIVersion(VEKASUIImportContext& context, const std::wstring& roadCode, const std::wstring& entity,
                        const std::wstring& version);
// Whether a row date counts as not older than the stored version. A stored
// text of fewer than 10 characters is no version (true). The first 16
// characters of the date are compared with the stored text, code unit by code
// unit, both with a blank at position 10 (the separator of date and time)
// when they reach it.
bool IsHronoDateNewer(const std::wstring& date, const std::wstring& stored);
