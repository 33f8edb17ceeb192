/*
 * Copies each row that the client library has fetched into its descriptor area into VIBValue
 * objects that own their bytes, and keeps those rows in memory. SetColumns drops the earlier
 * result and notes the new columns; AddRow then copies the current row through GetColumnValue,
 * which has to happen before the next fetch overwrites the client's buffers. A text blob is not in
 * those buffers and is read from the server during the copy, which is why the database and
 * transaction handles travel with the row. Lookups afterwards work on the stored copies alone.
 */
#include "dblib/connection/datahandler.h"

#include <algorithm>
#include <cstring>
#include <locale>
#include <stdexcept>

#include "baselib/exceptions.h"
#include "dblib/client/errortexts.h"
#include "dblib/client/ibapi.h"
#include "dblib/text/dbtext.h"

namespace {

// Bytes asked for in one call. A longer segment arrives in pieces: 200 bytes come as 80, 80 and
// 40.
const size_t kTextSegmentSize = 80;

void CopyNames(const XSQLVAR& var, VIBValue& value) {
    value.sqlname = ibapi::FieldName(var.sqlname, var.sqlname_length);
    value.relname = ibapi::FieldName(var.relname, var.relname_length);
    value.ownname = ibapi::FieldName(var.ownname, var.ownname_length);
    value.aliasname = ibapi::FieldName(var.aliasname, var.aliasname_length);
}

// Reads a text blob whole. A failure to open or read it throws.
std::string ReadTextBlob(const XSQLVAR& var, std::uint32_t* database, VIBTransaction* transaction) {
    ISC_STATUS status[20] = {0};
    ISC_QUAD id{};
    // The column's buffer holds the blob's id, not its text. The copy takes no more bytes than the
    // column has.
    std::memcpy(&id, var.sqldata, std::min(sizeof(id), size_t(var.sqllen)));
    isc_blob_handle blob = 0;
    isc_db_handle db = *database;
    isc_tr_handle tr = transaction->GetHandle();
    isc_open_blob2(status, &db, &tr, &blob, &id, 0, nullptr);
    if (ibapi::Failed(status))
        throw V_SIMPLE_EXCEPTION(L"Не удалось получить информацию о BLOB.", StatusToWString(status));
    std::string text;
    char segment[kTextSegmentSize];
    for (;;) {
        unsigned short got = 0;
        ISC_STATUS result = isc_get_segment(status, &blob, &got, sizeof(segment), segment);
        // isc_segment only says that the segment did not fit the buffer; the bytes delivered are
        // valid and the next call goes on behind them.
        if (result == 0 || status[1] == isc_segment) {
            text.append(segment, got);
            continue;
        }
        if (status[1] == isc_segstr_eof) break;
        std::wstring error = StatusToWString(status);
        // The close gets its own status vector, so its outcome stays apart from the read error
        // that is thrown.
        ISC_STATUS closeStatus[20] = {0};
        isc_close_blob(closeStatus, &blob);
        throw V_SIMPLE_EXCEPTION(L"Не удалось получить информацию о BLOB.", error);
    }
    isc_close_blob(status, &blob);
    return text;
}

}  // namespace

size_t GetColumnCount(const VIBSqlda* area) {
    // A null area and a negative sqld both count as no columns, so loops over the result simply do
    // not run.
    return area ? size_t(std::max<ISC_SHORT>(ibapi::Sqlda(area)->sqld, 0)) : 0;
}

std::string GetColumnAlias(const VIBSqlda* area, size_t column) {
    // The index is not checked here: the caller keeps it below GetColumnCount(area).
    const XSQLVAR& var = ibapi::Sqlda(area)->sqlvar[column];
    return ibapi::FieldName(var.aliasname, var.aliasname_length);
}

VIBValue GetColumnValue(const VIBSqlda* area, size_t column, std::uint32_t* database, VIBTransaction* transaction) {
    const XSQLVAR& var = ibapi::Sqlda(area)->sqlvar[column];
    VIBValue value;
    CopyNames(var, value);
    // The low bit of sqltype marks a nullable column, and only then does the indicator count; -1
    // in it means NULL.
    const bool isNull = (var.sqltype & 1) && var.sqlind && *var.sqlind == -1;
    // Masking the low bit lets the nullable and the plain type match alike. Blobs of other
    // subtypes go on to the general copy below, which stores their id and not their contents.
    if ((var.sqltype & ~1) == SQL_BLOB && var.sqlsubtype == 1) {
        value.sqltype = SQL_TEXT;
        if (isNull) {
            value.sqltype = SQL_TEXT + 1;
            // A NULL still carries two zero bytes, so the data reads as an empty terminated
            // string.
            value.data.assign(2, 0);
            value.indicator = -1;
            return value;
        }
        std::string text = ReadTextBlob(var, database, transaction);
        // sqllen has 16 bits and is capped, while data keeps everything: a text of 40000 bytes
        // gets sqllen 32767 and 40002 bytes of data, terminator included.
        value.sqllen = static_cast<std::int16_t>(std::min<size_t>(text.size(), 32767));
        value.data.assign(text.begin(), text.end());
        value.data.push_back(0);
        value.data.push_back(0);
        value.indicator = 0;
        return value;
    }
    value.sqltype = var.sqltype;
    value.sqlscale = var.sqlscale;
    value.sqlsubtype = var.sqlsubtype;
    value.sqllen = var.sqllen;
    if ((var.sqltype & ~1) == SQL_VARYING) {
        // Exactly the stored bytes, as text of their own length.
        value.sqltype = ISC_SHORT(SQL_TEXT | (var.sqltype & 1));
        // A varying buffer starts with a two-byte length, and the characters follow it. For a NULL
        // the length stays 0 and the buffer is not read.
        std::uint16_t length = 0;
        if (var.sqldata && !isNull) std::memcpy(&length, var.sqldata, sizeof(length));
        // Bounds the copy by the column's declared size: a stored length of 50 with sqllen 20
        // copies 20 bytes.
        length = std::uint16_t(std::min<int>(length, std::max<ISC_SHORT>(var.sqllen, 0)));
        value.sqllen = std::int16_t(length);
        if (length > 0) value.data.assign(var.sqldata + 2, var.sqldata + 2 + length);
        value.data.push_back(0);
        value.data.push_back(0);
        value.indicator = var.sqlind ? *var.sqlind : std::int16_t(0);
        return value;
    }
    value.padded = (var.sqltype & ~1) == SQL_TEXT;
    if (var.sqldata) {
        const size_t length = size_t(std::max<ISC_SHORT>(var.sqllen, 0));
        // The remaining types are copied at their full declared size, even when NULL; the
        // indicator tells whether the bytes mean anything. Only CHAR gets the two closing zeros,
        // so a number's data is exactly sqllen bytes long.
        value.data.assign(var.sqldata, var.sqldata + length);
        if ((var.sqltype & ~1) == SQL_TEXT) {
            value.data.push_back(0);
            value.data.push_back(0);
        }
    }
    value.indicator = var.sqlind ? *var.sqlind : std::int16_t(0);
    return value;
}

void VIBDataHandlerParameter::SetColumns(VIBSqlda* out) {
    rows_.clear();
    names_.clear();
    // The leading :: is needed because the member GetColumnCount hides the free function.
    columnCount_ = ::GetColumnCount(out);
    const std::locale global;
    for (size_t i = 0; i < columnCount_; ++i) {
        std::wstring name = DbTextToWString(GetColumnAlias(out, i));
        for (wchar_t& c : name) c = std::tolower(c, global);
        // Names are stored in lower case, the form HasColumn looks up. Equal aliases collapse into
        // one entry, so the set can be smaller than columnCount_.
        names_.insert(name);
    }
}

void VIBDataHandlerParameter::AddRow(VIBSqlda* out, std::uint32_t* database, VIBTransaction* transaction) {
    std::vector<VIBValue> row;
    const size_t count = ::GetColumnCount(out);
    row.reserve(count);
    for (size_t i = 0; i < count; ++i) row.push_back(GetColumnValue(out, i, database, transaction));
    // The row joins the result only when complete; a blob read that throws leaves rows_ as it was.
    rows_.push_back(std::move(row));
}

const VIBValue& VIBDataHandlerParameter::GetValue(size_t row, size_t column) const {
    if (row >= rows_.size()) throw std::out_of_range("invalid deque<T> subscript");
    const auto& values = rows_[row];
    if (column >= values.size()) throw std::out_of_range("invalid vector subscript");
    return values[column];
}

VIBValue& VIBDataHandlerParameter::GetValue(size_t row, size_t column) {
    // Shares the bounds checks of the const version. Casting const away is allowed because this
    // object is not const here.
    return const_cast<VIBValue&>(static_cast<const VIBDataHandlerParameter*>(this)->GetValue(row, column));
}

VIBValue& VIBDataHandlerParameter::GetValueByName(size_t row, const std::wstring& name) {
    if (row >= rows_.size()) throw std::out_of_range("invalid deque<T> subscript");
    const std::locale global;
    auto upper = [&](const std::wstring& text) {
        std::wstring result = text;
        for (wchar_t& c : result) c = std::toupper(c, global);
        return result;
    };
    const std::wstring wanted = upper(name);
    // Walks the row in column order and folds each name anew, so the cost grows with the column
    // count on every call.
    for (auto& value : rows_[row])
        if (upper(value.GetName()) == wanted) return value;
    throw V_SIMPLE_EXCEPTION(L"Не удалось получить значение поля.", name);
}

// Answers from the names that SetColumns stored, so it works for a result without rows too.
bool VIBDataHandlerParameter::HasColumn(const std::wstring& name) const {
    const std::locale global;
    std::wstring lower = name;
    for (wchar_t& c : lower) c = std::tolower(c, global);
    return names_.count(lower) > 0;
}
