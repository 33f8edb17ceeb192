// The ";"-separated lists of report templates.
#include <gtest/gtest.h>

#include "baselib/text.h"
#include "report_fixture.h"
#include "replib/keyvaluelist.h"

namespace {

TEST(KeyValueList, ItemsTrimmedFirstKeyWinsAnyCase) {
    // "id" and "ID" are one key and the first value stays. The empty item between ";;" is skipped,
    // whereas a key with nothing after its equal sign is kept with an empty value, which leaves
    // three entries.
    const VKeyValueList list = ParseKeyValueList(L" id = Номер ;;name=Имя;ID=второй; пусто = ");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.at(L"Id"), L"Номер");
    EXPECT_EQ(list.at(L"NAME"), L"Имя");
    EXPECT_EQ(list.at(L"ПУСТО"), L"");
    EXPECT_TRUE(ParseKeyValueList(L"").empty());
}

TEST(KeyValueList, ItemWithoutOrWithTwoEqualSignsFails) {
    // The last text fails because its final item is a space: only a truly empty item is skipped.
    for (const std::wstring text : {L"a=1;b", L"a=1=2", L"a=1; "}) {
        SCOPED_TRACE(WStringToUTF8(text));
        EXPECT_RUNTIME_ERROR(ParseKeyValueList(text), "Ошибка разбора строки: " + WStringToUTF8(text) + " [");
    }
}

TEST(ChoiceList, PiecesTrimmedEmptiesKept) {
    // Here n separators give n + 1 pieces, so empty text is one empty choice and ";" is two,
    // unlike the key list, which drops empty items.
    const struct {
        const wchar_t* text;
        std::vector<std::wstring> choices;
    } cases[] = {
        {L"", {L""}},
        {L" один ; два", {L"один", L"два"}},
        {L"a;;b", {L"a", L"", L"b"}},
        {L";", {L"", L""}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitChoiceList(c.text), c.choices) << WStringToUTF8(c.text);
}

}  // namespace
