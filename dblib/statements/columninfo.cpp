/*
 * Copies one column's description out of the client library's descriptor area into a struct with
 * strings of its own.
 */
#include "dblib/statements/columninfo.h"

#include <algorithm>

#include "dblib/client/ibapi.h"
#include "dblib/connection/value.h"

VIBColumnInfo GetColumnInfo(const VIBSqlda* area, std::size_t column) {
    // The column index is not checked, so it must be below the area's column count.
    const XSQLVAR& var = ibapi::Sqlda(area)->sqlvar[column];
    VIBColumnInfo info;
    info.sqltype = var.sqltype;
    info.sqlsubtype = var.sqlsubtype;
    info.sqlscale = var.sqlscale;
    info.sqllen = var.sqllen;
    info.sqlname = ibapi::FieldName(var.sqlname, var.sqlname_length);
    info.relname = ibapi::FieldName(var.relname, var.relname_length);
    info.aliasname = ibapi::FieldName(var.aliasname, var.aliasname_length);
    return info;
}

// The lowest bit of the type code only says whether the column is nullable, so it is masked off
// before comparing; BLOB subtype 1 is text.
bool VIBColumnInfo::IsTextBlob() const { return (sqltype & ~1) == VSQL_BLOB && sqlsubtype == 1; }
