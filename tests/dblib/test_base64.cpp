// Base64 coding of byte strings.
#include <gtest/gtest.h>

#include "baselib/exceptions.h"
#include "dblib/text/base64.h"

namespace {

// Each pair is checked in both directions, over every remainder of the length by three: "f" ends
// in two "=", "fo" in one, "foo" in none, and empty text stands for empty bytes.
TEST(Base64, AgreesWithTheStandardVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [bytes, text] : vectors) {
        EXPECT_EQ(Base64Encode(bytes), text) << bytes;
        EXPECT_EQ(Base64Decode(text), bytes) << text;
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += char(i);
    // Length 1 is a single zero byte, which must not end the string. 255 is 85 whole groups
    // without padding; 256 leaves one byte over, so its text has 344 characters and ends in "==".
    for (size_t length : {size_t(1), size_t(2), size_t(3), size_t(255), size_t(256)}) {
        const std::string part = bytes.substr(0, length);
        const std::string text = Base64Encode(part);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(Base64Decode(text), part) << length;
    }
    // The last two alphabet characters.
    EXPECT_EQ(Base64Encode("\xFB\xFF\xBF"), "+/+/");
}

TEST(Base64, WhiteSpaceIsSkippedAndPaddingMayBeLeftOut) {
    const std::pair<std::string, std::string> cases[] = {
        {"Zm 9v", "foo"},
        {"Zm9v\r\nYmFy\n", "foobar"},
        {"\tZm9vYg==  ", "foob"},
        {"Zm9vYg", "foob"},
        {"Zm9vYmE", "fooba"},
    };
    // An unpadded end still tells its length: the two characters "Yg" carry 12 bits, enough for
    // one byte, and "YmE" carries 18, enough for two.
    for (const auto& [text, bytes] : cases) EXPECT_EQ(Base64Decode(text), bytes) << text;
}

TEST(Base64, TextOutsideTheAlphabetIsRejected) {
    // A stray character, "=" in the middle, a lone character in the last
    // group, and padding in the wrong place.
    for (const char* text : {"Zm9v*", "Zm-v", "Zm=v", "Zm9vY", "Zg=", "Zg===", "=Zg=", "Zg==Zg==", "Zm9v\x80"}) {
        try {
            Base64Decode(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage(), L"Неверный текст base64.") << text;
        }
    }
}

}  // namespace
