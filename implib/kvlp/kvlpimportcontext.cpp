#include "implib/kvlp/kvlpimportcontext.h"

#include <chrono>
#include <optional>
#include <string_view>
#include <set>
#include <stdexcept>
#include <utility>

#include "implib/common/importvalues.h"
#include "implib/common/knownways.h"
#include "implib/common/xmlrowtable.h"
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

// The header "dor" of every table's first part, as the table's reader
// reads it; a part without one names no road.
std::vector<std::wstring> ReadPackageRoads(const std::wstring& folder) {
    std::set<std::wstring> roads;
    for (const wchar_t* table : kPackageTables) {
        const std::wstring part = FindPackageFile(folder, FirstPart(table));
        VXmlRowTable root;
        if (part.empty() || !root.Load(part, VXmlRootChildren::None)) continue;
        if (const std::optional<std::string_view> road = root.Attribute(0, "dor"))
            if (!road->empty()) roads.insert(PackageText(*road));
    }
    return {roads.begin(), roads.end()};
}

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

}  // namespace

VKVLPImportContext::VKVLPImportContext(std::shared_ptr<VIBDatabase> database,
                                       std::shared_ptr<VIBTransaction> uiTransaction,
                                       const std::wstring& packageFolder, const ErrorSink& onError)
    : VImportContext(std::move(database), std::move(uiTransaction), packageFolder, kKVLPDataKindCount,
                     std::chrono::milliseconds(100), onError) {
    m_wayChoices = ReadPackageWays(m_packageFolder);
    m_roadCodes = ReadPackageRoads(m_packageFolder);
}

bool IsKVLPPackageFolder(const std::wstring& folder) {
    for (const wchar_t* table : kPackageTables)
        if (PackageFileExists(folder, FirstPart(table))) return true;
    return false;
}
