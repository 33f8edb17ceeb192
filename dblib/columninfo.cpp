/*
 * Copies the type and names of one described column out of a descriptor area.
 */
#include "dblib/columninfo.h"

#include <algorithm>

#include "dblib/ibapi.h"
#include "dblib/value.h"

namespace {

// Cut by the given length; one outside 0 to 32 is clamped: -1 gives an empty name.
std::string Name(const ISC_SCHAR* text, ISC_SHORT length) {
    return std::string(text, size_t(std::clamp<int>(length, 0, 32)));
}

}  // namespace

VIBColumnInfo GetColumnInfo(const VIBSqlda* area, std::size_t column) {
    const XSQLVAR& var = ibapi::Sqlda(area)->sqlvar[column];
    VIBColumnInfo info;
    info.sqltype = var.sqltype;
    info.sqlsubtype = var.sqlsubtype;
    info.sqlname = Name(var.sqlname, var.sqlname_length);
    info.relname = Name(var.relname, var.relname_length);
    info.aliasname = Name(var.aliasname, var.aliasname_length);
    return info;
}

// The lowest bit marks a nullable column, so it is masked off first.
bool VIBColumnInfo::IsTextBlob() const { return (sqltype & ~1) == VSQL_BLOB && sqlsubtype == 1; }
