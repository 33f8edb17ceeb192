#pragma once
// The context of a KVL-P table conversion: the folder of rowset files
// ("kv_*.xml"), the main ways that its "kv_putgl.xml" lists, the way and the
// data kinds chosen, and the connection with the user-interface transaction
// that every statement of the conversion runs in. The conversion dialog
// fills the choices; the driver and the loaders run on it without a display.
#include <array>
#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/directionlock.h"

// The data kinds of a conversion, in the order the driver runs them.
struct VKVLPConvertKind {
    const wchar_t* caption;       // item of the dialog's kind list
    const wchar_t* settingKey;    // key of its check mark in ".kvlp_xml"
    const wchar_t* progressText;  // message of the progress window's line 1
};
constexpr size_t kKVLPConvertKindCount = 13;
extern const VKVLPConvertKind kKVLPConvertKinds[kKVLPConvertKindCount];

// The way choice's first item: every main way of the folder.
extern const wchar_t* const kKVLPAllWays;

class VKVLPConvertContext {
public:
    VKVLPConvertContext(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> uiTransaction,
                        const std::wstring& folder);
    VKVLPConvertContext(const VKVLPConvertContext&) = delete;
    VKVLPConvertContext& operator=(const VKVLPConvertContext&) = delete;

    // Reads the main ways ("Главный") of the folder's "kv_putgl.xml": one way
    // text "NHAPR - NPUT" a row in file order (a repeated way too), and into
    // both maps the first row's PUTGL_ID and NAME of each text. False, with
    // "Не найден файл <path>" in the log, when the file is missing; throws
    // VSimpleException "Ошибка разбора XML" when it does not parse.
    bool ReadMainWays();

    std::wstring m_folder;
    std::shared_ptr<VIBDatabase> m_database;
    std::shared_ptr<VIBTransaction> m_uiTransaction;
    // The main ways in the file's order, as the way choice lists them.
    std::vector<std::wstring> m_wayChoices;
    // Way text to PUTGL_ID, and to the NAME that names a created direction.
    std::map<std::wstring, std::wstring, VUTF16Less> m_putglIds;
    std::map<std::wstring, std::wstring, VUTF16Less> m_wayNames;
    // kKVLPAllWays or one way text.
    std::wstring m_chosenWay;
    std::array<bool, kKVLPConvertKindCount> m_kinds;
    // How long the directions of the converted ways stay held (in the
    // window: until the clerk saves or cancels), and how long another
    // import's hold is waited for.
    VDirectionsHeld m_held = VDirectionsHeld::UntilSaved;
    std::chrono::milliseconds m_heldPatience = kHeldPatience;
};
