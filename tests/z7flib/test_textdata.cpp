// Text blocks: the comment and the text of the ride's options.
#include <gtest/gtest.h>

#include "baselib/text.h"
#include "common/test_support.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/textdata.h"
#include "z7support.h"

using namespace z7test;

namespace {

constexpr std::uint32_t kComment = 133;
constexpr std::uint32_t kOptionsText = 221;

TEST(TextBlocks, RoundTripInItsBlockForm) {
    RideFile ride;
    VTextData saved;
    // The last character lies outside the 16-bit range, so the round trip also covers a four-byte
    // UTF-8 sequence.
    saved.SetText(L"Проезд 𝄞");
    ASSERT_TRUE(saved.Save(ride.file, kComment));
    EXPECT_EQ(saved.GetStatus(), L"");
    const std::string utf8 = WStringToUTF8(L"Проезд 𝄞");
    VDataBlock block;
    ASSERT_TRUE(block.Load(ride.file, kComment, true));
    EXPECT_EQ(block.GetElementType(), 6);
    EXPECT_EQ(block.GetRecordSize(), 1u);
    // One record is one byte, the closing zero included: six Cyrillic letters of two bytes, a
    // space and a four-byte sign make 17, so 18 records.
    EXPECT_EQ(block.GetRecordCount(), utf8.size() + 1);
    EXPECT_EQ(block.GetUserValue(), 1u);
    EXPECT_EQ(DataOf(block), utf8 + '\0');
    VTextData loaded;
    EXPECT_EQ(loaded.GetStatus(), L"Загрузка не производилась");
    ASSERT_TRUE(loaded.Load(ride.file, kComment));
    EXPECT_EQ(loaded.GetText(), L"Проезд 𝄞");
    EXPECT_EQ(loaded.GetStatus(), L"");
    // Unload drops the text and brings back the status a new object has before its first load.
    loaded.Unload();
    EXPECT_EQ(loaded.GetText(), L"");
    EXPECT_EQ(loaded.GetStatus(), L"Загрузка не производилась");
}

TEST(TextBlocks, EmptyCommentIsOneZeroByte) {
    RideFile ride;
    VTextData empty;
    ASSERT_TRUE(empty.Save(ride.file, kComment));
    VDataBlock block;
    ASSERT_TRUE(block.Load(ride.file, kComment, true));
    // Even an empty text keeps its terminator, so the block holds one byte instead of none.
    EXPECT_EQ(DataOf(block), std::string(1, '\0'));
    EXPECT_EQ(block.GetRecordCount(), 1u);
    // It loads as an empty text, which the next load reads again.
    VTextData loaded;
    ASSERT_TRUE(loaded.Load(ride.file, kComment));
    EXPECT_EQ(loaded.GetText(), L"");
    VTextData replacement;
    replacement.SetText(L"новый");
    ASSERT_TRUE(replacement.Save(ride.file, kComment));
    // The same object loads a second time and must take the replaced block from the file, not keep
    // its earlier empty text.
    ASSERT_TRUE(loaded.Load(ride.file, kComment));
    EXPECT_EQ(loaded.GetText(), L"новый");
}

TEST(TextBlocks, Windows1251AndItsUndefinedByte) {
    RideFile ride;
    // These Cyrillic bytes are not valid UTF-8, so the load has to fall back to Windows-1251. The
    // text ends at the first zero: of the 11 bytes stored, the last four, "tail", must not show
    // up.
    const std::string stored = WStringToCP1251(L"Путь 2") + '\0' + "tail";
    ASSERT_TRUE(SaveRecords(ride.file, kComment, 6, stored, stored.size(), 1));
    VTextData text;
    ASSERT_TRUE(text.Load(ride.file, kComment));
    EXPECT_EQ(text.GetText(), L"Путь 2");
    // 0x98 is no character of Windows-1251 and no UTF-8: it reads as "?".
    const std::string undefined = WStringToCP1251(L"Путь") + "\x98" + WStringToCP1251(L"Ё") + '\0';
    ASSERT_TRUE(SaveRecords(ride.file, kOptionsText, 6, undefined, undefined.size(), 1));
    VTextData undecodable;
    // An undecodable byte does not fail the load: the result is true and the status stays empty.
    EXPECT_TRUE(undecodable.Load(ride.file, kOptionsText));
    EXPECT_EQ(undecodable.GetText(), L"Путь?Ё");
    EXPECT_EQ(undecodable.GetStatus(), L"");
    EXPECT_FALSE(IsMapped(ride.file, kOptionsText));
    VTextData missing;
    // No block of type 5 was saved, so Load returns false and the status gives the reason.
    EXPECT_FALSE(missing.Load(ride.file, 5));
    EXPECT_EQ(missing.GetStatus(), L"Отсутствует блок данных в файле");
}

TEST(TextBlocks, OptionsTextUnmapsItsOwnBlockOnly) {
    RideFile ride;
    VTextData comment, options;
    comment.SetText(L"комментарий");
    options.SetText(L"// x\r\nVPS=1\r\n");
    ASSERT_TRUE(comment.Save(ride.file, kComment));
    ASSERT_TRUE(options.Save(ride.file, kOptionsText));
    // Mapping the comment block beforehand, outside any VTextData, gives the load below a mapping
    // that is not its own.
    Z7_NO_THROW(ride.file.LoadBlock(static_cast<std::size_t>(ride.file.FindBlock(kComment, 0))));
    ASSERT_TRUE(IsMapped(ride.file, kComment));
    VTextData loaded;
    ASSERT_TRUE(loaded.Load(ride.file, kOptionsText));
    EXPECT_EQ(loaded.GetText(), L"// x\r\nVPS=1\r\n");
    // The load releases the block it mapped itself and leaves the one that was already mapped.
    EXPECT_FALSE(IsMapped(ride.file, kOptionsText));
    EXPECT_TRUE(IsMapped(ride.file, kComment));
}

}  // namespace
