/*
 * Keeps a section's kilometre grid, the ordered map from kilometre to length that turns a
 * coordinate and a distance into another coordinate. AddRange enters kilometres with the unknown
 * length -1, LoadNonStandardKmLengths and FillMissingKmLengths put real or default lengths in its
 * place, and ShiftCoord adds the lengths up, so they have to be known before it is called. The
 * length query runs on the section's own database and transaction, and a failure in it is logged,
 * not thrown. Describe and Matches use the identifying texts and leave the grid alone.
 */
#include "implib/passportcsv/passportcsvsection.h"

#include "baselib/log.h"
#include "dblib/dblib.h"
#include "implib/passportcsv/passportcsvperiods.h"
#include "implib/common/currentperiodondate.h"
#include "implib/common/dberrortext.h"

bool VPchSection::AddRange(const VKmRange& range) {
    if (std::int64_t(range.end.km) - range.start.km > kMaxGridKilometres) return false;
    // A range whose end lies before its start enters nothing and still gives true.
    for (std::int64_t km = range.start.km; km <= range.end.km; ++km) kmLengths.emplace(std::int32_t(km), -1);
    return true;
}

bool VPchSection::AllKmLengthsKnown() const {
    for (const auto& entry : kmLengths)
        if (entry.second < 0) return false;
    return true;
}

bool VPchSection::FillMissingKmLengths(bool force) {
    if (!force) {
        bool someKnown = false;
        for (const auto& entry : kmLengths) someKnown = someKnown || entry.second >= 0;
        // Example: {5: -1, 6: 980} becomes {5: 1000, 6: 980}, while {5: -1, 6: -1} gives false,
        // which lets the caller try the database first.
        if (!someKnown) return false;
    }
    for (auto& entry : kmLengths)
        if (entry.second < 0) entry.second = 1000;
    return true;
}

const char* const kPassportCsvKmLengthQuery = "select tpl_nst_km.len from tpl_nst_km inner join tpl_nst_km_period "
                                              "on tpl_nst_km.tpl_nst_km_period_id = tpl_nst_km_period.id "
                                              "where tpl_nst_km_period.adm_way_id = ? and tpl_nst_km.km = ? and "
                                              "tpl_nst_km_period.start_date <= ? and tpl_nst_km_period.end_date >= ?;";

bool VPchSection::LoadNonStandardKmLengths(const std::string& date) {
    if (!database || !transaction) return false;
    bool found = false;
    std::unique_ptr<VIBSqlStatement> query;
    for (auto& [km, length] : kmLengths) {
        try {
            // Prepared on the first kilometre and reused for the others; if preparing throws, the
            // pointer stays null and the next kilometre tries again.
            if (!query) query = PassportCsvStatement(database, *transaction, kPassportCsvKmLengthQuery);
            // The date goes as the text the server reads as a date.
            query->SetAll(wayId, km, date, date);
            query->Execute();
            if (!query->Fetch() || query->IsNull(0)) continue;
            length = query->GetInt32(0);
            found = true;
        } catch (...) {
            VLogStream(1) << L"Ошибка БД: " << DbTextToWString(kPassportCsvKmLengthQuery) << L"\n\n"
                          << CurrentDatabaseErrorText(kPassportCsvKmLengthQuery);
        }
    }
    return found;
}

std::optional<VWayCoord> VPchSection::ShiftCoord(const VWayCoord& coord, double distance) const {
    if (kmLengths.count(coord.km) == 0) return std::nullopt;
    // Positions are metres from the start of the grid's first kilometre. With lengths 5: 1000, 6:
    // 900, 7: 1000, moving 850 m on from 6 km 100 m gives base 1100 and target 1950, which is 7 km
    // 50 m.
    double base = coord.m;
    for (const auto& [km, length] : kmLengths) {
        if (km >= coord.km) break;
        base += length;
    }
    const double target = base + distance;
    double sum = 0;
    for (const auto& [km, length] : kmLengths) {
        // The upper bound is excluded, so a target on a boundary becomes metre 0 of the next
        // kilometre.
        if (sum <= target && target < sum + length) return VWayCoord(km, float(target - sum));
        sum += length;
    }
    return std::nullopt;
}

std::wstring VPchSection::Describe() const {
    std::wstring text = directionCode + L"-" + wayNumber + L" ПЧ-" + pchNumber + L" (";
    for (size_t i = 0; i < ranges.size(); ++i) {
        if (i > 0) text += L";";
        text += ranges[i].Format();
    }
    return text + L")";
}

bool VPchSectionKey::Matches(const VPchSection& section) const {
    return directionCode == section.directionCode && wayNumber == section.wayNumber && pchNumber == section.pchNumber;
}
