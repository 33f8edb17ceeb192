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

// The WAY table's pairs, every part; rows without both codes are left out.
std::vector<std::pair<std::wstring, std::wstring>> ReadPackageWays(const std::wstring& folder) {
    std::set<std::pair<std::wstring, std::wstring>, VWayPairLess> pairs;
    if (PackageFileExists(folder, L"Way.00.xml")) {
        VKVLPPackageReader reader(folder, L"way");
        if (reader.IsLoaded()) {
            do {
                std::wstring direction = reader.GetField(L"up_nom"), way = reader.GetField(L"nom");
                if (!direction.empty() && !way.empty()) pairs.emplace(std::move(direction), std::move(way));
            } while (reader.Next());
        }
    }
    return {pairs.begin(), pairs.end()};
}

// The direction codes of the UP table, every part, each once.
std::set<std::wstring> ReadPackageDirections(const std::wstring& folder) {
    std::set<std::wstring> directions;
    if (PackageFileExists(folder, FirstPart(L"UP"))) {
        VKVLPPackageReader reader(folder, L"up");
        if (reader.IsLoaded()) {
            do {
                std::wstring direction = reader.GetField(L"up_nom");
                if (!direction.empty()) directions.insert(std::move(direction));
            } while (reader.Next());
        }
    }
    return directions;
}

}  // namespace

VKVLPImportContext::VKVLPImportContext(std::shared_ptr<VIBDatabase> database,
                                       std::shared_ptr<VIBTransaction> uiTransaction,
                                       const std::wstring& packageFolder, const ErrorSink& onError)
    : VImportContext(std::move(database), std::move(uiTransaction), packageFolder, kKVLPDataKindCount,
                     std::chrono::milliseconds(100), onError) {
    m_wayChoices = ReadPackageWays(m_packageFolder);
    std::set<std::wstring> directions = ReadPackageDirections(m_packageFolder);
    for (const auto& [direction, way] : m_wayChoices) directions.insert(direction);
    m_directionCodes.assign(directions.begin(), directions.end());
}

bool IsKVLPPackageFolder(const std::wstring& folder) {
    for (const wchar_t* table : kPackageTables)
        if (PackageFileExists(folder, FirstPart(table))) return true;
    return false;
}
