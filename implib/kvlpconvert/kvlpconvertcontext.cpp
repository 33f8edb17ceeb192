/*
 * Holds the fixed tables of a conversion and fills a context from the folder's way file. A new
 * context starts with the all-ways choice and no ways, so ReadMainWays has to run before a way can
 * be resolved to its PUTGL_ID. The way texts it stores are the keys the driver looks up later.
 */
#include "implib/kvlpconvert/kvlpconvertcontext.h"

#include "baselib/log.h"
#include "baselib/text.h"
#include "implib/common/packagefile.h"
#include "implib/common/rowsetxmlreader.h"
#include "implib/kvlpconvert/kvlpconvertway.h"

// The position identifies a kind: m_kinds and the driver's loader table use the same index, so an
// entry moved here has to move there too.
const VKVLPConvertKind kKVLPConvertKinds[kKVLPConvertKindCount] = {
    {L"Нестандартные километры", L"Checked_KM", L"Километры"},
    {L"Стрелки", L"Checked_Switches", L"Стрелки"},
    {L"Кривые", L"Checked_Curves", L"Кривые"},
    {L"Скорости", L"Check_Speeds", L"Скорости"},
    {L"Тип шпал", L"Check_Crosstie", L"Тип шпал"},
    {L"Контрольные участки", L"Check_CheckSections", L"Контрольные участки"},
    {L"Уравнительные приборы", L"Check_ChamJoints", L"Уравнительные приборы"},
    {L"Границы станций", L"Check_Stations", L"Границы станций"},
    {L"Участки обкатки", L"Check_TestRuns", L"Участки обкатки"},
    {L"Мосты, туннели, переезды", L"Check_ISSO", L"Мосты и туннели"},
    {L"Нормы ШК", L"Check_NormaWidth", L"Нормы ШК"},
    {L"Нормы возвышения", L"Check_NormaLevel", L"Нормы возвышения"},
    {L"Участки с левой рихтовочной нитью", L"Check_LSide", L"Левая рихтовочная нить"},
};

const wchar_t* const kKVLPAllWays = L"Все направления";

namespace {
const wchar_t* const kWayFile = L"kv_putgl.xml";
const wchar_t* const kMainWayType = L"Главный";
}  // namespace

VKVLPConvertContext::VKVLPConvertContext(std::shared_ptr<VIBDatabase> database,
                                         std::shared_ptr<VIBTransaction> uiTransaction, const std::wstring& folder)
    : m_folder(folder),
      m_database(std::move(database)),
      m_uiTransaction(std::move(uiTransaction)),
      m_chosenWay(kKVLPAllWays) {
    m_kinds.fill(true);
}

bool VKVLPConvertContext::ReadMainWays() {
    // Cleared before the file is looked for, so a failed read leaves no ways of an earlier one.
    m_wayChoices.clear();
    m_putglIds.clear();
    m_wayNames.clear();
    const std::wstring path = FindPackageFile(m_folder, kWayFile);
    if (path.empty()) {
        VLogStream(1) << L"Не найден файл " << JoinPackagePath(m_folder, kWayFile);
        return false;
    }
    VRowsetXmlReader reader(path, L"");
    // A file without rows is still a success, with the choices and both maps empty.
    if (!reader.HasRow()) return true;
    do {
        if (reader.GetValue(L"H_PUT_TYPE") != kMainWayType) continue;
        const std::optional<std::wstring> main = KVLP_MainWayText(reader);
        if (!main) continue;
        const std::wstring& way = *main;
        // emplace keeps the first entry: two rows of one way with PUTGL_ID 10 and 11 leave 10 in
        // the map, while m_wayChoices gets the text twice.
        m_putglIds.emplace(way, reader.GetValue(L"PUTGL_ID"));
        m_wayNames.emplace(way, reader.GetValue(L"NAME"));
        m_wayChoices.push_back(way);
    } while (reader.Next());
    return true;
}
