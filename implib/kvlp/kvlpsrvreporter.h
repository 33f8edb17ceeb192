#pragma once
// The KVL-P package import's form of the import report writer. It writes
// the rows of VSrvReporter; only the kilometre and metre differ: a bound
// kilometre and metre go into the rows of database errors (code -32766)
// alone, and ReportForWay gives its own to its one row. Every other row
// carries none.
#include <cstdint>
#include <memory>
#include <string>

#include "implib/common/srvreporter.h"

class VKVLPSrvReporter {
public:
    // Prepares the INSERT in the transaction (see VSrvReporter); never in
    // update mode.
    VKVLPSrvReporter(std::int32_t importNumber, const std::string& entity, std::shared_ptr<VIBDatabase> database,
                     VIBTransaction* transaction, VDirectionWayList* wayMap);

    void SetVersionBD(const std::wstring& version) { reporter_.SetVersionBD(version); }
    // One row (see VSrvReporter::Report); false when it was not written.
    bool Report(char type, std::int16_t code, const std::wstring& description, const std::wstring& directionCode,
                const std::wstring& wayCode, const std::string& sql, const std::wstring& rowstamp);
    bool ReportInfo(const std::wstring& description);
    // The caller's kilometre and metre variables, read at each database-error
    // row; null pointers bind nothing.
    void SetCoordinate(const std::int32_t* km, const std::int32_t* m);
    // One row with this kilometre and metre; the binding stays as it was.
    bool ReportForWay(char type, std::int16_t code, std::int32_t km, std::int32_t m,
                      const std::wstring& description, const std::wstring& directionCode,
                      const std::wstring& wayCode, const std::string& sql, const std::wstring& rowstamp);
    // ReportForWay with the code -32766.
    bool ReportDbErrorForWay(char type, std::int32_t km, std::int32_t m, const std::wstring& description,
                             const std::wstring& directionCode, const std::wstring& wayCode, const std::string& sql,
                             const std::wstring& rowstamp);

    // The row writer itself, with no kilometre and metre bound, for the
    // helpers shared with the EKASUI import.
    VSrvReporter& Rows() {
        reporter_.SetCoordinate(nullptr, nullptr);
        return reporter_;
    }

private:
    VSrvReporter reporter_;
    const std::int32_t* km_ = nullptr;
    const std::int32_t* m_ = nullptr;
    // The coordinate of the next row only.
    bool oneReport_ = false;
    std::int32_t oneKm_ = 0;
    std::int32_t oneM_ = 0;
};
