#include "implib/kvlpconvert/kvlpconvertadmin.h"

#include <boost/format.hpp>
#include <map>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/text.h"
#include "dblib/helperqueries.h"
#include "dblib/sqltext.h"
#include "implib/common/importvalues.h"
#include "implib/common/packagefile.h"
#include "implib/common/rowsetxmlreader.h"

const wchar_t* const kKVLPRoadsQuery = L"select code || ' - ' || name from adm_road";

namespace {

// The format with "%1%", "%2%", … filled by the texts.
std::wstring Fill(const wchar_t* format, std::initializer_list<std::wstring> values) {
    boost::wformat text(format);
    for (const std::wstring& value : values) text % value;
    return text.str();
}

// Between apostrophes with its own doubled, and a missing one as NULL.
std::wstring Literal(const std::wstring& text) { return text == kMissingValue ? L"NULL" : SqlTextLiteral(text); }
// For between the apostrophes of a format.
std::wstring Quoted(const std::wstring& text) { return DoubleApostrophes(text); }

// The rows of a file; throws "Ошибка разбора XML" when it does not parse.
void Load(VRowsetXmlReader& reader, const std::wstring& path) {
    if (!reader.Load(path))
        throw V_SIMPLE_EXCEPTION(L"Ошибка разбора XML", (boost::wformat(L"Ошибка разбора файла %s") % path).str());
}

class AdminLoad {
public:
    AdminLoad(VKVLPAdminContext& context, VProgressPtr& progress)
        : context_(context), transaction_(*context.m_uiTransaction), progress_(progress) {}

    std::wstring Value(const std::wstring& query) { return QueryValue(context_.m_database, transaction_, query); }
    void Execute(const std::wstring& sql) { context_.m_database->ExecuteImmediate(transaction_, sql); }
    void Step() {
        if (progress_) progress_->Step(0);
    }

    // Calls `unit` for each row of that H_ID_TYPE, from the first row on.
    template <class Unit>
    void Pass(VRowsetXmlReader& units, const wchar_t* type, Unit unit) {
        if (!units.First()) return;
        do {
            if (units.GetValue(L"H_ID_TYPE") != type) continue;
            Step();
            unit();
        } while (units.Next());
    }

    VKVLPAdminContext& context_;
    VIBTransaction& transaction_;
    VProgressPtr& progress_;
};

// The section of a ПДБ unit on one way, created or widened to take in the row's range.
void LoadSection(AdminLoad& load, VRowsetXmlReader& units, const std::wstring& periodId, const std::wstring& pdbId) {
    const std::wstring texts[] = {units.GetValue(L"KMN"), units.GetValue(L"MN"), units.GetValue(L"KMK"),
                                  units.GetValue(L"MK")};
    for (const std::wstring& text : texts)
        if (!ReadInteger<std::int32_t>(text)) {
            VLogStream(1) << L"Ошибочная координата участка ПДБ в БД КВЛ-П: km=\"" << texts[0] << L"\"; m=\""
                          << texts[1] << L"\"; km=\"" << texts[2] << L"\"; m=\"" << texts[3] << L"\"; npdb=\""
                          << units.GetValue(L"NPDB") << L"\".";
            return;
        }
    const std::wstring& startKm = texts[0];
    const std::wstring& startM = texts[1];
    const std::wstring& endKm = texts[2];
    const std::wstring& endM = texts[3];
    const std::wstring sectionId = load.Value(Fill(
        L"select id from tpl_pdb_section where tpl_pdb_section_period_id=%1% and adm_pdb_id=%2%", {periodId, pdbId}));
    if (!sectionId.empty()) {
        load.Execute(
            Fill(L"update tpl_pdb_section set end_km=%1%, end_m=%2% where id=%3% and (%1%>end_km or "
                 L"%1%=end_km and %2%>end_m)",
                 {endKm, endM, sectionId}));
        load.Execute(
            Fill(L"update tpl_pdb_section set start_km=%1%, start_m=%2% where id=%3% and (%1%<start_km or "
                 L"%1%=start_km and %2%<start_m)",
                 {startKm, startM, sectionId}));
    } else {
        load.Execute(
            Fill(L"insert into tpl_pdb_section(tpl_pdb_section_period_id, adm_pdb_id, start_km, start_m, "
                 L"end_km, end_m) values('%1%', '%2%', '%3%', '%4%', '%5%', '%6%')",
                 {periodId, pdbId, startKm, startM, endKm, endM}));
    }
}

}  // namespace

void KVLP_ConvertAdminSections(VKVLPAdminContext& context) {
    const std::wstring road = context.m_roadText;
    if (!context.m_uiTransaction->IsActive()) *context.m_uiTransaction = context.m_database->StartTransaction();
    VProgressPtr progress = MakeProgressWindow(1, L"Загрузка данных КВЛ-П", false);
    ProgressSetRange(progress, 0, 0);
    AdminLoad load(context, progress);

    // Main ways: PUTGL_ID to "NHAPR - NPUT", the first row of an id kept.
    std::map<std::wstring, std::wstring> ways;
    const std::wstring wayPath = FindPackageFile(context.m_folder, L"kv_putgl.xml");
    const std::wstring unitPath = FindPackageFile(context.m_folder, L"kv_podr.xml");
    VRowsetXmlReader wayRows, units;
    if (wayPath.empty()) {
        VLogStream(1) << L"Не найден файл " << JoinPackagePath(context.m_folder, L"kv_putgl.xml");
    } else {
        load.Step();
        Load(wayRows, wayPath);
    }
    if (unitPath.empty()) {
        VLogStream(1) << L"Не найден файл " << JoinPackagePath(context.m_folder, L"kv_podr.xml");
        return;
    }
    Load(units, unitPath);
    if (!wayPath.empty() && wayRows.HasRow()) {
        do {
            if (wayRows.GetValue(L"H_PUT_TYPE") == L"Главный")
                ways.emplace(wayRows.GetValue(L"PUTGL_ID"),
                             wayRows.GetValue(L"NHAPR") + L" - " + wayRows.GetValue(L"NPUT"));
        } while (wayRows.Next());
    }
    load.Step();

    const std::wstring roadCondition = L"r.code || ' - ' || r.name = '" + Quoted(road) + L"'";
    load.Execute(
        Fill(L"delete from adm_pchu where adm_distantion_id in (select d.id from adm_distantion d inner join "
             L"adm_road r on r.id=d.adm_road_id where (r.code || ' - ' || r.name) = '%1%')",
             {Quoted(road)}));

    load.Pass(units, L"1", [&] {
        const std::wstring distanceId = load.Value(
            Fill(L"select d.id from adm_distantion d inner join adm_road r on r.id=d.adm_road_id where d.code='%1%' "
                 L"and r.code || ' - ' || r.name = '%2%'  ",
                 {Quoted(units.GetValue(L"NPCH")), Quoted(road)}));
        if (distanceId.empty()) return;
        const std::wstring code = units.GetValue(L"MEX");
        if (!load.Value(Fill(L"select id from adm_pchu where code='%1%' and adm_distantion_id='%2%'",
                             {Quoted(code), distanceId}))
                 .empty())
            return;
        load.Execute(Fill(L"insert into adm_pchu(adm_distantion_id, code, fio) values('%1%', '%2%', %3%)",
                          {distanceId, Quoted(code), Literal(units.GetValue(L"FIO_PODR"))}));
    });

    load.Pass(units, L"4", [&] {
        const std::wstring pchuId =
            load.Value(Fill(L"select u.id from adm_pchu u inner join adm_distantion d on d.id=u.adm_distantion_id "
                            L"inner join adm_road r on r.id=d.adm_road_id where d.code='%1%' and u.code='%2%' and %3%",
                            {Quoted(units.GetValue(L"NPCH")), Quoted(units.GetValue(L"MEX")), roadCondition}));
        if (pchuId.empty()) return;
        const std::wstring code = units.GetValue(L"NPD");
        if (!load.Value(Fill(L"select id from adm_pd where code='%1%' and adm_pchu_id='%2%'", {Quoted(code), pchuId}))
                 .empty())
            return;
        load.Execute(Fill(L"insert into adm_pd(adm_pchu_id, code, fio) values('%1%', '%2%', %3%)",
                          {pchuId, Quoted(code), Literal(units.GetValue(L"FIO_PODR"))}));
    });

    load.Pass(units, L"3", [&] {
        const std::wstring pdId = load.Value(Fill(
            L"select p.id from adm_pd p inner join adm_pchu u on u.id=p.adm_pchu_id inner join adm_distantion d on "
            L"d.id=u.adm_distantion_id inner join adm_road r on r.id=d.adm_road_id where d.code='%1%' and "
            L"u.code='%2%' and p.code='%3%' and %4%",
            {Quoted(units.GetValue(L"NPCH")), Quoted(units.GetValue(L"MEX")), Quoted(units.GetValue(L"NPD")),
             roadCondition}));
        if (pdId.empty()) return;
        const std::wstring code = units.GetValue(L"NPDB");
        const std::wstring pdbQuery =
            Fill(L"select id from adm_pdb where code='%1%' and adm_pd_id='%2%'", {Quoted(code), pdId});
        std::wstring pdbId = load.Value(pdbQuery);
        if (pdbId.empty()) {
            load.Execute(Fill(L"insert into adm_pdb(adm_pd_id, code, fio) values('%1%', '%2%', %3%)",
                              {pdId, Quoted(code), Literal(units.GetValue(L"FIO_PODR"))}));
            pdbId = load.Value(pdbQuery);
        }
        const auto way = ways.find(units.GetValue(L"PUTGL_ID"));
        const std::wstring wayText = way == ways.end() ? L"" : way->second;
        const std::wstring wayId =
            load.Value(Fill(L"select w.id from adm_way w inner join adm_direction d on d.id=w.adm_direction_id where "
                            L"(d.code || ' - ' || w.code)='%1%'",
                            {Quoted(wayText)}));
        if (wayId.empty()) return;
        const std::wstring periodQuery = Fill(
            L"select id from tpl_pdb_section_period where adm_way_id='%1%' and "
            L"start_date <= CURRENT_DATE and CURRENT_DATE <= end_date",
            {wayId});
        std::wstring periodId = load.Value(periodQuery);
        if (periodId.empty()) {
            load.Execute(
                Fill(L"insert into tpl_pdb_section_period(adm_way_id, start_date, end_date) values('%1%', "
                     L"'01.01.1970', '31.12.9999')",
                     {wayId}));
            periodId = load.Value(periodQuery);
        }
        if (pdbId.empty() || periodId.empty()) return;
        try {
            LoadSection(load, units, periodId, pdbId);
        } catch (const VException& e) {
            VLogStream(1) << e.GetFullText();
        } catch (const std::exception& e) {
            VLogStream(1) << StringToWString(e.what());
        }
    });
}
