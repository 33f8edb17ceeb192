/*
 * Builds the shared state of one package import. The constructor tries to replace the built-in
 * kilometre length with the database's, then collects the package's distinct direction-way pairs.
 * SelectWayItem indexes that sorted list, so an item number has a meaning only for the context it
 * was taken from. A VException while the length is read ends in the error sink and leaves the
 * default in place; the package is read after that, outside the try block.
 */
#include "implib/kvlpimportcontext.h"

#include <locale>
#include <set>
#include <stdexcept>

#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/datahandler.h"
#include "dblib/owntransaction.h"
#include "implib/importvalues.h"
#include "implib/kvlppackagereader.h"
#include "implib/packagefile.h"

// The array bound is fixed, so a text left out here still compiles and leaves a null pointer at
// the end.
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

// Compares UTF-16 code units, so the order is the same whether wchar_t has 16 or 32 bits: U+10000
// becomes D800 DC00 and sorts before U+E000. This order decides which item number a pair gets in
// SelectWayItem.
struct Utf16PairLess {
    bool operator()(const std::pair<std::wstring, std::wstring>& a,
                    const std::pair<std::wstring, std::wstring>& b) const {
        const std::u16string a1 = WStringToUTF16(a.first), b1 = WStringToUTF16(b.first);
        if (a1 != b1) return a1 < b1;
        return WStringToUTF16(a.second) < WStringToUTF16(b.second);
    }
};

// The WAY table's pairs, every part; rows without both codes are left out.
std::vector<std::pair<std::wstring, std::wstring>> ReadPackageWays(const std::wstring& folder) {
    std::set<std::pair<std::wstring, std::wstring>, Utf16PairLess> pairs;
    if (PackageFileExists(folder, L"Way.00.xml")) {
        VKVLPPackageReader reader(folder, L"way");
        if (reader.IsLoaded()) {
            // A loaded reader already stands on its first row, so the body runs before Next;
            // calling Next first would lose that row.
            do {
                try {
                    pairs.emplace(reader.GetValue(L"up_nom", L"NULL", true), reader.GetValue(L"nom", L"NULL", true));
                } catch (const std::out_of_range&) {
                }
            } while (reader.Next());
        }
    }
    return {pairs.begin(), pairs.end()};
}

}  // namespace

void VKVLPImportContext::LogError(const VException& error) { GetLog().Write(VLogRecord(error.GetFullText(), 1)); }

VKVLPImportContext::VKVLPImportContext(std::shared_ptr<VIBDatabase> database,
                                       std::shared_ptr<VIBTransaction> uiTransaction,
                                       const std::wstring& packageFolder, const ErrorSink& onError)
    : m_packageFolder(packageFolder),
      m_defaultKmLength(kDefaultKmLength),
      m_database(std::move(database)),
      m_uiTransaction(std::move(uiTransaction)) {
    m_dataKinds.fill(true);
    try {
        // The database parameter has been moved from by now, so the body must use the member.
        RunInOwnTransaction(*m_database, [this](VIBTransaction& transaction) {
            VIBDataHandlerParameter rows;
            m_database->Query(transaction, "select default_km_length from srv_options", rows);
            if (rows.GetRowCount() > 0) {
                m_defaultKmLength = rows.GetValue(0, 0).AsString(std::locale::classic());
                return;
            }
            GetLog().Write(VLogRecord(std::wstring(L"В настройках БД отсутствует длина километра по-умолчанию. "
                                                   L"Установлено значение ") +
                                          kDefaultKmLength + L" м.",
                                      1));
        });
    } catch (const VException& e) {
        // The callback may have stored a length before the failure came, so the default is put
        // back.
        m_defaultKmLength = kDefaultKmLength;
        onError(e);
    }
    m_packageWays = ReadPackageWays(m_packageFolder);
}

bool VKVLPImportContext::SelectWayItem(int item) {
    if (item < 0) return false;
    if (item < KVLP_ONE_WAY) {
        m_importMode = item;
        m_chosenDirection.clear();
        m_chosenWay.clear();
        return true;
    }
    // Item 3 is pair 0 and item 5 is pair 2. The range check stands before the writes so that a
    // refused item keeps the earlier choice whole.
    const size_t pair = size_t(item - KVLP_ONE_WAY);
    if (pair >= m_packageWays.size()) return false;
    m_importMode = KVLP_ONE_WAY;
    m_chosenDirection = m_packageWays[pair].first;
    m_chosenWay = m_packageWays[pair].second;
    return true;
}

bool VKVLPImportContext::HasChosenDataKind() const {
    for (bool chosen : m_dataKinds)
        if (chosen) return true;
    return false;
}
