/*
 * Edits the marks of a trail in memory and queues one SQL statement for each edit, which Store
 * later runs in a single transaction. The free functions build those statements with their values
 * and turn marks and query rows into list texts. An object is identified by its type and name
 * joined with a space, together with way code and park, so the query, the insert and the exclusion
 * must all form that text alike. The exclusion is derived from the marks and rebuilt after every
 * change to them.
 */
#include "uilib/rides/opmarkbinding.h"

#include <boost/format.hpp>
#include <locale>
#include <map>
#include <memory>
#include <optional>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "uilib/database/integertext.h"

namespace {

// Stops a text that is not an integer before a statement is built from it.
std::int64_t CheckedParkId(const std::wstring& parkId) {
    const std::optional<std::int64_t> id = IntegerOfText(parkId);
    if (!id) throw V_SIMPLE_EXCEPTION(L"Идентификатор парка не является числом:", parkId);
    return *id;
}

std::int64_t CheckedMarkId(const std::wstring& markId) {
    const std::optional<std::int64_t> id = IntegerOfText(markId);
    if (!id) throw V_SIMPLE_EXCEPTION(L"Идентификатор метки не является числом:", markId);
    return *id;
}

// The markers take the way code, then the park id. ObjectRowTexts reads the four columns by
// position, and the text ends in a space so that ObjectListText can append a condition.
const wchar_t* const kObjectListSelect =
    L"select ot.stype || ' ' || so.name, cast(pto.km as varchar(8)) || ' км ' || cast(pto.m as varchar(8)) || "
    L"' м', pto.height, pto.height_apr from STW_POINT_TO_OBJECT pto "
    L"inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join ENU_OBJECT_TYPE ot on "
    L"ot.id=so.ENU_OBJECT_TYPE_ID inner join STW_WAY sw on sw.id=pto.STW_WAY_ID "
    L"where sw.code=? and sw.STW_PARK_ID=? ";
// The markers take park id, object text, way code and mark id. The inner select finds the link's
// key from the object text, which must be joined exactly as in the first column of the object
// list. As a single value it may yield one row at most.
const wchar_t* const kBindMark =
    L"insert into STW_OPMARK_TO_POINT(STW_POINT_TO_OBJECT_ID,STW_OPMARK_ID) values((select pto.id from "
    L"STW_POINT_TO_OBJECT pto "
    L"inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join ENU_OBJECT_TYPE ot on "
    L"ot.id=so.ENU_OBJECT_TYPE_ID "
    L"inner join STW_WAY sw on sw.id=pto.STW_WAY_ID where sw.STW_PARK_ID=? and (ot.stype || ' ' || so.name)=? "
    L"and sw.code=?),?)";
const wchar_t* const kUnbindMark = L"delete from STW_OPMARK_TO_POINT where STW_OPMARK_ID=?";
// Finds the marks through the trail's file name, so no mark ids are needed.
const wchar_t* const kUnbindTrail =
    L"delete from STW_OPMARK_TO_POINT where STW_OPMARK_ID in (select sm.id from STW_OPMARK sm inner join "
    L"STW_TRAIL st on st.id=sm.STW_TRAIL_ID "
    L"where st.filename=?)";

// The object list's text for that many excluded objects.
std::wstring ObjectListText(size_t excluded) {
    std::wstring sql = kObjectListSelect;
    // An empty "not in ()" is not valid SQL, so the condition is left out altogether.
    if (excluded == 0) return sql;
    sql += L"and (ot.stype || ' ' || so.name || ' ' || sw.code) not in (?";
    // The first marker is already in the text, hence the start at 1: three excluded objects give
    // "(?,?,?)".
    for (size_t i = 1; i < excluded; ++i) sql += L",?";
    return sql + L")";
}

// The classic locale fixes the decimal point whatever the user's settings: 12.5 gives "12.50".
std::wstring Fixed2(double value) { return (boost::wformat(L"%.2f", std::locale::classic()) % value).str(); }

std::wstring JoinedOrDash(const std::vector<std::wstring>& texts) {
    if (texts.empty()) return L"-";
    std::wstring joined;
    for (const std::wstring& text : texts) {
        // Tests the text built so far rather than the position, so empty texts at the front add no
        // separator.
        if (!joined.empty()) joined += L";";
        joined += text;
    }
    return joined;
}

// Resets only what binding changes; the mark's id, name and coordinate stay.
void ClearBinding(VOpMarkRecord& mark) {
    mark.objects.clear();
    mark.wayText.clear();
    mark.height = 0;
    mark.heightApr = 0;
}

}  // namespace

// Only an exact 0 becomes "-"; a height of 0.001 shows as "0.00".
std::wstring FormatHeightText(double height) { return height == 0 ? L"-" : Fixed2(height); }

// Reverses FormatHeightText for a list cell. Heights pass through the cell text, so only two
// decimals survive: 12.346 is shown as "12.35" and read back as that.
float ReadHeightText(const std::wstring& text) {
    if (text == L"-") return 0;
    return static_cast<float>(WStringToDouble(text));
}

std::vector<std::wstring> MarkRowTexts(const VOpMarkRecord& mark) {
    return {mark.name,
            Fixed2(mark.coord),
            JoinedOrDash(mark.objects),
            mark.wayText.empty() ? L"-" : mark.wayText,
            FormatHeightText(mark.height),
            FormatHeightText(mark.heightApr)};
}

std::vector<std::wstring> BuildExclusion(const std::vector<VOpMarkRecord>& marks) {
    std::vector<std::wstring> exclusion;
    // Has the same form as the text compared in ObjectListText: type, name and way code with
    // single spaces. An object "A 12" on way "3" gives "A 12 3". A mark without objects adds
    // nothing.
    for (const VOpMarkRecord& mark : marks)
        for (const std::wstring& object : mark.objects) exclusion.push_back(object + L" " + mark.wayText);
    return exclusion;
}

VBoundSql ObjectListSql(const std::wstring& wayCode, const std::wstring& parkId,
                        const std::vector<std::wstring>& exclusion) {
    // The marker count comes from the size of the exclusion and the values are appended from the
    // same vector, so the two agree. Way code and park id go first, as their markers do.
    VBoundSql statement{ObjectListText(exclusion.size()), {wayCode, CheckedParkId(parkId)}};
    statement.values.insert(statement.values.end(), exclusion.begin(), exclusion.end());
    return statement;
}

VBoundSql BindMarkSql(const std::wstring& parkId, const std::wstring& object, const std::wstring& wayCode,
                      const std::wstring& markId) {
    // The park id leads here, unlike in ObjectListSql, because its marker comes first in
    // kBindMark.
    return {kBindMark, {CheckedParkId(parkId), object, wayCode, CheckedMarkId(markId)}};
}

VBoundSql UnbindMarkSql(const std::wstring& markId) { return {kUnbindMark, {CheckedMarkId(markId)}}; }

VBoundSql UnbindTrailSql(const std::wstring& trailFileName) { return {kUnbindTrail, {trailFileName}}; }

VSqlTexts OpMarkStatementTexts() {
    return {{"object list", ObjectListText(0)},
            {"object list without bound objects", ObjectListText(2)},
            {"binding of a mark", kBindMark},
            {"unbinding of a mark", kUnbindMark},
            {"unbinding of a trail", kUnbindTrail}};
}

// Gives the texts in the column order of the object list, so that Accept finds the heights at 2
// and 3.
std::vector<std::wstring> ObjectRowTexts(const VIBDataHandlerParameter& rows, size_t row) {
    const std::wstring coord = rows.GetValue(row, 1).AsString();
    // The heights are tested for NULL before they are converted, and a NULL then shows as "-" just
    // like a 0.
    return {rows.GetValue(row, 0).AsString(), coord.empty() ? L"-" : coord,
            FormatHeightText(rows.GetValue(row, 2).IsNull() ? 0 : rows.GetValue(row, 2).AsDouble()),
            FormatHeightText(rows.GetValue(row, 3).IsNull() ? 0 : rows.GetValue(row, 3).AsDouble())};
}

std::vector<std::vector<std::wstring>> ReadObjectRows(VIBDatabase& database, const std::wstring& wayCode,
                                                      const std::wstring& parkId,
                                                      const std::vector<std::wstring>& exclusion) {
    const VBoundSql sql = ObjectListSql(wayCode, parkId, exclusion);
    std::vector<std::vector<std::wstring>> texts;
    RunInOwnTransaction(database, [&](VIBTransaction& transaction) {
        VIBDataHandlerParameter rows;
        QueryBoundSql(database, transaction, sql, rows);
        // The rows are local to the transaction's function, so their texts are copied out here
        // before it ends.
        for (size_t row = 0; row < rows.GetRowCount(); ++row) texts.push_back(ObjectRowTexts(rows, row));
    });
    return texts;
}

VOpMarkBinding::VOpMarkBinding(std::shared_ptr<VIBDatabase> database, std::wstring trailFileName,
                               std::wstring parkId, std::wstring wayCode, std::vector<VOpMarkRecord> marks)
    : database_(std::move(database)),
      trailFileName_(std::move(trailFileName)),
      parkId_(std::move(parkId)),
      wayCode_(std::move(wayCode)),
      marks_(std::move(marks)) {
    // Marks may arrive with objects already in them, so the exclusion is built at once.
    Rebuild();
}

void VOpMarkBinding::Bind(size_t index, const VChosenObject& chosen, const std::wstring& wayCode) {
    // An index out of range throws std::out_of_range before anything is touched.
    VOpMarkRecord& mark = marks_.at(index);
    // Built before the mark is changed, because a bad id throws here and must leave mark and queue
    // as they were.
    VBoundSql sql = BindMarkSql(parkId_, chosen.object, wayCode, mark.id);
    mark.objects.push_back(chosen.object);
    if (chosen.height != 0) mark.height = chosen.height;
    if (chosen.heightApr != 0) mark.heightApr = chosen.heightApr;
    wayCode_ = wayCode;
    // Way codes pile up in binding order: "1" followed by "2" gives "1;2".
    mark.wayText = mark.wayText.empty() ? wayCode : mark.wayText + L";" + wayCode;
    pending_.push_back(std::move(sql));
    Rebuild();
}

void VOpMarkBinding::Unbind(size_t index) {
    VOpMarkRecord& mark = marks_.at(index);
    // Queued before the mark is cleared, so a bad mark id throws while the binding is still
    // intact.
    pending_.push_back(UnbindMarkSql(mark.id));
    ClearBinding(mark);
    Rebuild();
}

void VOpMarkBinding::UnbindAll() {
    // One statement covers the whole trail. Statements queued earlier stay in front of it and
    // still run first, so their inserts are deleted again with the rest.
    pending_.push_back(UnbindTrailSql(trailFileName_));
    for (VOpMarkRecord& mark : marks_) ClearBinding(mark);
    Rebuild();
}

void VOpMarkBinding::Store() {
    // Checked before the queue is looked at, so the call throws without a connection even when
    // nothing is pending.
    if (!database_) throw V_SIMPLE_EXCEPTION(L"Нет соединения с базой данных.", L"");
    RunInOwnTransaction(*database_, [&](VIBTransaction& transaction) {
        // Each text is prepared once and run with the values of every queued use.
        std::map<std::wstring, std::unique_ptr<VIBSqlStatement>> prepared;
        // The order decides the outcome: binding a mark and then unbinding it leaves no link,
        // while the reverse order would keep the inserted one.
        for (const VBoundSql& sql : pending_) {
            // A new text gets a null pointer in the map, and the reference lets the next line fill
            // that entry in place. Ten bindings thus share one prepared insert.
            std::unique_ptr<VIBSqlStatement>& statement = prepared[sql.text];
            if (!statement) statement = std::make_unique<VIBSqlStatement>(database_, transaction, sql.text);
            BindSqlValues(*statement, sql.values);
            statement->Execute();
        }
    });
    // Reached only when no exception came out of the transaction, so a failed Store can be
    // repeated with the same queue.
    pending_.clear();
}
