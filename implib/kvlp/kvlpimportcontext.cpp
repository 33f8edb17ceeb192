/*
 * Works out which directions and ways a KVL-P package holds. The constructor collects the
 * direction-way pairs of the WAY table at once, while the direction codes depend on the kinds
 * chosen in m_dataKinds, so ReadDirectionCodes has to run after the choice and again if it
 * changes. Both walk the rows of a table and gather into sets, which drop duplicates and give the
 * resulting vectors their order. A table whose first part is absent or that doesn't load adds
 * nothing.
 */
#include "implib/kvlp/kvlpimportcontext.h"

#include <chrono>
#include <set>
#include <stdexcept>
#include <utility>

#include "implib/common/importvalues.h"
#include "implib/common/knownways.h"
#include "implib/kvlp/kvlppackagereader.h"
#include "implib/common/packagefile.h"

// The position is the kind's number: kKindTables, m_dataKinds and the table of KVLPKinds use the
// same index, so a kind added or moved here has to be added or moved there too.
const wchar_t* const kKVLPDataKinds[kKVLPDataKindCount] = {
    L"Направления",
    L"Пути",
    L"Нестандартные километры",
    L"Административная структура",
    L"Искусственные сооружения",
    L"Станции",
    L"Стрелки",
    L"Скорости",
    L"Тип шпал",
    L"Участки с левой рихтовочной нитью",
    L"Категория пути",
    L"Тип скреплений",
    L"Диаметр отверстий в рельсах",
    L"Бесстыковой путь",
    L"Тип рельсов",
    L"Ремонты",
    L"Точки излома кривых",
};

namespace {

// The tables of a package, by the names of their parts (UP.00.xml, …).
const wchar_t* const kPackageTables[] = {L"UP",     L"WAY", L"KM",  L"PODR", L"PODRGR", L"ISSOEXT",
                                         L"STANKM", L"STR", L"VUS", L"GB",   L"LRR",    L"CAT",
                                         L"SCR",    L"NAKL", L"RLT", L"REM",  L"PLAN"};

// For example, "UP" gives "UP.00.xml"; finding this part counts as finding the table.
std::wstring FirstPart(const wchar_t* table) { return std::wstring(table) + L".00.xml"; }

// The tables each kind reads (one or two), by the kinds' positions.
const wchar_t* const kKindTables[kKVLPDataKindCount][2] = {{L"UP"},      {L"WAY"},
                                                           {L"KM"},      {L"PODR", L"PODRGR"},
                                                           {L"ISSOEXT"}, {L"STANKM", L"STR"},
                                                           {L"STR"},     {L"VUS"},
                                                           {L"GB"},      {L"LRR"},
                                                           {L"CAT"},     {L"SCR"},
                                                           {L"NAKL"},    {L"NAKL"},
                                                           {L"RLT"},     {L"REM"},
                                                           {L"PLAN"}};

// The WAY table's pairs, every part; rows without both codes are left out.
std::vector<std::pair<std::wstring, std::wstring>> ReadPackageWays(const std::wstring& folder) {
    // VWayPairLess decides the order and also which pairs count as equal, so of equal pairs just
    // the first one read stays.
    std::set<std::pair<std::wstring, std::wstring>, VWayPairLess> pairs;
    if (PackageFileExists(folder, FirstPart(L"WAY"))) {
        VKVLPPackageReader reader(folder, L"way");
        if (reader.IsLoaded()) {
            // A loaded reader already stands on its first row, so the fields are taken before Next
            // moves on.
            do {
                std::wstring direction = reader.GetField(L"up_nom"), way = reader.GetField(L"nom");
                if (!direction.empty() && !way.empty()) pairs.emplace(std::move(direction), std::move(way));
            } while (reader.Next());
        }
    }
    return {pairs.begin(), pairs.end()};
}

}  // namespace

VKVLPImportContext::VKVLPImportContext(std::shared_ptr<VIBDatabase> database,
                                       std::shared_ptr<VIBTransaction> uiTransaction,
                                       const std::wstring& packageFolder, const ErrorSink& onError)
    : VImportContext(std::move(database), std::move(uiTransaction), packageFolder, kKVLPDataKindCount,
                     std::chrono::milliseconds(100), onError) {
    m_wayChoices = ReadPackageWays(m_packageFolder);
}

void VKVLPImportContext::ReadDirectionCodes() {
    // A set, because kinds share tables: stations (5) and switches (6) both name STR, so choosing
    // both gives STANKM and STR, and STR is read once.
    std::set<std::wstring> tables;
    // Kinds beyond the end of m_dataKinds count as not chosen. A kind with one table has a null
    // second entry, which the inner check skips.
    for (size_t kind = 0; kind < kKVLPDataKindCount && kind < m_dataKinds.size(); ++kind)
        for (const wchar_t* table : kKindTables[kind])
            if (table && m_dataKinds[kind]) tables.insert(table);
    std::set<std::wstring> directions;
    for (const std::wstring& table : tables) {
        if (!PackageFileExists(m_packageFolder, table + L".00.xml")) continue;
        VKVLPPackageReader reader(m_packageFolder, Lower(table), "up_nom");
        if (!reader.IsLoaded()) continue;
        do {
            if (std::wstring direction = reader.GetField(L"up_nom"); !direction.empty())
                directions.insert(std::move(direction));
        } while (reader.Next());
    }
    // Replaces the codes of an earlier call; with no kind chosen the list ends up empty.
    m_directionCodes.assign(directions.begin(), directions.end());
}

// One table is enough, so a package with just some of the tables is accepted too.
bool IsKVLPPackageFolder(const std::wstring& folder) {
    for (const wchar_t* table : kPackageTables)
        if (PackageFileExists(folder, FirstPart(table))) return true;
    return false;
}
