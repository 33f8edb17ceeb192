/*
 * Merges file rows into one table of a way through parameterised SQL. VKVLPRow turns attributes
 * into values, each carrying its SQL text together with the values of its markers, and KVLPRowOf
 * builds a select and an insert from the same list. Text and bound values grow in step, so the nth
 * "?" belongs to the nth bound value. VKVLPTableMerge runs each select at once, collecting the IDs
 * found and queuing the inserts of rows without a match. Finish, to be called once after the last
 * row, deletes what was not kept and then runs the queue; one unmatched row holds back the delete
 * for the whole scope.
 */
#include "implib/kvlpconvert/kvlpconvertmerge.h"

#include <iomanip>
#include <locale>
#include <set>
#include <sstream>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/dberrortext.h"
#include "implib/common/importvalues.h"
#include "implib/common/rowsetxmlreader.h"
#include "implib/kvlpconvert/kvlpconvertcontext.h"

namespace {

// The most IDs one "in" or "not in" list holds.
const size_t kIdsPerList = 1499;

// The column of a comparison: its text before the "=" and the blanks around it.
std::wstring ComparedColumn(const std::wstring& comparison) {
    // Needed where "=" gives way to another operator: "km = " and "len=" become "km" and "len". A
    // comparison of blanks and "=" alone gives an empty text.
    const size_t end = comparison.find_last_not_of(L" =");
    return end == std::wstring::npos ? L"" : comparison.substr(0, end + 1);
}

// The value of one marker, as Describe shows it.
std::wstring DescribeBound(const VKVLPBound& value) {
    struct Visitor {
        std::wstring operator()(std::monostate) const { return L"NULL"; }
        std::wstring operator()(std::int64_t number) const { return std::to_wstring(number); }
        // The classic locale keeps the decimal point a dot whatever the global locale is, and 15
        // digits print 0.1 as 0.1 and not as 0.10000000000000001.
        std::wstring operator()(double number) const {
            std::wostringstream text;
            text.imbue(std::locale::classic());
            text << std::setprecision(15) << number;
            return text.str();
        }
        std::wstring operator()(const std::wstring& text) const { return L"'" + text + L"'"; }
        std::wstring operator()(VKVLPDay day) const { return L"day " + std::to_wstring(day.day); }
    };
    return std::visit(Visitor(), value);
}

// The setter is chosen by the type the variant holds, so a type added to VKVLPBound needs an
// operator() here and in DescribeBound. NULL is set explicitly because prepared statements are
// reused and the marker may still carry an earlier row's value.
void BindMarker(VIBSqlStatement& statement, size_t marker, const VKVLPBound& value) {
    struct Visitor {
        VIBSqlStatement& statement;
        size_t marker;
        void operator()(std::monostate) const { statement.SetNull(marker); }
        void operator()(std::int64_t number) const { statement.SetInt64(marker, number); }
        void operator()(double number) const { statement.SetDouble(marker, number); }
        void operator()(const std::wstring& text) const { statement.SetText(marker, text); }
        void operator()(VKVLPDay day) const { statement.SetDate(marker, day.day); }
    };
    std::visit(Visitor{statement, marker}, value);
}

// Every marker of the statement from its bound values, the first markers of
// the prepared one.
void BindMarkers(VIBSqlStatement& prepared, const VKVLPStatementText& statement) {
    // Markers are counted from 0.
    for (size_t i = 0; i < statement.bound.size(); ++i) BindMarker(prepared, i, statement.bound[i]);
}

// The markers' values of a statement from the value, with their attribute.
void AddValue(VKVLPStatementText& statement, const VKVLPSqlValue& value) {
    // Keeps attributes parallel to bound. The first resize pads for values bound without a name,
    // the last one names the new markers: two unnamed values followed by one of KM give {"", "",
    // "KM"}. An expression without markers adds nothing.
    statement.attributes.resize(statement.bound.size());
    statement.bound.insert(statement.bound.end(), value.bound.begin(), value.bound.end());
    statement.attributes.resize(statement.bound.size(), value.attribute);
}

// kKVLPBadValue and the field of the statement's marker that holds a value
// longer than its column: the file row's attribute and the file, where known.
std::wstring TooLongValueLine(const VTooLongValue& e, const VKVLPStatementText& statement, const std::wstring& file) {
    // Statements may carry fewer attributes than markers, hence the range check. A marker without
    // an attribute is described by the exception alone with the file appended; a named one has the
    // file worked into the field name.
    const size_t marker = e.GetMarker();
    const std::wstring attribute = marker < statement.attributes.size() ? statement.attributes[marker] : L"";
    const std::wstring text = kKVLPBadValue;
    if (attribute.empty()) return text + e.GetDescription() + (file.empty() ? L"" : L"; файл " + file);
    return text + e.Describe(file.empty() ? attribute : FieldInFile(attribute, file));
}

// The value, named by the file row's attribute that gave it.
VKVLPSqlValue Named(VKVLPSqlValue value, const std::wstring& attribute) {
    value.attribute = attribute;
    return value;
}

// The delete of the scope's rows whose IDs are in the list.
VKVLPStatementText DeleteListed(const VKVLPMergeTarget& target, std::int64_t scopeId,
                                const std::vector<std::int64_t>& ids) {
    // The scope id is bound first, as its marker stands first. The list must hold 1 to 1499 IDs:
    // an empty one would give "in ()", and from the 1500th on KVLPKeptIdMarkers writes "ID not
    // in", which would reverse the meaning.
    VKVLPStatementText statement{L"DELETE FROM " + std::wstring(target.table) + L" where " + target.scopeColumn +
                                     L" = ? and ID in (" + KVLPKeptIdMarkers(ids.size()) + L")",
                                 {scopeId},
                                 {}};
    statement.bound.insert(statement.bound.end(), ids.begin(), ids.end());
    return statement;
}

// The IDs of the target's scope.
std::wstring ScopeIds(const VKVLPMergeTarget& target) {
    return L"select ID from " + std::wstring(target.table) + L" where " + target.scopeColumn + L" = ?";
}

}  // namespace

VKVLPSqlValue VKVLPSqlValue::Integer(std::int64_t number) { return {L"?", {number}, false, {}}; }
VKVLPSqlValue VKVLPSqlValue::Decimal(double number) { return {L"?", {number}, false, {}}; }
VKVLPSqlValue VKVLPSqlValue::Text(const std::wstring& text) { return {L"?", {text}, false, {}}; }
VKVLPSqlValue VKVLPSqlValue::Date(VKVLPDay day) { return {L"?", {day}, false, {}}; }
// NULL is bound to a marker like any other value, but mayBeNull changes the comparison in
// KVLPSelect. Rows with and without a NULL in a column therefore give different select texts and
// separate prepared statements.
VKVLPSqlValue VKVLPSqlValue::Null() { return {L"?", {std::monostate()}, true, {}}; }
// The sub-select must have as many "?" as there are bound values: its text is copied unchanged and
// the values are appended, so a difference would shift the markers after it.
VKVLPSqlValue VKVLPSqlValue::Lookup(std::wstring subselect, std::vector<VKVLPBound> bound) {
    return {std::move(subselect), std::move(bound), true, {}};
}
// Nothing is bound here, so a "?" inside the expression would take the value meant for the next
// marker.
VKVLPSqlValue VKVLPSqlValue::Expression(std::wstring expression) { return {std::move(expression), {}, false, {}}; }

// The values 5, NULL and A give "text [5, NULL, 'A']". The result is for reading, not for running.
std::wstring VKVLPStatementText::Describe() const {
    if (bound.empty()) return text;
    std::wstring out = text + L" [";
    for (size_t i = 0; i < bound.size(); ++i) out += (i ? L", " : L"") + DescribeBound(bound[i]);
    return out + L"]";
}

// The columns "km = " with 5 and "note=" with NULL give "where (km = ? and note IS NOT DISTINCT
// FROM ?)", bound to 5 and NULL. At least one column is required, otherwise the condition would be
// "()".
VKVLPStatementText KVLPSelect(const std::wstring& table, const std::vector<VKVLPCompare>& columns) {
    VKVLPStatementText select{L"select ID from " + table + L" where (", {}, {}};
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i) select.text += L" and ";
        const VKVLPCompare& column = columns[i];
        // In SQL "= NULL" is not true even for a stored NULL. With a plain "=" such a row would
        // not be found, and would be deleted and inserted again on each run.
        if (column.value.mayBeNull)
            select.text += ComparedColumn(column.comparison) + L" IS NOT DISTINCT FROM " + column.value.text;
        else
            select.text += column.comparison + column.value.text;
        AddValue(select, column.value);
    }
    select.text += L")";
    return select;
}

std::vector<VKVLPSqlValue> KVLPValues(const std::vector<VKVLPCompare>& columns) {
    std::vector<VKVLPSqlValue> values;
    for (const VKVLPCompare& column : columns) values.push_back(column.value);
    return values;
}

// Each "?" of the format takes the next value, and the text put in is not scanned again, so the
// markers of a sub-select take no further values. "values(?, ?)" with 7 and a one-marker lookup of
// 'A' binds 7 and 'A'. A "?" left after the last value stays in the text with nothing bound;
// surplus values are dropped.
VKVLPStatementText KVLPStatement(const std::wstring& format, const std::vector<VKVLPSqlValue>& values) {
    VKVLPStatementText statement;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'?' && next < values.size()) {
            const VKVLPSqlValue& value = values[next++];
            statement.text += value.text;
            AddValue(statement, value);
        } else {
            statement.text += format[i];
        }
    }
    return statement;
}

// The caller's text supplies the first "(" and the last ")". Three IDs give "?, ?, ?"; for 1500
// the last marker follows ") and ID not in (". A count of 0 gives an empty text, which does not
// fit between the brackets.
std::wstring KVLPKeptIdMarkers(size_t count) {
    std::wstring list;
    for (size_t i = 0; i < count; ++i) {
        if (i) list += i % kIdsPerList == 0 ? L") and ID not in (" : L", ";
        list += L'?';
    }
    return list;
}

// what() carries the pair as UTF-8 for general handlers; those that write wide log lines use
// Attribute() and Value().
VKVLPValueError::VKVLPValueError(const std::wstring& attribute, const std::wstring& value)
    : std::runtime_error(WStringToUTF8(attribute + L"=\"" + value + L"\"")), attribute_(attribute), value_(value) {}

// The reader is held by reference and asked anew on each call. It must outlive this object, and
// the values change as soon as the reader moves to another row.
VKVLPRow::VKVLPRow(const VRowsetXmlReader& reader)
    : values_([&reader](const std::wstring& attribute) { return reader.GetValue(attribute); }) {}

std::wstring VKVLPRow::Raw(const std::wstring& attribute) const { return values_(attribute); }

// "1" can be read as an integer, a decimal or a text, and no attribute is missing, so the sample
// selects use the plain comparisons. The rfind from position 0 tests only whether the name begins
// with DATE.
VKVLPRow KVLPSampleRow() {
    return VKVLPRow([](const std::wstring& attribute) -> std::wstring {
        return attribute.rfind(L"DATE", 0) == 0 ? L"2020-01-01" : L"1";
    });
}

VKVLPRowStatements KVLPRowOf(const std::wstring& table, const std::vector<VKVLPCompare>& columns,
                             const std::wstring& insert) {
    // Both statements come from one column list, so the "?" marks of the insert must follow the
    // order of the columns. A column the insert fills with a constant is not part of the
    // comparison.
    return {KVLPSelect(table, columns), KVLPStatement(insert, KVLPValues(columns))};
}

// Only the texts are listed, so the scope 0 and the ID 0 are never run. The delete of kept rows is
// shown with its list still a single "?".
void KVLPListTarget(VSqlTexts& texts, const VKVLPMergeTarget& target) {
    const std::string name = WStringToUTF8(target.table);
    texts.push_back({name + " delete kept", target.deleteKept});
    texts.push_back({name + " delete all", target.deleteAll});
    texts.push_back({name + " scope ids", ScopeIds(target)});
    texts.push_back({name + " delete listed", DeleteListed(target, 0, {0}).text});
}

void KVLPListRow(VSqlTexts& texts, const std::string& name, const VKVLPRowStatements& row) {
    texts.push_back({name + " select", row.select.text});
    texts.push_back({name + " insert", row.insert.text});
}

bool VKVLPRow::IsMissing(const std::wstring& attribute) const { return Raw(attribute) == kMissingValue; }

VKVLPSqlValue VKVLPRow::Integer(const std::wstring& attribute) const {
    const std::wstring text = Raw(attribute);
    // The NULL value is returned without an attribute name, here and in Decimal and Text.
    if (text == kMissingValue) return VKVLPSqlValue::Null();
    const std::optional<std::int32_t> value = ReadInteger<std::int32_t>(text);
    if (!value) throw VKVLPValueError(attribute, text);
    return Named(VKVLPSqlValue::Integer(*value), attribute);
}

VKVLPSqlValue VKVLPRow::Decimal(const std::wstring& attribute) const {
    const std::wstring text = Raw(attribute);
    if (text == kMissingValue) return VKVLPSqlValue::Null();
    // ReadDecimal is asked only about a text that passes IsSqlNumber; failing either step ends in
    // the same error.
    const std::optional<double> value = IsSqlNumber(text) ? ReadDecimal(text) : std::nullopt;
    if (!value) throw VKVLPValueError(attribute, text);
    return Named(VKVLPSqlValue::Decimal(*value), attribute);
}

VKVLPSqlValue VKVLPRow::Text(const std::wstring& attribute) const {
    const std::wstring text = Raw(attribute);
    if (text == kMissingValue) return VKVLPSqlValue::Null();
    return Named(VKVLPSqlValue::Text(text), attribute);
}

std::int32_t VKVLPRow::RequiredInteger(const std::wstring& attribute) const {
    const std::wstring text = Raw(attribute);
    // The text of a missing value needs no branch of its own: it is no integer, so it ends in the
    // error below.
    const std::optional<std::int32_t> value = ReadInteger<std::int32_t>(text);
    if (!value) throw VKVLPValueError(attribute, text);
    return *value;
}

// The check comes before any select is built, because an altered key could match the wrong stored
// row or none. A missing key passes and is compared as NULL.
VKVLPSqlValue VKVLPRow::Key(const std::wstring& attribute) const {
    const std::wstring text = Raw(attribute);
    if (text != kMissingValue && DbTextAlters(text)) throw VKVLPAlteredKey(attribute, text);
    return Text(attribute);
}

// The fullest set of coordinates wins and the others are then not looked at. KM 12, M 340 and NOM
// 5 give "12 км 340 м, номер 5"; KM alone gives "километр 12". With none of them the text is
// empty.
std::wstring VKVLPRow::Place() const {
    const auto present = [this](std::initializer_list<const wchar_t*> attributes) {
        for (const wchar_t* attribute : attributes)
            if (IsMissing(attribute)) return false;
        return true;
    };
    std::wstring place;
    if (present({L"KMN", L"MN", L"KMK", L"MK"}))
        place = Raw(L"KMN") + L" км " + Raw(L"MN") + L" м – " + Raw(L"KMK") + L" км " + Raw(L"MK") + L" м";
    else if (present({L"KM", L"M"}))
        place = Raw(L"KM") + L" км " + Raw(L"M") + L" м";
    else if (present({L"KM"}))
        place = L"километр " + Raw(L"KM");
    if (present({L"NOM"})) place += (place.empty() ? L"" : L", ") + std::wstring(L"номер ") + Raw(L"NOM");
    return place;
}

VIBSqlStatement& VKVLPStatements::Prepared(const std::wstring& text) {
    // operator[] creates an empty entry first. If preparing throws, the entry stays empty and the
    // next call with this text tries again. The statements live behind pointers, so references
    // handed out stay valid while the map grows.
    std::unique_ptr<VIBSqlStatement>& prepared = prepared_[text];
    if (!prepared) prepared = std::make_unique<VIBSqlStatement>(database_, transaction_, text);
    return *prepared;
}

// Callers with the same text share one statement, so its rows must be fetched before the text is
// bound again.
VIBSqlStatement& VKVLPStatements::Bind(const VKVLPStatementText& statement) {
    VIBSqlStatement& prepared = Prepared(statement.text);
    BindMarkers(prepared, statement);
    return prepared;
}

VKVLPTableMerge::VKVLPTableMerge(VKVLPConvertContext& context, const VKVLPMergeTarget& target, std::wstring scopeId,
                                 std::wstring wayText)
    : context_(context),
      target_(target),
      wayText_(std::move(wayText)),
      statements_(context.m_database, *context.m_uiTransaction),
      fates_(context.m_database, *context.m_uiTransaction) {
    // A text that is no integer throws here, before a row is compared or deleted.
    const std::optional<std::int64_t> id = ReadInt64(scopeId);
    if (!id) throw V_SIMPLE_EXCEPTION(L"Неверный идентификатор периода", target_.table + (L": " + scopeId));
    scopeId_ = *id;
}

void VKVLPTableMerge::Merge(const VKVLPStatementText& select, const VKVLPStatementText& insert) {
    std::vector<std::int64_t> ids;
    bool failed = false;
    std::wstring error;
    try {
        // The select runs at once, while the inserts wait for Finish. It therefore sees only rows
        // stored before the merge, not those queued by earlier file rows.
        VIBSqlStatement& statement = statements_.Bind(select);
        statement.Execute();
        while (statement.Fetch()) ids.push_back(statement.GetInt64(0));
    } catch (const VTooLongValue& e) {
        failed = true;
        error = e.GetFullText();
        VLogStream(1) << TooLongValueLine(e, select, file_) << L"; путь " << wayText_ << L".";
    } catch (const VException& e) {
        failed = true;
        error = e.GetFullText();
    } catch (const std::exception& e) {
        failed = true;
        error = StringToWString(e.what());
    }
    // IDs fetched before the failure are dropped, which loses no row: the unmatched mark keeps
    // Finish from deleting. The insert is not queued either, since an equal row may already be
    // stored.
    if (failed) {
        VLogStream(4) << L"ERROR: bad sql_sel. Query=\"" << select.Describe() << L"\"; Err=\"" << error << L"\"";
        RowNotMatched();
        return;
    }
    // Several equal stored rows are only reported; all their IDs are kept below.
    if (ids.size() > 1)
        VLogStream(4) << L"ERROR: 2 or more IDs found. RowsCount=" << ids.size() << L"; Query=\"" << select.Describe()
                      << L"\".";
    if (ids.empty()) {
        // The file and place are copied because MergeRow clears them when it returns, long before
        // Finish runs the insert. Two equal file rows without a stored match queue two inserts.
        inserts_.push_back({insert, file_, place_});
        return;
    }
    // An ID may come in twice, when two file rows equal one stored row. That does not change what
    // is deleted, but both count towards kMaxKeptMarkers.
    kept_.insert(kept_.end(), ids.begin(), ids.end());
}

void VKVLPTableMerge::MergeRow(const std::wstring& file, const VKVLPRow& values, const std::function<void()>& row) {
    file_ = file;
    place_ = RowPlaceText(file, L"", L"", L"путь " + wayText_ + L", " + values.Place());
    // The destructor clears both texts on every way out, including an exception not caught below,
    // so a later Merge outside MergeRow does not name this row's file.
    struct Leave {
        std::wstring& file;
        std::wstring& place;
        ~Leave() {
            file.clear();
            place.clear();
        }
    } leave{file_, place_};
    try {
        row();
    } catch (const VKVLPAlteredKey& e) {
        // The derived error has to be caught before its base VKVLPValueError, which would
        // otherwise take it and log it as a bad value.
        VLogStream(1) << *AlteredKeyText(FieldInFile(e.Attribute(), file), e.Value()) << L"; путь " << wayText_ << L".";
        RowNotMatched();
    } catch (const VKVLPValueError& e) {
        VLogStream(1) << kKVLPBadValue << e.Attribute() << L"=\"" << e.Value() << L"\"; файл " << file << L"; путь "
                      << wayText_ << L".";
        RowNotMatched();
    }
}

std::vector<VKVLPStatementText> VKVLPTableMerge::DeleteStatements() {
    // With nothing kept the ID list would be empty, and "not in ()" is not valid SQL.
    if (kept_.empty()) return {{target_.deleteAll, {scopeId_}, {}}};
    if (kept_.size() <= kMaxKeptMarkers) {
        // The first "?" of deleteKept becomes the list of markers, the second the scope id. The
        // list brings no values of its own, so bound is rebuilt below in text order: kept IDs 4
        // and 9 in scope 7 give {4, 9, 7}.
        VKVLPStatementText one = KVLPStatement(target_.deleteKept, {{KVLPKeptIdMarkers(kept_.size()), {}, false, {}},
                                                                    VKVLPSqlValue::Integer(scopeId_)});
        one.bound.assign(kept_.begin(), kept_.end());
        one.bound.push_back(scopeId_);
        return {one};
    }

    // Too many for one statement: the scope's IDs that were not kept,
    // deleted by "in" lists.
    VIBSqlStatement& scopeIds = statements_.Bind({ScopeIds(target_), {scopeId_}, {}});
    scopeIds.Execute();
    // The set makes each lookup quick and drops repeated IDs.
    const std::set<std::int64_t> kept(kept_.begin(), kept_.end());
    std::vector<VKVLPStatementText> statements;
    std::vector<std::int64_t> list;
    while (scopeIds.Fetch()) {
        const std::int64_t id = scopeIds.GetInt64(0);
        if (kept.count(id)) continue;
        list.push_back(id);
        // A full list becomes a statement of its own: 4500 stored IDs with 3000 of them kept leave
        // 1500, which makes one delete of 1499 and one of 1.
        if (list.size() == kIdsPerList) {
            statements.push_back(DeleteListed(target_, scopeId_, list));
            list.clear();
        }
    }
    // When every stored row was kept nothing is added, and Finish then runs no delete.
    if (!list.empty()) statements.push_back(DeleteListed(target_, scopeId_, list));
    VLogStream(4) << L"Список сохраняемых строк " << target_.table << L" пути " << wayText_
                  << L" длиннее одного запроса: удаление " << statements.size() << L" запросами.";
    return statements;
}

void VKVLPTableMerge::Finish() {
    // The stored row equal to an unmatched file row is unknown, so a delete might remove it. The
    // queued inserts below run all the same.
    if (unmatched_) {
        VLogStream(1) << L"Строки " << target_.table << L" пути " << wayText_
                      << L", которых нет в файле, не удалены: не все строки файла сопоставлены с БД.";
    } else {
        // This stands outside the try below: a delete that fails leaves Finish before any insert
        // has run.
        for (const VKVLPStatementText& statement : DeleteStatements()) statements_.Bind(statement).Execute();
    }
    const std::string table = WStringToString(target_.table);
    for (const auto& [insert, file, place] : inserts_) {
        try {
            // Store gets the insert's text, a function that binds the same values to a matching
            // statement, and the action that runs the insert. The fate it returns is reported with
            // the place saved by Merge.
            const VRowFate fate = fates_.Store({table, [&insert] { return WStringToDbText(insert.text); },
                                                [&insert](VIBSqlStatement& match) { BindMarkers(match, insert); }},
                                               [&] { statements_.Bind(insert).Execute(); });
            TellRowFate(fate, place, nullptr, L"файла");
        } catch (const VTooLongValue& e) {
            VLogStream(1) << TooLongValueLine(e, insert, file) << L"; путь " << wayText_ << L".";
        } catch (const VException& e) {
            VLogStream(1) << e.GetFullText();
        } catch (const std::exception& e) {
            VLogStream(1) << StringToWString(e.what());
        }
    }
}

// The caller binds the markers first. The ID is read before the second Fetch, which moves on and
// serves only to detect a second row; two rows give no ID rather than the first one.
std::optional<std::int64_t> KVLPSingleId(VIBSqlStatement& statement) {
    statement.Execute();
    if (!statement.Fetch() || statement.GetColumnCount() != 1 || statement.IsNull(0)) return std::nullopt;
    const std::int64_t id = statement.GetInt64(0);
    if (statement.Fetch()) return std::nullopt;
    return id;
}

void ForEachWayRow(VRowsetXmlReader& reader, const std::wstring& putglId,
                   const std::function<void(const VKVLPRow&)>& row) {
    // The loop below handles a row before it asks for the next, so an empty reader has to be
    // turned away here.
    if (!reader.HasRow()) return;
    // One object serves all rows, as it reads whatever row the reader stands on. The callback must
    // not move this reader.
    const VKVLPRow values(reader);
    do {
        // The IDs are compared as texts, so "07" and "7" are different ways.
        if (reader.GetValue(L"PUTGL_ID") == putglId) row(values);
    } while (reader.Next());
}
