#include "implib/kvlpconvert/kvlpconvertmerge.h"

#include <locale>
#include <set>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/database.h"
#include "dblib/datahandler.h"
#include "dblib/sqlnumber.h"
#include "dblib/sqltext.h"
#include "implib/common/importvalues.h"
#include "implib/kvlpconvert/kvlpconvertcontext.h"
#include "implib/common/rowsetxmlreader.h"

namespace {

// The most IDs one "in" or "not in" list holds.
const size_t kIdsPerList = 1499;

// The column of a comparison: its text before the "=" and the blanks around it.
std::wstring ComparedColumn(const std::wstring& comparison) {
    const size_t end = comparison.find_last_not_of(L" =");
    return end == std::wstring::npos ? L"" : comparison.substr(0, end + 1);
}

}  // namespace

VKVLPSqlValue VKVLPSqlValue::Number(std::wstring number) { return {std::move(number), false}; }
VKVLPSqlValue VKVLPSqlValue::Null() { return {kMissingValue, true}; }
VKVLPSqlValue VKVLPSqlValue::Text(const std::wstring& text) { return {SqlTextLiteral(text), false}; }
VKVLPSqlValue VKVLPSqlValue::Lookup(std::wstring subselect) { return {std::move(subselect), true}; }

std::wstring KVLPSelect(const std::wstring& table, const std::vector<VKVLPCompare>& columns) {
    std::wstring select = L"select ID from " + table + L" where (";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i) select += L" and ";
        const VKVLPCompare& column = columns[i];
        if (column.value.mayBeNull)
            select += ComparedColumn(column.comparison) + L" IS NOT DISTINCT FROM " + column.value.text;
        else
            select += column.comparison + column.value.text;
    }
    return select + L")";
}

std::vector<VKVLPSqlValue> KVLPValues(const std::vector<VKVLPCompare>& columns) {
    std::vector<VKVLPSqlValue> values;
    for (const VKVLPCompare& column : columns) values.push_back(column.value);
    return values;
}

std::wstring KVLPStatement(const std::wstring& format, const std::vector<VKVLPSqlValue>& values) {
    std::wstring text;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'%' && i + 1 < format.size() && format[i + 1] == L's' && next < values.size()) {
            text += values[next++].text;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

std::wstring KVLPKeptIdList(const std::vector<std::wstring>& ids) {
    std::wstring list;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) list += i % kIdsPerList == 0 ? L") and ID not in (" : L", ";
        list += ids[i];
    }
    return list;
}

VKVLPValueError::VKVLPValueError(const std::wstring& attribute, const std::wstring& value)
    : std::runtime_error(WStringToUTF8(attribute + L"=\"" + value + L"\"")), attribute_(attribute), value_(value) {}

std::wstring VKVLPRow::Raw(const std::wstring& attribute) const { return reader_.GetValue(attribute); }

bool VKVLPRow::IsMissing(const std::wstring& attribute) const { return Raw(attribute) == kMissingValue; }

VKVLPSqlValue VKVLPRow::Integer(const std::wstring& attribute) const {
    const std::wstring text = Raw(attribute);
    if (text == kMissingValue) return VKVLPSqlValue::Null();
    if (!ReadInteger<std::int32_t>(text)) throw VKVLPValueError(attribute, text);
    return VKVLPSqlValue::Number(text);
}

VKVLPSqlValue VKVLPRow::Decimal(const std::wstring& attribute) const {
    const std::wstring text = Raw(attribute);
    if (text == kMissingValue) return VKVLPSqlValue::Null();
    if (!IsSqlNumber(text)) throw VKVLPValueError(attribute, text);
    return VKVLPSqlValue::Number(text);
}

VKVLPSqlValue VKVLPRow::Text(const std::wstring& attribute) const {
    const std::wstring text = Raw(attribute);
    return text == kMissingValue ? VKVLPSqlValue::Null() : VKVLPSqlValue::Text(text);
}

std::int32_t VKVLPRow::RequiredInteger(const std::wstring& attribute) const {
    const std::wstring text = Raw(attribute);
    const std::optional<std::int32_t> value = ReadInteger<std::int32_t>(text);
    if (!value) throw VKVLPValueError(attribute, text);
    return *value;
}

VKVLPTableMerge::VKVLPTableMerge(VKVLPConvertContext& context, const VKVLPMergeTarget& target, std::wstring scopeId,
                                 std::wstring wayText)
    : context_(context), target_(target), scopeId_(std::move(scopeId)), wayText_(std::move(wayText)) {
    if (!IsInteger(scopeId_))
        throw V_SIMPLE_EXCEPTION(L"Неверный идентификатор периода", target_.table + (L": " + scopeId_));
}

void VKVLPTableMerge::Merge(const std::wstring& select, const std::wstring& insert) {
    VIBDataHandlerParameter rows;
    bool failed = false;
    std::wstring error;
    try {
        context_.m_database->Query(*context_.m_uiTransaction, select, rows);
    } catch (const VException& e) {
        failed = true;
        error = e.GetFullText();
    } catch (const std::exception& e) {
        failed = true;
        error = StringToWString(e.what());
    }
    if (failed) {
        VLogStream(4) << L"ERROR: bad sql_sel. Query=\"" << select << L"\"; Err=\"" << error << L"\"";
        RowNotMatched();
        return;
    }
    if (rows.GetRowCount() > 1)
        VLogStream(4) << L"ERROR: 2 or more IDs found. RowsCount=" << rows.GetRowCount() << L"; Query=\"" << select
                      << L"\".";
    if (rows.GetRowCount() == 0) {
        inserts_.push_back(insert);
        return;
    }
    for (size_t i = 0; i < rows.GetRowCount(); ++i)
        kept_.push_back(rows.GetValue(i, 0).AsString(std::locale::classic()));
}

void VKVLPTableMerge::MergeRow(const std::wstring& file, const std::function<void()>& row) {
    try {
        row();
    } catch (const VKVLPValueError& e) {
        VLogStream(1) << L"Ошибочное значение в БД КВЛ-П: " << e.Attribute() << L"=\"" << e.Value() << L"\"; файл "
                      << file << L"; путь " << wayText_ << L".";
        RowNotMatched();
    }
}

std::vector<std::wstring> VKVLPTableMerge::DeleteStatements() {
    if (kept_.empty()) return {KVLPStatement(target_.deleteAll, {VKVLPSqlValue::Number(scopeId_)})};
    const std::wstring one = KVLPStatement(
        target_.deleteKept, {VKVLPSqlValue::Number(KVLPKeptIdList(kept_)), VKVLPSqlValue::Number(scopeId_)});
    if (one.size() <= VIBDatabase::MaxStatementLength) return {one};

    // Too long for one statement: the scope's IDs that were not kept, deleted
    // by "in" lists.
    const std::wstring scope = std::wstring(target_.scopeColumn) + L" = " + scopeId_;
    VIBDataHandlerParameter rows;
    context_.m_database->Query(*context_.m_uiTransaction,
                               L"select ID from " + std::wstring(target_.table) + L" where " + scope, rows);
    const std::set<std::wstring> kept(kept_.begin(), kept_.end());
    std::vector<std::wstring> statements;
    std::wstring list;
    size_t listed = 0;
    const auto flush = [&] {
        if (listed == 0) return;
        statements.push_back(L"DELETE FROM " + std::wstring(target_.table) + L" where " + scope + L" and ID in (" +
                             list + L")");
        list.clear();
        listed = 0;
    };
    for (size_t i = 0; i < rows.GetRowCount(); ++i) {
        const std::wstring id = rows.GetValue(i, 0).AsString(std::locale::classic());
        if (kept.count(id)) continue;
        list += (listed ? L", " : L"") + id;
        if (++listed == kIdsPerList) flush();
    }
    flush();
    VLogStream(4) << L"Список сохраняемых строк " << target_.table << L" пути " << wayText_
                  << L" длиннее одного запроса: удаление " << statements.size() << L" запросами.";
    return statements;
}

void VKVLPTableMerge::Finish() {
    VIBDatabase& database = *context_.m_database;
    VIBTransaction& transaction = *context_.m_uiTransaction;
    if (unmatched_) {
        VLogStream(1) << L"Строки " << target_.table << L" пути " << wayText_
                      << L", которых нет в файле, не удалены: не все строки файла сопоставлены с БД.";
    } else {
        for (const std::wstring& statement : DeleteStatements()) database.ExecuteImmediate(transaction, statement);
    }
    for (const std::wstring& insert : inserts_) {
        try {
            database.ExecuteImmediate(transaction, insert);
        } catch (const VException& e) {
            VLogStream(1) << e.GetFullText();
        } catch (const std::exception& e) {
            VLogStream(1) << StringToWString(e.what());
        }
    }
}

void ForEachWayRow(VRowsetXmlReader& reader, const std::wstring& putglId,
                   const std::function<void(const VKVLPRow&)>& row) {
    if (!reader.HasRow()) return;
    const VKVLPRow values(reader);
    do {
        if (reader.GetValue(L"PUTGL_ID") == putglId) row(values);
    } while (reader.Next());
}
