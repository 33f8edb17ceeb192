/*
 * Forwards reports to an inner reporter and decides which coordinate goes with each. A one-time
 * coordinate from ReportForWay wins; otherwise a database error takes the standing one from
 * SetCoordinate, and other reports go out without any.
 */
#include "implib/kvlp/kvlpsrvreporter.h"

VKVLPSrvReporter::VKVLPSrvReporter(std::int32_t importNumber, const std::string& entity,
                                   std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction,
                                   VDirectionWayList* wayMap)
    : reporter_(false, importNumber, entity, std::move(database), transaction, wayMap) {}

bool VKVLPSrvReporter::Report(char type, std::int16_t code, const std::wstring& description,
                              const std::wstring& directionCode, const std::wstring& wayCode, const std::string& sql,
                              const std::wstring& rowstamp) {
    if (oneReport_)
        reporter_.SetCoordinate(&oneKm_, &oneM_);
    else if (code == kDbError && km_ && m_)
        reporter_.SetCoordinate(km_, m_);
    else
        reporter_.SetCoordinate(nullptr, nullptr);
    // Dropped after a single use, so the next plain report does not inherit this place.
    oneReport_ = false;
    return reporter_.Report(type, code, description, directionCode, wayCode, sql, rowstamp);
}

bool VKVLPSrvReporter::ReportInfo(const std::wstring& description) {
    return Report('I', -1, description, L"", L"", "", L"");
}

// Keeps the pointers and not the values: Report sees what the variables hold at that moment, so
// they must outlive their use here. A null in either one switches the standing coordinate off.
void VKVLPSrvReporter::SetCoordinate(const std::int32_t* km, const std::int32_t* m) {
    km_ = km;
    m_ = m;
}

bool VKVLPSrvReporter::ReportForWay(char type, std::int16_t code, std::int32_t km, std::int32_t m,
                                    const std::wstring& description, const std::wstring& directionCode,
                                    const std::wstring& wayCode, const std::string& sql,
                                    const std::wstring& rowstamp) {
    // Must be set before the call to Report, which reads and clears it.
    oneReport_ = true;
    oneKm_ = km;
    oneM_ = m;
    return Report(type, code, description, directionCode, wayCode, sql, rowstamp);
}

bool VKVLPSrvReporter::ReportDbErrorForWay(char type, std::int32_t km, std::int32_t m,
                                           const std::wstring& description, const std::wstring& directionCode,
                                           const std::wstring& wayCode, const std::string& sql,
                                           const std::wstring& rowstamp) {
    return ReportForWay(type, kDbError, km, m, description, directionCode, wayCode, sql, rowstamp);
}
