#include "uilib/rides/opmarkbinding.h"

#include <boost/format.hpp>
#include <locale>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/database.h"
#include "dblib/datahandler.h"
#include "dblib/transactionguard.h"
#include "dblib/sqlnumber.h"
#include "dblib/sqltext.h"

namespace {

const std::wstring& CheckedParkId(const std::wstring& parkId) {
    if (!IsSqlNumber(parkId)) throw V_SIMPLE_EXCEPTION(L"Идентификатор парка не является числом:", parkId);
    return parkId;
}

const std::wstring& CheckedMarkId(const std::wstring& markId) {
    if (!IsSqlNumber(markId)) throw V_SIMPLE_EXCEPTION(L"Идентификатор метки не является числом:", markId);
    return markId;
}

std::wstring Fixed2(double value) { return (boost::wformat(L"%.2f", std::locale::classic()) % value).str(); }

std::wstring JoinedOrDash(const std::vector<std::wstring>& texts) {
    if (texts.empty()) return L"-";
    std::wstring joined;
    for (const std::wstring& text : texts) {
        if (!joined.empty()) joined += L";";
        joined += text;
    }
    return joined;
}

void ClearBinding(VOpMarkRecord& mark) {
    mark.objects.clear();
    mark.wayText.clear();
    mark.height = 0;
    mark.heightApr = 0;
}

}  // namespace

std::wstring FormatHeightText(double height) { return height == 0 ? L"-" : Fixed2(height); }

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

std::wstring BuildExclusionText(const std::vector<VOpMarkRecord>& marks) {
    std::wstring text;
    for (const VOpMarkRecord& mark : marks)
        for (const std::wstring& object : mark.objects) text += SqlTextLiteral(object + L" " + mark.wayText) + L",";
    if (!text.empty()) text.pop_back();
    return text;
}

std::wstring ObjectListSql(const std::wstring& wayCode, const std::wstring& parkId, const std::wstring& exclusion) {
    std::wstring sql =
        L"select ot.stype || ' ' || so.name, cast(pto.km as varchar(8)) || ' км ' || cast(pto.m as varchar(8)) || "
        L"' м', pto.height, pto.height_apr from STW_POINT_TO_OBJECT pto "
        L"inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join ENU_OBJECT_TYPE ot on "
        L"ot.id=so.ENU_OBJECT_TYPE_ID inner join STW_WAY sw on sw.id=pto.STW_WAY_ID "
        L"where sw.code=" +
        SqlTextLiteral(wayCode) + L" and sw.STW_PARK_ID=" + CheckedParkId(parkId) + L" ";
    if (!exclusion.empty()) sql += L"and (ot.stype || ' ' || so.name || ' ' || sw.code) not in (" + exclusion + L")";
    return sql;
}

std::wstring BindMarkSql(const std::wstring& parkId, const std::wstring& object, const std::wstring& wayCode,
                         const std::wstring& markId) {
    return L"insert into STW_OPMARK_TO_POINT(STW_POINT_TO_OBJECT_ID,STW_OPMARK_ID) values((select pto.id from "
           L"STW_POINT_TO_OBJECT pto "
           L"inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join ENU_OBJECT_TYPE ot on "
           L"ot.id=so.ENU_OBJECT_TYPE_ID "
           L"inner join STW_WAY sw on sw.id=pto.STW_WAY_ID where sw.STW_PARK_ID=" +
           CheckedParkId(parkId) + L" and (ot.stype || ' ' || so.name)=" + SqlTextLiteral(object) +
           L" and sw.code=" + SqlTextLiteral(wayCode) + L")," + CheckedMarkId(markId) + L")";
}

std::wstring UnbindMarkSql(const std::wstring& markId) {
    return L"delete from STW_OPMARK_TO_POINT where STW_OPMARK_ID=" + CheckedMarkId(markId);
}

std::wstring UnbindTrailSql(const std::wstring& trailFileName) {
    return L"delete from STW_OPMARK_TO_POINT where STW_OPMARK_ID in (select sm.id from STW_OPMARK sm inner join "
           L"STW_TRAIL st on st.id=sm.STW_TRAIL_ID "
           L"where st.filename=" +
           SqlTextLiteral(trailFileName) + L")";
}

std::vector<std::wstring> ObjectRowTexts(const VIBDataHandlerParameter& rows, size_t row) {
    const std::wstring coord = rows.GetValue(row, 1).AsString();
    return {rows.GetValue(row, 0).AsString(), coord.empty() ? L"-" : coord,
            FormatHeightText(rows.GetValue(row, 2).IsNull() ? 0 : rows.GetValue(row, 2).AsDouble()),
            FormatHeightText(rows.GetValue(row, 3).IsNull() ? 0 : rows.GetValue(row, 3).AsDouble())};
}

std::vector<std::vector<std::wstring>> ReadObjectRows(VIBDatabase& database, const std::wstring& wayCode,
                                                      const std::wstring& parkId, const std::wstring& exclusion) {
    const std::wstring sql = ObjectListSql(wayCode, parkId, exclusion);
    std::vector<std::vector<std::wstring>> texts;
    RunInOwnTransaction(database, [&](VIBTransaction& transaction) {
        VIBDataHandlerParameter rows;
        database.Query(transaction, sql, rows);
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
    Rebuild();
}

void VOpMarkBinding::Bind(size_t index, const VChosenObject& chosen, const std::wstring& wayCode) {
    VOpMarkRecord& mark = marks_.at(index);
    std::wstring sql = BindMarkSql(parkId_, chosen.object, wayCode, mark.id);
    mark.objects.push_back(chosen.object);
    if (chosen.height != 0) mark.height = chosen.height;
    if (chosen.heightApr != 0) mark.heightApr = chosen.heightApr;
    wayCode_ = wayCode;
    mark.wayText = mark.wayText.empty() ? wayCode : mark.wayText + L";" + wayCode;
    pending_.push_back(std::move(sql));
    Rebuild();
}

void VOpMarkBinding::Unbind(size_t index) {
    VOpMarkRecord& mark = marks_.at(index);
    pending_.push_back(UnbindMarkSql(mark.id));
    ClearBinding(mark);
    Rebuild();
}

void VOpMarkBinding::UnbindAll() {
    pending_.push_back(UnbindTrailSql(trailFileName_));
    for (VOpMarkRecord& mark : marks_) ClearBinding(mark);
    Rebuild();
}

void VOpMarkBinding::Store() {
    if (!database_) throw V_SIMPLE_EXCEPTION(L"Нет соединения с базой данных.", L"");
    RunInOwnTransaction(*database_, [&](VIBTransaction& transaction) {
        for (const std::wstring& sql : pending_) database_->ExecuteImmediate(transaction, sql);
    });
    pending_.clear();
}
