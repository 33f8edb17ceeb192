/*
 * Imports one kind of record from an XML file of a package into one database table, with table,
 * columns, texts and checks taken from a profile. Control runs from Run through Work, which ends
 * early with a report when the file or its road cannot be used, to ImportRows and then ImportRow
 * for each row. ImportRow fills row_ step by step, and the reports, caches and insert parameters
 * read from it, so the steps depend on their order. All database work of a run goes through one
 * transaction, which is committed at intervals, in Finish, or in EndTransaction if Finish was not
 * reached. The context is shared with other code, so its counters and summary are touched under
 * its two mutexes.
 */
#include "implib/ekasui/ekasuiworker.h"

#include <algorithm>
#include <cmath>
#include <cwctype>
#include <limits>
#include <mutex>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuistatements.h"
#include "implib/ekasui/ekasuixmlreader.h"
#include "implib/common/dberrortext.h"
#include "implib/common/requiredvalues.h"
#include "implib/common/importvalues.h"
#include "implib/common/logcapture.h"
#include "implib/common/packagefile.h"
#include "implib/ekasui/ekasuipackageversion.h"
#include "implib/common/rowfate.h"
#include "implib/common/srvreporter.h"
#include "implib/common/wayqueries.h"
#include "implib/ekasui/ekasuiwayresolution.h"
#include "implib/ekasui/ekasuiworkerprotocol.h"

namespace {

// The metre fits the two-decimal column when its hundredths are a 32-bit number.
bool FitsHundredths(double metre) {
    // 21474836.47 gives 2147483647 and fits, while 21474836.48 is one hundredth too much. A NaN
    // fails both comparisons and is refused as well.
    const double hundredths = std::round(metre * 100);
    return hundredths >= double(std::numeric_limits<std::int32_t>::min()) &&
           hundredths <= double(std::numeric_limits<std::int32_t>::max());
}

// Ties an attribute of the row to the column it fills and to the text that opens the report when
// its value cannot be read.
struct SectionColumn {
    const wchar_t* attribute;
    const char* column;
    const wchar_t* failureText;
};
// SetCoordinates tells the entries apart by position: 0 and 2 are kilometres, 1 and 3 metres.
// Reordering them would put values into the wrong fields of row_ and read them with the wrong
// rule.
const SectionColumn kSection[] = {
    {L"BEGIN_KM", "start_km", L"Ошибочный начальный километр: "},
    {L"BEGIN_M", "start_m", L"Ошибочный начальный метр: "},
    {L"END_KM", "end_km", L"Ошибочный конечный километр: "},
    {L"END_M", "end_m", L"Ошибочный конечный метр: "},
};

}  // namespace

// Nothing is opened here; the work starts in Run. The context is used in place, mutexes included,
// so it must outlive the worker.
VEKASUIWorker::VEKASUIWorker(VEKASUIImportContext& context, const VEKASUIWorkerProfile& profile)
    : context_(context), profile_(profile) {}

VEKASUIWorker::~VEKASUIWorker() = default;

// Being noexcept, it turns failures of the import into reports by way of Fail. An exception that
// left this method would end the process, so a new step that can throw belongs inside one of the
// try blocks.
void VEKASUIWorker::Run() noexcept {
    if (EnterWorker(context_)) {
        const VXmlSilence silence;
        try {
            Work();
        } catch (const VException& e) {
            Fail(e.GetFullText(), e.GetDescription());
        } catch (const std::exception& e) {
            Fail(StringToWString(e.what()), StringToWString(e.what()));
        } catch (...) {
            Fail(L"Unknown error", L"Unknown error");
        }
        // Comes after Fail, which can write its report only while the transaction is active, and
        // before the statements are released.
        EndTransaction();
        try {
            // Runs after success and failure alike, with the main transaction already ended. What
            // it throws is logged and goes no further.
            Recover();
        } catch (...) {
            VLogStream(1) << profile_.name << L": Unknown error";
        }
        // The statements are freed on the connection before the driver may use it again.
        insert_.reset();
        delete_.reset();
        fates_.reset();
        reporter_.reset();
        reader_.reset();
    }
    // Called even when EnterWorker returned false, so the two calls stay paired.
    LeaveWorker(context_);
}

// Must run before anything reports or stores: reporter_ and fates_ are null until then, and
// AttachCoordinate uses reporter_ without a test.
void VEKASUIWorker::Begin() {
    VIBDatabase& database = *context_.m_database;
    transaction_ = database.StartTransaction();
    fates_ = std::make_unique<VRowFates>(context_.m_database, transaction_);
    // The reporter gets the address of transaction_, not a second transaction, so its reports
    // belong to the same unit of work as the rows.
    reporter_ = std::make_unique<VSrvReporter>(context_.m_updateMode, context_.m_importNumber, profile_.entity,
                                               context_.m_database, &transaction_, &context_.m_directionWays);
    if (profile_.coordinateFromStart) AttachCoordinate();
    VLogStream(4) << L">>>" << profile_.name << L"()";
}

// Each check that fails reports its own code and returns, leaving Run to end the transaction. The
// order matters: the reader needs a found path, SITEID needs a loaded file, and the road look-up
// needs a SITEID.
void VEKASUIWorker::Work() {
    Begin();
    const std::wstring stem = profile_.stem;
    const std::wstring fileName = stem + L".xml";
    const std::wstring path = FindPackageFile(context_.m_packageFolder, fileName);
    if (path.empty()) {
        EndEarly(-2, L"Файл " + fileName + L" не существует.");
        FileNotRead(fileName, kFileMissing);
        return;
    }
    // A stem of ABC opens ABC.xml and gives the reader the names ABC_result and abc.
    reader_ =
        std::make_unique<VEKASUIXmlReader>(path, stem + L"_result", Lower(stem), VEKASUIXmlReader::Attributes);
    // Asked before IsLoaded, so a file that was read but holds no rows ends in a warning with code
    // -3 rather than in the load error with the same code.
    if (reader_->HasNoRows()) {
        FileWithoutRows(fileName);
        return;
    }
    if (!reader_->IsLoaded()) {
        FileNotRead(fileName, reader_->FailureText());
        const std::wstring text = L"Файл " + fileName + L" не загружен";
        // A profile may bring its own report text, and a separate log text beside it; without the
        // latter the report text is logged too. With neither, the default text is used, and
        // notLoadedLogStop decides whether its log line ends in a full stop.
        if (profile_.notLoadedReport)
            EndEarly(-3, profile_.notLoadedReport,
                     profile_.notLoadedLog ? profile_.notLoadedLog : profile_.notLoadedReport);
        else
            EndEarly(-3, text + L".", profile_.notLoadedLogStop ? text + L"." : text);
        return;
    }
    const std::wstring version = reader_->GetVersionDate();
    reporter_->SetVersionBD(version);

    // Taken from the row the reader stands on at the start and then used for the whole file. The
    // empty fallback matters: the one-argument Value would return the word NULL for an absent
    // attribute.
    siteId_ = Value(L"SITEID", L"");
    if (IsBlankText(siteId_)) {
        EndEarly(-23, L"Файл " + fileName + L": дорога не указана (нет SITEID)");
        return;
    }
    if (const std::optional<std::wstring> refused = RefusedRoad(context_, siteId_)) {
        reporter_->Report('E', -23, *refused, L"", L"", "", L"");
        return;
    }
    if (QueryBoundValue(context_.m_database, transaction_, kRoadIdSql, siteId_).empty()) {
        EndEarly(-23, FormatText(L"В БД ЗЕМТ-7 отсутствуют дорога с номером %s", {siteId_}));
        return;
    }
    // Leaves the reader on the first row again, where ImportRows expects it.
    CountRows();

    // Must be known before ImportRows, since it decides whether a delete statement is made,
    // whether old rows are skipped and whether a way's period is cleared.
    update_ = reader_->MarksUpdate();
    const std::wstring mode = std::wstring(profile_.kindLabel) + L": " + (update_ ? profile_.updateMode : profile_.fullMode);
    VLogStream(3) << mode;
    reporter_->ReportInfo(mode);
    ImportRows(version);
}

void VEKASUIWorker::ImportRows(const std::wstring& version) {
    ModeChosen();

    // In a full load delete_ stays null; ImportRow looks at ISDELETE in update mode alone.
    if (update_)
        delete_ = std::make_unique<VIBSqlStatement>(context_.m_database, transaction_, profile_.deleteSql);
    // Read before the rows, because Finish may replace it at the end and ImportRow compares each
    // update row's HRONODATE with the value from before this run.
    storedVersion_ = GetEKASUIVersion(context_, transaction_, siteId_, StringToWString(profile_.entity));
    insert_ = std::make_unique<VIBStatement>(context_.m_database, &transaction_, profile_.table);
    VIBStatement& insert = *insert_;
    // The lambdas route the declarations through this worker's own methods, while the order of the
    // columns stays in one shared function. All parameters must be declared before Init.
    DeclareProfileInsert(
        insert, profile_, [this](VIBStatement& s) { DeclareFields(s); },
        [this](VIBStatement& s) { DeclareTrailingFields(s); });
    insert.Init();

    // The first pass takes the current row without calling Next, which is valid because Work has
    // already turned away a file without rows.
    do {
        ImportRow(insert);
    } while (reader_->Next());
    RowsDone();
    Finish(version);
}

void VEKASUIWorker::EndEarly(std::int16_t code, const std::wstring& text) { EndEarly(code, text, text); }

// Logs and reports but does not stop anything itself; the caller has to return.
void VEKASUIWorker::EndEarly(std::int16_t code, const std::wstring& text, const std::wstring& logText) {
    VLogStream(1) << logText;
    reporter_->Report('E', code, text, L"", L"", "", L"");
}

// Looks the road up in the user interface's transaction instead of the worker's. A SITEID that is
// not a whole number skips the query and ends in the same -8 report as an unknown road.
std::optional<std::int32_t> VEKASUIWorker::RoadIdInUiTransaction(bool firstRowstamp) {
    const std::wstring rowstamp = firstRowstamp ? Value(L"ROWSTAMP") : L"";
    // Only a whole number names a road here.
    const std::wstring id =
        ReadInt64(siteId_) ? QueryText(context_.m_database, *context_.m_uiTransaction, kEkasuiRoadIdSql, siteId_)
                           : L"";
    if (id.empty()) {
        const std::wstring text = L"Дорога с номером " + siteId_ + L" отсутствует в БД ЗЕМТ-7";
        VLogStream(1) << text;
        reporter_->Report('E', -8, text, L"", L"", "", rowstamp);
        return std::nullopt;
    }
    // The database did return something, but not a 32-bit number, so this failure has its own
    // code, -7. The empty optional is then passed on to the caller.
    const std::optional<std::int32_t> road = ReadInteger<std::int32_t>(id);
    if (!road) {
        const std::wstring text = L"Ошибочный код дороги: " + siteId_;
        reporter_->Report('E', -7, text, L"", L"", "", rowstamp);
        VLogStream(1) << text;
        VLogStream(4) << L"RS: " << rowstamp;
    }
    return road;
}

// Needs a reader with at least one row, because the current row is counted before Next is asked.
// With three rows the total goes 1, 2, 3 and the third Next returns false. The lock is held for
// the whole pass, so others do not see a half-counted total.
void VEKASUIWorker::CountRows() {
    {
        std::lock_guard<std::mutex> lock(context_.m_counterMutex);
        context_.m_totalRows = 0;
        context_.m_processedRows = 0;
        do {
            ++context_.m_totalRows;
        } while (reader_->Next());
    }
    reader_->First();
}

// Takes one row from the reader's current position to the table. The row is counted as processed
// before any test, so skipped and refused rows move the progress too. A refusal reports itself and
// returns, and the import goes on with the next row.
void VEKASUIWorker::ImportRow(VIBStatement& profileInsert) {
    {
        std::lock_guard<std::mutex> lock(context_.m_counterMutex);
        ++context_.m_processedRows;
    }
    if (!RowWanted()) return;
    row_.direction = Code(L"UP_NOM");
    row_.way = Code(profile_.wayAttribute);
    // Direction 12 and way 3 give "12 - 3". This text is the key of the period and way caches and
    // also appears in the reports, so a change of format changes both.
    row_.key = row_.direction + L" - " + row_.way;
    // Comes before the way filter and the caches, so a code that is blank or would be altered is
    // not used to look anything up.
    if (const std::optional<std::wstring> refusal = AlteredRowCodes(Value(L"ROWSTAMP"))) {
        ReportValue('E', *refusal);
        return;
    }
    if (!PassesWayFilter()) return;
    // A null result means that the row has no statement to go into, and it is skipped without a
    // report from here.
    VIBStatement* chosen = RowInsert(profileInsert);
    if (!chosen) return;
    VIBStatement& insert = *chosen;
    if (!ReadIdentity(insert)) return;
    // In an update, a row whose HRONODATE is not newer than the stored version is counted as older
    // and left alone. m_ignoreHronoDate switches the test off; a full load does not make it.
    if (update_ && !context_.m_ignoreHronoDate && !IsHronoDateNewer(Value(L"HRONODATE"), storedVersion_)) {
        CountOlder();
        return;
    }
    // Handled before ResolvePeriod, since a deletion needs just the identity that ReadIdentity has
    // put into row_. No period is looked up or created for it.
    if (update_ && Value(L"ISDELETE") == L"1") {
        DeleteRow(*RowDelete(delete_.get()));
        Deleted();
        return;
    }
    if (!ResolvePeriod(insert)) return;
    try {
        if (!SetFields(insert)) return;
    } catch (const VException& e) {
        // A value the statement refuses (a text longer than its column) fails its row only.
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
        const std::wstring rowstamp = Value(L"ROWSTAMP");
        VLogStream(4) << L"RS: " << rowstamp;
        reporter_->Report('E', -7, e.GetDescription(), row_.direction, row_.way, "", rowstamp);
        return;
    }
    // Depends on the same flag as the declaration in DeclareProfileInsert. The two must stay in
    // step, or a declared parameter is left unset or an undeclared one is set.
    if (profile_.rowstamp) SetRowstamp(insert);
    SetTrailingFields(insert);
    InsertRow(insert);
    Inserted();
}

// Tells whether the row belongs to the ways chosen for this import. A direction that HeldDirection
// turns down is dropped silently in every mode.
bool VEKASUIWorker::PassesWayFilter() {
    if (!HeldDirection(context_, row_.direction)) return false;
    switch (context_.m_wayMode) {
        case MAIN_WAYS:
        case STATION_WAYS: {
            // Kind 0 passes for MAIN_WAYS and a kind above 0 for STATION_WAYS; a negative kind
            // passes for neither. A direction without a kind cannot be judged, so its row is
            // dropped with a warning.
            const auto kind = context_.m_directionKinds.find(row_.direction);
            if (kind == context_.m_directionKinds.end()) {
                const std::wstring text =
                    L"Не удалось определить тип направления " + row_.direction + L". Направление не загружено.";
                VLogStream(1) << text;
                reporter_->Report('W', -27, text, L"", L"", "", L"");
                return false;
            }
            return context_.m_wayMode == MAIN_WAYS ? kind->second == 0 : kind->second > 0;
        }
        case ONE_WAY:
            return row_.direction == context_.m_chosenDirection && row_.way == context_.m_chosenWay;
        default: return true;
    }
}

// Reads the number that identifies the record, stores it in row_ for DeleteRow and sets it in the
// insert. A row without a readable 32-bit number is refused, as it could be neither stored nor
// deleted by identity.
bool VEKASUIWorker::ReadIdentity(VIBStatement& insert) {
    // The attribute's name is built from the stem: stem ABC reads ABCID.
    const std::wstring text = Value(std::wstring(profile_.stem) + L"ID");
    const std::optional<std::int32_t> id = ReadInteger<std::int32_t>(text);
    if (!id) {
        const std::wstring rowstamp = Value(L"ROWSTAMP");
        const std::wstring description = L"Ошибочный ID у записи с ROWSTAMP = " + rowstamp;
        // The profile decides whether the refusal is reported at all and whether the report
        // carries direction, way and ROWSTAMP. The log line below is written in any case.
        if (profile_.reportBadIdentity && profile_.bareRowReports)
            reporter_->Report('E', -4, description, L"", L"", "", profile_.bareIdentityRowstamp ? L"" : rowstamp);
        else if (profile_.reportBadIdentity)
            reporter_->Report('E', -4, description, row_.direction, row_.way, "", rowstamp);
        VLogStream(1) << L"Ошибочный ID: " << text << L" Направление-путь: " << row_.key
                      << (profile_.spacedIdentityLog ? L" RS: " : L"RS: ") << rowstamp;
        return false;
    }
    row_.bpdId = *id;
    insert.SetLong("bpd_id", *id);
    return true;
}

// A database error is logged, and reported as a warning if the profile asks for it, but does not
// stop the import. Parameter 0 of the profile's delete statement must be the identity.
void VEKASUIWorker::DeleteRow(VIBSqlStatement& statement) {
    try {
        statement.SetInt32(0, row_.bpdId);
        statement.Execute();
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
        const std::wstring rowstamp = Value(L"ROWSTAMP");
        if (profile_.logDeleteRowstamp) VLogStream(4) << L"ROWSTAMP: " << rowstamp;
        if (!profile_.reportDeleteFailure) return;
        const std::wstring description = L"Ошибка удаления записи с ROWSTAMP = " + rowstamp;
        if (profile_.bareRowReports)
            reporter_->Report('W', -5, description, L"", L"", "", profile_.bareIdentityRowstamp ? L"" : rowstamp);
        else
            reporter_->Report('W', -5, description, row_.direction, row_.way, "", rowstamp);
    }
}

std::optional<std::int32_t> VEKASUIWorker::RowPeriod() {
    const VWorkerPeriod period = {profile_.periodTable, profile_.clearSql, profile_.periodFailure,
                                  profile_.periodFailure, profile_.notImported};
    return PeriodOf(period, periods_);
}

// The period's number goes into row_ and into the insert. An empty result has been reported by
// PeriodOf on the first row of that way, so the row is dropped here without a word.
bool VEKASUIWorker::ResolvePeriod(VIBStatement& insert) {
    const std::optional<std::int32_t> id = RowPeriod();
    if (!id) return false;
    row_.periodId = *id;
    insert.SetLong(RowPeriodColumn(), row_.periodId);
    return true;
}

// Finds the period for the row's direction and way, once for each key. Rows with keys A, A, B
// cause two look-ups; the second A is answered from the cache.
std::optional<std::int32_t> VEKASUIWorker::PeriodOf(const VWorkerPeriod& period,
                                                    std::map<std::wstring, std::int32_t>& cache) {
    auto cached = cache.find(row_.key);
    if (cached == cache.end()) {
        std::wstring idText;
        bool found = false;
        // A server error of the resolution is its failure.
        try {
            found = FindOrCreateWayPeriod(context_, idText, row_.direction, row_.way, period.table, transaction_);
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
        } catch (const std::exception& e) {
            VLogStream(1) << e.what();
        }
        const std::optional<std::int32_t> id = found ? ReadInteger<std::int32_t>(idText) : std::nullopt;
        if (!id) {
            const std::wstring place = row_.way + L" направления " + row_.direction;
            // Tells a period that was found with an unreadable number from one that was not found,
            // if the profile has separate texts. The report reads the same in both cases.
            if (found && period.wrongIdLogFailure)
                VLogStream(1) << period.wrongIdLogFailure << place << period.wrongIdNotImported;
            else
                VLogStream(1) << period.logFailure << place << period.notImported;
            const std::wstring text = period.reportFailure + place;
            if (profile_.bareRowReports)
                reporter_->Report('E', -6, text, L"", L"", "", L"");
            else
                reporter_->Report('E', -6, text, row_.direction, row_.way, "", L"");
            if (found && profile_.logWrongPeriodId) VLogStream(4) << L"WROND PERIOD ID: " << idText;
            // -1 marks a failed key. Later rows of the same way are then dropped without repeating
            // the look-up and the report, so a way with 500 rows gives one error, not 500.
            cache.emplace(row_.key, -1);
            return std::nullopt;
        }
        cached = cache.emplace(row_.key, *id).first;
        // A full load runs the clear statement when a key is first resolved, which is before its
        // first row is inserted. Run again for each row, it would act on rows this import has just
        // stored.
        if (!update_) ExecuteWithId(period.clearSql, *id);
    }
    if (cached->second == -1) return std::nullopt;
    return cached->second;
}

// Works like PeriodOf, with one look-up and one report for each key and -1 for a failure, but
// finds the way itself. The caller supplies the cache, so different look-ups can be kept apart.
std::optional<std::int32_t> VEKASUIWorker::WayOf(std::map<std::wstring, std::int32_t>& cache,
                                                 const std::wstring& failureLog, const wchar_t* wrongIdLog,
                                                 const std::wstring& clearSql) {
    auto cached = cache.find(row_.key);
    if (cached == cache.end()) {
        std::wstring idText;
        bool found = false;
        // A server error of the look-up is its failure.
        try {
            found = AdmWayProcessing(context_, idText, row_.direction, row_.way, transaction_);
        } catch (const VException& e) {
            GetLog().Write(VLogRecord(e.GetFullText(), 1));
        } catch (const std::exception& e) {
            VLogStream(1) << e.what();
        }
        const std::optional<std::int32_t> id = found ? ReadInteger<std::int32_t>(idText) : std::nullopt;
        if (!id) {
            VLogStream(1) << failureLog;
            reporter_->Report('E', -17, L"Не удалось определить ID пути " + row_.way + L" направления " + row_.direction,
                              row_.direction, row_.way, "", L"");
            if (found) VLogStream(4) << wrongIdLog << idText;
            cache.emplace(row_.key, -1);
            return std::nullopt;
        }
        cached = cache.emplace(row_.key, *id).first;
        // Unlike PeriodOf, this does not look at update_: a clear statement runs whenever one is
        // given, so the caller decides by passing an empty text.
        if (!clearSql.empty()) ExecuteWithId(clearSql, *id);
    }
    if (cached->second == -1) return std::nullopt;
    return cached->second;
}

void VEKASUIWorker::DeclareFields(VIBStatement& insert) { DeclareProfileFields(insert, profile_); }

// A free function, so that a worker and ProfileStatementTexts build the same insert from a
// profile. The trailing callback may be empty; the fields callback is called without a test and
// must be set.
void DeclareProfileInsert(VIBStatement& insert, const VEKASUIWorkerProfile& profile, const VDeclareColumns& fields,
                          const VDeclareColumns& trailing) {
    insert.AddLongParam(profile.periodColumn, VIBStatement::Input);
    fields(insert);
    if (profile.rowstamp) insert.AddInt64Param("rowstamp", VIBStatement::NullableInput);
    insert.AddLongParam("bpd_id", VIBStatement::Input);
    if (trailing) trailing(insert);
}

// Declares the columns that SetCoordinates and SetKindFields fill later. A new field type needs a
// branch both here and in SetKindFields.
void DeclareProfileFields(VIBStatement& insert, const VEKASUIWorkerProfile& profile) {
    DeclareProfileCoordinates(insert, profile);
    for (const VWorkerField& field : profile.fields) {
        // An optional field must be nullable, because SetKindFields sets it to null when it is
        // missing or cannot be converted.
        const std::int32_t kind = field.optional ? VIBStatement::NullableInput : VIBStatement::Input;
        switch (field.type) {
            case VFieldType::Text: insert.AddVarcharParam(field.column, kind, field.length); break;
            case VFieldType::Decimal: insert.AddDoubleParam(field.column, kind); break;
            case VFieldType::Integer:
            case VFieldType::Count:
            case VFieldType::Fixed: insert.AddLongParam(field.column, kind); break;
        }
    }
}

void VEKASUIWorker::DeclareCoordinates(VIBStatement& insert) { DeclareProfileCoordinates(insert, profile_); }

// Point keeps two decimals of the metre, which is why SetCoordinates tests it with FitsHundredths.
// The other layouts store whole numbers, and None adds no column.
void DeclareProfileCoordinates(VIBStatement& insert, const VEKASUIWorkerProfile& profile) {
    switch (profile.coordinates) {
        case VWorkerCoordinates::Point:
            insert.AddLongParam("km", VIBStatement::Input);
            insert.AddNumericParam("m", VIBStatement::Input, 2);
            break;
        case VWorkerCoordinates::WholePoint:
            insert.AddLongParam("km", VIBStatement::Input);
            insert.AddLongParam("m", VIBStatement::Input);
            break;
        case VWorkerCoordinates::Section:
            for (const SectionColumn& c : kSection) insert.AddLongParam(c.column, VIBStatement::Input);
            break;
        case VWorkerCoordinates::None: break;
    }
}

// The coordinates go first, and if they are refused the remaining fields are not read, so a row
// gets one refusal for its position and no further reports.
bool VEKASUIWorker::SetFields(VIBStatement& insert) { return SetCoordinates(insert) && SetKindFields(insert); }

// Reads the position in the layout the profile names, filling both the insert and row_, from which
// RowWhere later builds the place text. The first number that cannot be used refuses the row.
bool VEKASUIWorker::SetCoordinates(VIBStatement& insert) {
    if (profile_.coordinates == VWorkerCoordinates::Point ||
        profile_.coordinates == VWorkerCoordinates::WholePoint) {
        const std::optional<std::int32_t> km = ReadCount(Value(L"KM"));
        if (!km) {
            RefuseNumber(L"Ошибочный километр: " + Shown(L"KM"));
            return false;
        }
        row_.km = *km;
        insert.SetLong("km", *km);
        const std::wstring mText = Value(L"M");
        if (profile_.coordinates == VWorkerCoordinates::WholePoint) {
            const std::optional<std::int32_t> m = ReadBound(mText, false);
            if (!m) {
                RefuseNumber(L"Ошибочный метр: " + Shown(L"M"));
                return false;
            }
            row_.m = *m;
            insert.SetLong("m", *m);
            return true;
        }
        // The first comma is replaced before reading, so that a metre written as 12,5 can be read
        // as a decimal.
        const std::optional<double> m = ReadDecimal(ReplaceFirstComma(mText));
        if (!m || !FitsHundredths(*m)) {
            RefuseNumber(L"Ошибочный метр: " + Shown(L"M"));
            return false;
        }
        // Reports show a whole metre while the table gets the decimal: 12.5 is kept here as 13 and
        // stored as 12.5. FitsHundredths has already limited the value to about 21 million, so the
        // cast cannot overflow.
        row_.m = std::int32_t(std::lround(*m));
        insert.SetNumeric("m", *m);
    } else if (profile_.coordinates == VWorkerCoordinates::Section) {
        // The reference is essential: the comparisons below use the address of the table's entry,
        // and a copy would match none of them. The flag passed to ReadBound is true for the two
        // kilometres and false for the two metres.
        for (const SectionColumn& c : kSection) {
            const std::optional<std::int32_t> value = ReadBound(Value(c.attribute), &c == &kSection[0] || &c == &kSection[2]);
            if (!value) {
                RefuseNumber(c.failureText + Shown(c.attribute));
                return false;
            }
            if (&c == &kSection[0]) row_.km = *value;
            if (&c == &kSection[1]) row_.m = *value;
            if (&c == &kSection[2]) row_.endKm = *value;
            if (&c == &kSection[3]) row_.endM = *value;
            insert.SetLong(c.column, *value);
        }
    }
    return true;
}

// Walks the profile's fields and sets each column from its attribute, a fixed number or null.
// Returns false once a value refuses the row, and that refusal has then been reported.
bool VEKASUIWorker::SetKindFields(VIBStatement& insert) {
    for (const VWorkerField& field : profile_.fields) {
        if (field.type == VFieldType::Fixed) {
            insert.SetLong(field.column, field.fixed);
            continue;
        }
        const std::wstring text = Value(field.attribute);
        // An absent attribute reads as the word NULL, not as empty text, so emptyIsNull covers an
        // attribute that is present but empty and absentIsNull one that is missing. Without the
        // matching flag the text goes on to conversion.
        if (field.optional && ((field.emptyIsNull && text.empty()) || (field.absentIsNull && !Has(field.attribute)))) {
            insert.SetNull(field.column);
            continue;
        }
        bool converted = true;
        switch (field.type) {
            case VFieldType::Fixed: break;  // set above
            // Has no failed conversion to handle: a text that is too long throws, and ImportRow
            // catches that for the row.
            case VFieldType::Text: SetAttributeText(insert, field.column, field.attribute); break;
            case VFieldType::Decimal: {
                const std::optional<double> value = ReadDecimal(ReplaceFirstComma(text));
                converted = value.has_value();
                if (converted) insert.SetDouble(field.column, *value);
                break;
            }
            case VFieldType::Integer: {
                // A profile's own converter replaces the plain reading of a number; an empty
                // result counts as a failed conversion either way.
                const std::optional<std::int32_t> value =
                    field.convert ? field.convert(text) : ReadInteger<std::int32_t>(text);
                converted = value.has_value();
                if (converted) insert.SetLong(field.column, *value);
                break;
            }
            // Stricter than the other types: an unreadable count refuses the row even when the
            // field is optional, and it is counted as a bad number.
            case VFieldType::Count: {
                const std::optional<std::int32_t> value = ReadCount(text);
                if (!value) {
                    RefuseNumber(field.failureText + Shown(field.attribute));
                    return false;
                }
                insert.SetLong(field.column, *value);
                break;
            }
        }
        if (converted) continue;
        // A required value that failed refuses the row. An optional one costs a warning and
        // becomes null, and the row is still imported.
        if (!field.optional) {
            ReportValue('E', field.failureText + Shown(field.attribute));
            return false;
        }
        ReportValue('W', field.failureText + Shown(field.attribute));
        insert.SetNull(field.column);
    }
    return true;
}

void VEKASUIWorker::SetAttributeText(VIBStatement& insert, const char* column, const wchar_t* attribute) {
    // An absent attribute is the empty value, as a blank one.
    SetAttributeBytes(insert, column, attribute, WStringToDbText(Value(attribute, L"")));
}

// Differs from SetAttributeText in the conversion, which also gets the field's name within its
// file.
void VEKASUIWorker::SetAttributeKey(VIBStatement& insert, const char* column, const wchar_t* attribute) {
    SetAttributeBytes(insert, column, attribute, WStringToDbKey(Value(attribute, L""), KeyField(attribute)));
}

void VEKASUIWorker::SetAttributeBytes(VIBStatement& insert, const char* column, const wchar_t* attribute,
                                      const std::string& bytes) {
    try {
        insert.SetVarchar(column, bytes);
    } catch (const VTooLongValue& e) {
        // Named by the package's attribute, as the user knows the field.
        throw VSimpleException(e.GetMessage(),
                               e.Describe(FieldInFile(attribute, RowFile())));
    }
}

// A ROWSTAMP that is not a 64-bit number does not cost the row: the column becomes null and a
// warning is reported.
void VEKASUIWorker::SetRowstamp(VIBStatement& insert) {
    const std::wstring text = Value(L"ROWSTAMP");
    if (const std::optional<std::int64_t> stamp = ReadInt64(text)) {
        insert.SetInt64("rowstamp", *stamp);
        return;
    }
    insert.SetNull("rowstamp");
    // An absent ROWSTAMP and a blank one are the same empty value.
    const std::wstring report = IsBlankText(Value(L"ROWSTAMP", L""))
                                    ? std::wstring(profile_.stem) + L": ROWSTAMP не указан"
                                    : profile_.rowstampReport + text;
    // With a log text in the profile the problem is logged at level 1; without one, just the raw
    // value is logged, at level 4. The warning to the reporter follows in both cases.
    if (profile_.rowstampLog)
        VLogStream(1) << (IsBlankText(Value(L"ROWSTAMP", L"")) ? report : profile_.rowstampLog + text);
    else
        VLogStream(4) << L"RS: " << text;
    reporter_->Report('W', -7, report, row_.direction, row_.way, "", L"");
}

// A failed insert counts towards the commit interval but not towards the imported rows shown at
// the end.
void VEKASUIWorker::ExecInsert(VIBStatement& insert, const VStore& store) {
    if (TryInsert(insert, store)) ++imported_;
    CountInserts(1);
}

bool VEKASUIWorker::TryInsert(VIBStatement& insert, const VStore& store) {
    const std::optional<VInsertFailure> failure = ExecLogged(insert, store);
    if (failure) ReportInsertFailure(*failure);
    return !failure;
}

// An empty result means stored. A failure comes in two forms: the store returned another fate,
// which is handed on without logging, or it threw, which is logged with the statement's text and
// returned with a description.
std::optional<VEKASUIWorker::VInsertFailure> VEKASUIWorker::ExecLogged(VIBStatement& insert, const VStore& store) {
    std::wstring description;
    try {
        // The caller may supply its own way of storing; otherwise the row goes through fates_.
        const VRowFate fate = store ? store() : fates_->Store(insert);
        if (fate == VRowFate::Stored) return std::nullopt;
        return VInsertFailure{L"", insert.GetQueryText(), fate};
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
        description = e.GetDescription();
    } catch (const std::exception& e) {
        VLogStream(1) << e.what();
        description = StringToWString(e.what());
    }
    const std::string sql = insert.GetQueryText();
    VLogStream(4) << DbTextToWString(sql);
    return VInsertFailure{description, sql};
}

// A database refusal is reported as an error together with the statement's text. A row that met
// another fate goes to the tally and is worded by that fate.
void VEKASUIWorker::ReportInsertFailure(const VInsertFailure& failure) {
    if (failure.Refused())
        reporter_->Report('E', kDbError, failure.description, row_.direction, row_.way, failure.sql, L"");
    else
        TellRowFate(failure.fate);
}

void VEKASUIWorker::TellRowFate(VRowFate fate) {
    tally_.Add(fate);
    TellNotStored(fate);
}

// Tells the fate without adding it to the tally, for a caller that counts by itself. The leading
// :: is needed, as the bare name would find the member with one parameter.
void VEKASUIWorker::TellNotStored(VRowFate fate) {
    ::TellRowFate(fate, RowPlace(), [this](char type, const std::wstring& text) {
        reporter_->Report(type, kDbError, text, row_.direction, row_.way, "", L"");
    });
}

std::wstring VEKASUIWorker::RowPlace() const { return RowPlaceText(RowFile(), row_.direction, row_.way, RowWhere()); }

// rowFile_ takes precedence when set; otherwise the row is taken to come from the profile's own
// file.
std::wstring VEKASUIWorker::RowFile() const {
    return rowFile_.empty() ? std::wstring(profile_.stem) + L".xml" : rowFile_;
}

// Uses the values SetCoordinates left in row_, so it describes the current row once its
// coordinates have been read.
std::wstring VEKASUIWorker::RowWhere() const {
    switch (profile_.coordinates) {
        case VWorkerCoordinates::Point:
        case VWorkerCoordinates::WholePoint: return PointPlaceText(row_.km, row_.m);
        case VWorkerCoordinates::Section: return StretchPlaceText(row_.km, row_.m, row_.endKm, row_.endM);
        case VWorkerCoordinates::None: break;
    }
    return L"";
}

// With an interval of 100 and one insert a row, the counter stands at 101 before the 102nd row,
// 101 exceeds 100, and that row triggers the commit. The counter then starts again from 0.
void VEKASUIWorker::CountInserts(std::uint16_t inserts) {
    // The value before this row's last insert decides, so the first commit
    // follows row interval + 2.
    const bool due = commitCounter_ + inserts - 1 > context_.m_commitInterval;
    commitCounter_ = std::uint16_t(commitCounter_ + inserts);
    if (due) {
        // Rows stored up to here stay even if the import fails later. The same transaction_ goes
        // on being used, so the statements need not be made anew.
        context_.m_database->CommitRetaining(transaction_);
        commitCounter_ = 0;
        Retained();
    }
}

// Several kinds may need the same file, so one entry a file collects them without duplicates. The
// first reason given is kept, and later ones do not overwrite it.
void VEKASUIWorker::FileNotRead(const std::wstring& file, const std::wstring& reason) {
    std::lock_guard<std::mutex> lock(context_.m_summaryMutex);
    VEKASUIImportContext::VUnreadFile& unread = context_.m_unreadFiles[file];
    if (unread.reason.empty()) unread.reason = reason;
    const std::wstring& kind = context_.m_currentKind;
    if (!kind.empty() && std::find(unread.kinds.begin(), unread.kinds.end(), kind) == unread.kinds.end())
        unread.kinds.push_back(kind);
}

void VEKASUIWorker::FileWithoutRows(const std::wstring& file) {
    std::wstring text = L"Файл " + file + L" прочитан, строк в нём нет";
    const std::wstring& kind = context_.m_currentKind;
    {
        // One line a file: a later kind joins the kinds of the line told.
        std::lock_guard<std::mutex> lock(context_.m_summaryMutex);
        VEKASUIImportContext::VEmptyFile& empty = context_.m_emptyFiles[file];
        if (!kind.empty() && std::find(empty.kinds.begin(), empty.kinds.end(), kind) == empty.kinds.end())
            empty.kinds.push_back(kind);
        // Kinds A and B turn the ending into "; A, B", followed by the closing words. Without a
        // kind the sentence stops after the file.
        for (size_t i = 0; i < empty.kinds.size(); ++i) text += (i == 0 ? L"; " : L", ") + empty.kinds[i];
        if (!empty.kinds.empty()) text += L": загружать нечего";
        std::wstring& summary = context_.m_importSummary;
        const std::wstring line = L" • " + text + L"\n";
        // The line told earlier is searched for by its exact text and replaced where it stands. If
        // there is none, or it is no longer in the summary, the new line is added at the end.
        const size_t told = empty.line.empty() ? std::wstring::npos : summary.find(empty.line);
        if (told == std::wstring::npos)
            summary += line;
        else
            summary.replace(told, empty.line.size(), line);
        empty.line = line;
    }
    VLogStream(2) << text;
    reporter_->Report('W', -3, text, L"", L"", "", L"");
}

// Takes m_summaryMutex itself, so it must not be called by code that already holds it: a
// std::mutex cannot be locked twice by one thread.
void VEKASUIWorker::TellInResults(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(context_.m_summaryMutex);
    context_.m_importSummary += L" • " + text + L"\n";
}

// A failure is told in the results instead of thrown, because Finish calls this after the rows
// have been committed and the import itself has succeeded.
void VEKASUIWorker::StoreVersion(const std::wstring& entity, const std::wstring& version, const std::wstring& file) {
    try {
        StoreEKASUIVersion(context_, siteId_, entity, version);
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
        TellInResults(L"Версия файла " + file + L" не записана: " + e.GetDescription());
    }
}

// The total is copied out and the lock released before the call below, which locks the same mutex
// again.
void VEKASUIWorker::Finish(const std::wstring& version) {
    std::uint32_t total = 0;
    {
        std::lock_guard<std::mutex> lock(context_.m_counterMutex);
        total = context_.m_totalRows;
    }
    Finish(version, imported_, total + extraRows_);
}

void VEKASUIWorker::Finish(const std::wstring& version, std::int64_t imported, std::int64_t total) {
    std::wstring counts;
    {
        std::lock_guard<std::mutex> lock(context_.m_counterMutex);
        counts =
            WithRowTally(FormatText(profile_.summary, {std::to_wstring(imported), std::to_wstring(total)}), tally_);
    }
    const std::wstring text = L"Импортировано " + counts;
    // Reported before the commit, while the transaction that the reporter uses is still open.
    reporter_->ReportInfo(text);
    VLogStream(3) << text;
    {
        std::lock_guard<std::mutex> lock(context_.m_summaryMutex);
        context_.m_importSummary += L" • " + counts + L"\n";
    }
    // Ends the transaction, so EndTransaction in Run finds nothing left to commit unless a later
    // step has started it again.
    context_.m_database->Commit(transaction_);
    // Stored once the rows are: another import storing the same kind's
    // version at this moment is waited for.
    if (VersionHolds()) StoreVersion(StringToWString(profile_.entity), version, RowFile());
    Committed();
    delete_.reset();
}

// The full text goes to the log, the shorter description to the user. Run calls this from its
// catch handlers, so nothing may escape from here.
void VEKASUIWorker::Fail(const std::wstring& text, const std::wstring& description) {
    try {
        GetLog().Write(VLogRecord(text, 1));
        // The results box names what the run could not load.
        TellInResults(L"Файл " + RowFile() + L" загружен не до конца: " + description);
        // reporter_ is still null if Begin failed early, and after the commit in Finish there is
        // no active transaction to report in.
        if (reporter_ && transaction_.IsActive()) reporter_->Report('E', kDbError, description, L"", L"", "", L"");
    } catch (...) {
        // The report is written where it can be; the transaction still ends.
    }
}

// Commits even after a failure, so the rows stored before it are kept. If the commit fails the
// work is rolled back, and if that fails too the handle is replaced by an empty one, so that no
// exception reaches Run.
void VEKASUIWorker::EndTransaction() {
    if (!transaction_.IsActive()) return;
    VIBDatabase& database = *context_.m_database;
    try {
        database.Commit(transaction_);
        return;
    } catch (const std::exception& e) {
        VLogStream(1) << e.what();
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
    }
    try {
        database.Rollback(transaction_);
    } catch (...) {
        transaction_ = VIBTransaction();
    }
}

// An absent attribute comes back as the word NULL, which fails as a number and stays visible in
// logs. Code that tests for a blank must use the overload with an empty fallback.
std::wstring VEKASUIWorker::Value(const std::wstring& name) const { return reader_->GetValue(name, L"NULL"); }

std::wstring VEKASUIWorker::Value(const std::wstring& name, const std::wstring& fallback) const {
    return reader_->GetValue(name, fallback);
}

bool VEKASUIWorker::Has(const std::wstring& name) const {
    // Asks twice because one answer is ambiguous. A filled attribute passes the first test; a
    // present but empty one ignores the NULL fallback and passes the second; an absent one returns
    // both fallbacks and passes neither.
    return !reader_->GetValue(name, L"").empty() || reader_->GetValue(name, L"NULL").empty();
}

std::wstring VEKASUIWorker::Shown(const std::wstring& name) const {
    const std::wstring text = Value(name, L"");
    return IsBlankText(text) ? L"(не указано)" : text;
}

// Hands over addresses, not values: row_.km and row_.m are overwritten in place for each row, so
// row_ must stay where it is while the reporter exists.
void VEKASUIWorker::AttachCoordinate() { reporter_->SetCoordinate(&row_.km, &row_.m); }

std::optional<std::wstring> VEKASUIWorker::AlteredKey(const std::wstring& attribute, const std::wstring& value,
                                                      const std::wstring& file) const {
    return AlteredKeyText(KeyField(attribute, file), value);
}

std::wstring VEKASUIWorker::KeyField(const std::wstring& attribute, const std::wstring& file) const {
    return FieldInFile(attribute, file.empty() ? RowFile() : file);
}

// Returns the first reason to refuse the row's direction or way, or nothing if both can be used.
// Missing codes are looked for before altered ones, and direction before way.
std::optional<std::wstring> VEKASUIWorker::AlteredRowCodes(const std::wstring& rowstamp, const std::wstring& file) {
    // Codes the tables refuse empty or of blanks, told by the row's ROWSTAMP.
    struct RowCode {
        const char* table;
        const wchar_t* attribute;
        const std::wstring* value;
    };
    const RowCode codes[] = {{"ADM_DIRECTION", L"UP_NOM", &row_.direction},
                             {"ADM_WAY", profile_.wayAttribute, &row_.way}};
    for (const RowCode& code : codes)
        if (std::optional<std::wstring> refusal =
                RequiredRefusal(code.table, "CODE", code.attribute, *code.value, rowstamp, file))
            return refusal;
    std::optional<std::wstring> refusal = AlteredKey(L"UP_NOM", row_.direction, file);
    if (!refusal) return AlteredKey(profile_.wayAttribute, row_.way, file);
    // Reached when the direction itself is refused. ImportRow then stops before PassesWayFilter,
    // which makes this call for other rows; the result is not needed here.
    HeldDirection(context_, row_.direction);
    return refusal;
}

std::optional<std::wstring> VEKASUIWorker::RequiredRefusal(const char* table, const char* column,
                                                           const std::wstring& attribute, const std::wstring& value,
                                                           const std::wstring& rowstamp,
                                                           const std::wstring& file) const {
    std::optional<std::wstring> refusal = MissingValueRefusal(table, column, value, KeyField(attribute, file), 0);
    if (refusal) *refusal += L" ROWSTAMP = " + rowstamp + L".";
    return refusal;
}

// Reads ROWSTAMP from the reader's current row, so it has to be called before the reader moves on.
void VEKASUIWorker::ReportValue(char type, const std::wstring& text) {
    const std::wstring description = text + L" Направление-путь: " + row_.key;
    const std::wstring rowstamp = Value(L"ROWSTAMP");
    VLogStream(1) << description;
    VLogStream(4) << L"RS: " << rowstamp;
    reporter_->Report(type, -7, description, row_.direction, row_.way, "", rowstamp);
}

// For numbers that cost the whole row: the error is reported and also counted, and the caller then
// returns false.
void VEKASUIWorker::RefuseNumber(const std::wstring& text) {
    ReportValue('E', text);
    CountBadNumber();
}

void VEKASUIWorker::ExecuteImmediate(const std::wstring& sql) {
    context_.m_database->ExecuteImmediate(transaction_, sql);
}

void VEKASUIWorker::ExecuteWithId(const std::wstring& sql, std::int32_t id) {
    ExecuteBound(context_.m_database, transaction_, sql, id);
}

// Collects the SQL texts a profile leads to without a database: the insert is declared on a
// statement with null connection and transaction, and its text is taken without Init.
VSqlTexts ProfileStatementTexts(const VEKASUIWorkerProfile& profile, const VDeclareColumns& fields,
                                const VDeclareColumns& trailing) {
    VSqlTexts texts;
    const std::string name = std::string("ekasui ") + profile.name;
    // An empty text is left out of the list. The pointer itself is not tested, so a profile
    // without such a statement must give an empty string, not null.
    if (*profile.deleteSql) texts.push_back({name + " delete", StringToWString(profile.deleteSql)});
    if (*profile.clearSql) texts.push_back({name + " clear", profile.clearSql});
    if (fields) {
        VIBStatement insert(nullptr, nullptr, profile.table);
        DeclareProfileInsert(insert, profile, fields, trailing);
        texts.push_back({name + " insert", StringToWString(insert.InsertText())});
    }
    return texts;
}

// Runs the whole import before returning. The context must not be null, and failures of the import
// show up in the log, the reports and the summary, not as exceptions.
void RunEKASUIWorker(VEKASUIImportContext* context, const VEKASUIWorkerProfile& profile) {
    VEKASUIWorker(*context, profile).Run();
}
