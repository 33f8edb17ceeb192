#include "implib/kvlp/kvlpimportcontext.h"

#include <chrono>
#include <set>
#include <stdexcept>
#include <utility>

#include "implib/common/importvalues.h"
#include "implib/common/knownways.h"
#include "implib/kvlp/kvlppackagereader.h"
#include "implib/common/packagefile.h"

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

std::wstring FirstPart(const wchar_t* table) { return std::wstring(table) + L".00.xml"; }

// What the context reads of the package before the import: the WAY table's
// pairs (rows without both codes left out) and the direction codes the rows
// of every table name, every part.
struct VPackageWays {
    std::set<std::pair<std::wstring, std::wstring>, VWayPairLess> pairs;
    std::set<std::wstring> directions;
};

VPackageWays ReadPackageWays(const std::wstring& folder) {
    VPackageWays read;
    for (const wchar_t* table : kPackageTables) {
        if (!PackageFileExists(folder, FirstPart(table))) continue;
        VKVLPPackageReader reader(folder, table);
        if (!reader.IsLoaded()) continue;
        const bool ways = std::wstring(table) == L"WAY";
        do {
            std::wstring direction = reader.GetField(L"up_nom");
            if (direction.empty()) continue;
            if (ways)
                if (std::wstring way = reader.GetField(L"nom"); !way.empty())
                    read.pairs.emplace(direction, std::move(way));
            read.directions.insert(std::move(direction));
        } while (reader.Next());
    }
    return read;
}

}  // namespace

VKVLPImportContext::VKVLPImportContext(std::shared_ptr<VIBDatabase> database,
                                       std::shared_ptr<VIBTransaction> uiTransaction,
                                       const std::wstring& packageFolder, const ErrorSink& onError)
    : VImportContext(std::move(database), std::move(uiTransaction), packageFolder, kKVLPDataKindCount,
                     std::chrono::milliseconds(100), onError) {
    VPackageWays read = ReadPackageWays(m_packageFolder);
    m_wayChoices.assign(read.pairs.begin(), read.pairs.end());
    m_directionCodes.assign(read.directions.begin(), read.directions.end());
}

bool IsKVLPPackageFolder(const std::wstring& folder) {
    for (const wchar_t* table : kPackageTables)
        if (PackageFileExists(folder, FirstPart(table))) return true;
    return false;
}
