// The codes and names the passport tables refuse empty, told before the insert.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "implib/common/requiredvalues.h"

namespace {

TEST(RequiredValues, EmptyOrBlankInARequiredColumnIsRefusedWithTheFieldAndLine) {
    const struct {
        const char* table;
        const char* column;
        const wchar_t* text;
        std::uint32_t line;
        std::optional<std::wstring> refusal;
    } cases[] = {
        {"ADM_DIRECTION", "CODE", L"", 4,
         L"Поле «f (UP.00.xml)», строка 4: нет значения. Код направления не должен быть пустым символом или "
         L"пробелом"},
        // Names in any letter case; no line for a value not read from a row.
        {"adm_station", "name", L"  ", 0,
         L"Поле «f (UP.00.xml)»: значение «  » пусто. Название станции не должно быть пустым символом или пробелом"},
        {"ADM_WAY", "Code", L"", 9,
         L"Поле «f (UP.00.xml)», строка 9: нет значения. Код пути не должен быть пустым символом или пробелом"},
        {"ADM_PDB", "CODE", L" 0 ", 2, std::nullopt},
        {"ADM_PDB", "CODE", L"\u00A00\t", 2, std::nullopt},
        // A tab or a no-break space is as blank as a space, though the
        // server's TRIM keeps them: the code would be stored invisible.
        {"ADM_DIRECTION", "NAME", L"\t", 2,
         L"Поле «f (UP.00.xml)», строка 2: значение из одних пробельных знаков (U+0009) пусто. Название "
         L"направления не должно быть пустым символом или пробелом"},
        {"ADM_PDB", "CODE", L" \u00A0\u3000", 0,
         L"Поле «f (UP.00.xml)»: значение из одних пробельных знаков (U+0020 U+00A0 U+3000) пусто. Код ПДБ не "
         L"должен быть пустым символом или пробелом"},
        // A column no constraint requires.
        {"ADM_DIRECTION", "ENU_DIR_TYPE_ID", L"", 2, std::nullopt},
        {"APR_RFID", "NAME", L"", 2, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        EXPECT_EQ(MissingValueRefusal(c.table, c.column, c.text, L"f (UP.00.xml)", c.line), c.refusal);
        EXPECT_EQ(IsMissingValue(c.table, c.column, c.text), c.refusal.has_value());
    }
}

}  // namespace
