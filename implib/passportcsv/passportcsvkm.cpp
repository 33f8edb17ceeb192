// Kinds 1 and 2: kilometres of another length than 1000 m and kilometres
// that do not exist. Both write tpl_nst_km and enter their lengths into the
// section's kilometre grid, which the structures of kind 3 are placed on.
#include "baselib/log.h"
#include "implib/passportcsv/passportcsvcells.h"
#include "implib/passportcsv/passportcsvkinds.h"

void CSV_ImportKm(VPassportCsvImport& run, const VCsvTable& table, const VCsvRow& cells) {
    // The kind decides the line's shape, the length entered, the deletion's condition and the
    // row's metres.
    const bool missing = table.kind == 2;
    if (!run.HasPch()) return;
    // The size comes first in both branches, so that no cell past the end of the line is read.
    const bool shape = missing ? cells.size() == 4 && IsDigitsOnly(cells[2])
                               : cells.size() == 5 && IsDigitsOnly(cells[2]) && IsDigitsOnly(cells[3]);
    if (!shape) {
        run.ReportBadFormat(missing ? L": Неизвестный формат таблицы CSV с несуществующими километрами. Просьба "
                                      L"предоставить файл разработчику: "
                                    : L": Неизвестный формат таблицы CSV с нестандартными километрами. Просьба "
                                      L"предоставить файл разработчику: ");
        return;
    }
    // Unlike the joints and repairs, this takes cell 1 whatever cell 0 holds.
    if (!cells[1].empty()) run.m_wayNumber = cells[1];
    VPchSection* section = run.FindSection();
    if (!section) return;

    // Only a kilometre already in the grid changes its length, to 0 when it does not exist. One
    // the grid lacks is not added, yet its row is still written below.
    const auto km = section->kmLengths.find(CellToInt(cells[2]));
    if (km != section->kmLengths.end()) km->second = missing ? 0 : CellToInt(cells[3]);

    const VBoundSql reference = run.PeriodReference(*section, "tpl_nst_km_period");
    // Both kinds write the same table, so each has its own tag and its own deletion. For missing
    // kilometres the fixed text "2" stands where other handlers name a metre column.
    if (run.IsNewDeletion(*section, missing ? "km2" : "km1"))
        run.AddDeletion("tpl_nst_km", "tpl_nst_km_period_id", reference,
                        missing ? run.RangesCondition(*section, "km", "2") : run.KmRangesCondition(*section, "km"));
    run.RegisterPeriod("tpl_nst_km_period", *section);

    VInsertRow row = VPassportCsvImport::StartRow("tpl_nst_km", "tpl_nst_km_period_id", reference);
    row.SetWString("km", cells[2]);
    if (missing) {
        row.SetInt64("len", 0);
        row.SetInt64("start_m", 0);
        row.SetInt64("end_m", 0);
        run.AddInsert(std::move(row), run.Describe(*section) + L" несущ.км " + cells[2]);
    } else {
        row.SetWString("len", cells[3]);
        row.SetString("start_m", "1");
        // The end is one past the length, as metres start at 1: a length of 1050 gives 1 to 1051.
        // Widening before the addition keeps 2147483647 from overflowing.
        row.SetWString("end_m", std::to_wstring(std::int64_t(CellToInt(cells[3])) + 1));
        run.AddInsert(std::move(row), run.Describe(*section) + L" нст.км " + cells[2] + L"=" + cells[3] + L"м");
    }
}
