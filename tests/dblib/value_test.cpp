// Column values: raw construction, conversions and their text forms.
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <cstring>

#include "baselib/exceptions.h"
#include "dblib/client/ibapi.h"
#include "dblib/connection/value.h"
#include "dblib/connection/valuetext.h"

namespace {

// Builds column values from raw bytes and checks how they read back: as text in a chosen locale,
// as a 64-bit integer, a double or a std::tm. The helpers pass bytes to the raw constructor, then
// set by hand what it does not take, such as the scale or the padding flag. Most tests run a table
// of such values through one conversion and compare the results; refused types must throw a
// VException with an exact message and description. The tests share no state, so their order does
// not matter.
template <typename T>
VIBValue Make(short type, T number, short scale = 0) {
    // The bytes of number are taken as they are, so T must have the width and layout that the type
    // code implies. number ends with this call, so the value must not keep pointing to it.
    VIBValue v(type, &number, sizeof(T));
    // The scale is a power of ten: raw 1234 with scale -2 stands for 12.34.
    v.sqlscale = scale;
    return v;
}

// The length is narrowed to short, so the text must stay within 32767 bytes.
VIBValue Text(const std::string& bytes) { return VIBValue(SQL_TEXT, bytes.data(), short(bytes.size())); }

// A value as a CHAR column delivers it: blank-padded.
VIBValue Char(const std::string& bytes) {
    VIBValue v = Text(bytes);
    // This flag alone decides whether trailing blanks count: "abc  " reads as "abc" with it and
    // keeps both blanks without it.
    v.padded = true;
    return v;
}

VIBValue Date(int year, int month, int day) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 2024-03-05 is stored as 124, 2, 5.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    ISC_DATE d;
    isc_encode_sql_date(&t, &d);
    return Make<ISC_DATE>(SQL_TYPE_DATE, d);
}

VIBValue Time(int h, int m, int s, int fraction) {
    std::tm t{};
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    ISC_TIME time;
    isc_encode_sql_time(&t, &time);
    // ISC_TIME counts ten-thousandths of a second and std::tm has no field for them, so they are
    // added after encoding; 1234 adds 0.1234 s.
    time += fraction;
    return Make<ISC_TIME>(SQL_TYPE_TIME, time);
}

VIBValue Stamp(const VIBValue& date, const VIBValue& time) {
    ISC_TIMESTAMP ts;
    std::memcpy(&ts.timestamp_date, date.data.data(), 4);
    std::memcpy(&ts.timestamp_time, time.data.data(), 4);
    // Given a source pointer, the constructor reads a std::tm for SQL_TIMESTAMP, as FromRawBytes
    // shows. A null source with length 8 leaves a buffer to fill with the encoded bytes, which
    // also keeps the fraction.
    VIBValue v(SQL_TIMESTAMP, nullptr, 8);
    std::memcpy(v.data.data(), &ts, 8);
    return v;
}

VIBValue Blob(const std::string& id) {
    // Eight bytes are read whatever the length of id, so callers build the string with an explicit
    // size; a plain literal would stop at its first zero byte.
    VIBValue v(SQL_BLOB, id.data(), 8);
    return v;
}

std::wstring Classic(const VIBValue& v) { return v.AsString(std::locale::classic()); }

TEST(ValueText, EveryTypeInTheClassicLocale) {
    struct Case {
        const char* what;
        VIBValue value;
        std::wstring expected;
    };
    // Doubles print in fixed notation without trailing zeros, while scaled integers keep the
    // digits of their scale: 1200 at -2 is "12.00". Raw -5 at -2 has a whole part of 0, so the
    // sign cannot come from that part. The 18-digit values would lose digits if they went through
    // a double, and INT64_MIN cannot be negated in 64 bits.
    const Case cases[] = {
        {"char abc + 7 blanks", Char("abc       "), L"abc"},
        {"char of three blanks", Char("   "), L""},
        {"char: leading blank stays", Char(" abc"), L" abc"},
        {"char: only blanks are padding", Char("a\t\n  "), L"a\t\n"},
        // Text that is not padded is read as it is.
        {"varchar: trailing blanks stay", Text("abc  "), L"abc  "},
        {"varchar: line ends stay", Text("ab\r\n"), L"ab\r\n"},
        {"three blanks", Text("   "), L"   "},
        {"double 12.5", Make<double>(SQL_DOUBLE, 12.5), L"12.5"},
        {"double 3", Make<double>(SQL_DOUBLE, 3.0), L"3"},
        {"double 0", Make<double>(SQL_DOUBLE, 0.0), L"0"},
        {"double -0.25", Make<double>(SQL_DOUBLE, -0.25), L"-0.25"},
        {"double 1e-7", Make<double>(SQL_DOUBLE, 1e-7), L"0"},
        {"double 1234567.125", Make<double>(SQL_DOUBLE, 1234567.125), L"1234567.125"},
        {"double 1e20", Make<double>(SQL_DOUBLE, 1e20), L"100000000000000000000"},
        {"float 0.1", Make<float>(SQL_FLOAT, 0.1f), L"0.1"},
        {"float 100", Make<float>(SQL_FLOAT, 100.0f), L"100"},
        {"integer", Make<std::int32_t>(SQL_LONG, 1234567), L"1234567"},
        {"smallint", Make<std::int16_t>(SQL_SHORT, -5), L"-5"},
        {"bigint max", Make<std::int64_t>(SQL_INT64, INT64_MAX), L"9223372036854775807"},
        {"numeric 12.34", Make<std::int32_t>(SQL_LONG, 1234, -2), L"12.34"},
        {"numeric 12.00", Make<std::int32_t>(SQL_LONG, 1200, -2), L"12.00"},
        {"numeric -0.05", Make<std::int32_t>(SQL_LONG, -5, -2), L"-0.05"},
        {"numeric(4,1) smallint", Make<std::int16_t>(SQL_SHORT, -15, -1), L"-1.5"},
        // Scaled 64-bit values keep every digit.
        {"numeric(18,4) large", Make<std::int64_t>(SQL_INT64, 123456789012345678LL, -4), L"12345678901234.5678"},
        {"numeric(18,4) min", Make<std::int64_t>(SQL_INT64, INT64_MIN, -4), L"-922337203685477.5808"},
        {"numeric(18,18) tiny", Make<std::int64_t>(SQL_INT64, 7, -18), L"0.000000000000000007"},
        {"date", Date(2024, 3, 5), L"03/05/24"},
        {"time", Time(7, 8, 9, 0), L"07:08:09"},
        {"timestamp", Stamp(Date(2024, 3, 5), Time(7, 8, 9, 1234)), L"03/05/24 07:08:09"},
        {"blob id 129", Blob(std::string("\x81\0\0\0\0\0\0\0", 8)), L"BLOB(id=129)"},
        {"blob id 2^32+129", Blob(std::string("\x81\0\0\0\x01\0\0\0", 8)), L"BLOB(id=4294967425)"},
        {"array", Make<std::int64_t>(SQL_ARRAY, 0), L"SQL_ARRAY"},
        {"quad", Make<std::int64_t>(SQL_QUAD, 0), L"SQL_QUAD"},
    };
    for (const auto& c : cases) EXPECT_EQ(Classic(c.value), c.expected) << c.what;
}

TEST(ValueText, NullOfAnyTypeIsEmpty) {
    // Adding 1 sets the low bit of the type code, which marks a nullable column. SQL_VARYING and
    // SQL_BOOLEAN throw when not null, so the null check has to come before the choice by type.
    for (short type : {SQL_VARYING + 1, SQL_TEXT + 1, SQL_LONG + 1, SQL_BOOLEAN + 1}) {
        VIBValue v;
        v.sqltype = type;
        v.indicator = -1;
        EXPECT_TRUE(v.IsNull());
        EXPECT_EQ(Classic(v), L"") << type;
    }
}

TEST(ValueText, UnsupportedTypesThrow) {
    struct Case {
        short type;
        std::wstring message;
    };
    const Case cases[] = {
        {SQL_VARYING, L"Все поля SQL_VARYING должны быть преобразованы в SQL_TEXT."},
        {SQL_BOOLEAN, L"Тип данных не поддерживается."},
    };
    for (const auto& c : cases) {
        VIBValue v;
        v.sqltype = c.type;
        // Eight zero bytes give the value some data, so the exception is about the type and not an
        // empty buffer.
        v.data.assign(8, 0);
        try {
            Classic(v);
            ADD_FAILURE() << c.type;
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage(), c.message);
            EXPECT_EQ(e.GetDescription(), L"");
        }
    }
}

TEST(ValueText, CommaDecimalPoint) {
    struct Comma : std::numpunct<wchar_t> {
        wchar_t do_decimal_point() const override { return L','; }
    };
    // The locale owns the facet and deletes it, so there is no matching delete here.
    std::locale comma(std::locale::classic(), new Comma);
    EXPECT_EQ(Make<double>(SQL_DOUBLE, 2.5).AsString(comma), L"2,5");
    EXPECT_EQ(Make<std::int32_t>(SQL_LONG, 1234, -2).AsString(comma), L"12,34");
    EXPECT_EQ(TrimTrailingZeros(L"100", comma), L"100");
    EXPECT_EQ(TrimTrailingZeros(L"1,500", comma), L"1,5");
    // Zeros are cut only after the locale's own decimal point. Here the dot is not one, so the
    // text stays whole, just as "100" must not shrink to "1".
    EXPECT_EQ(TrimTrailingZeros(L"1.500", comma), L"1.500");
}

TEST(ValueConversions, AsInt64AppliesTheScaleAndRounds) {
    struct Case {
        const char* what;
        VIBValue value;
        std::int64_t expected;
    };
    // Scaled integers round half away from zero, while floating types truncate: 1250 at -2 is 12.5
    // and gives 13, -1249 at -2 is -12.49 and gives -12, but the double -2.9 gives -2.
    const Case cases[] = {
        {"text 42", Text("42"), 42},
        {"char +7 with its padding", Char("+7  "), 7},
        {"text min", Text("-9223372036854775808"), INT64_MIN},
        {"double truncates", Make<double>(SQL_DOUBLE, -2.9), -2},
        {"float truncates", Make<float>(SQL_FLOAT, 2.9f), 2},
        {"numeric 12.34", Make<std::int32_t>(SQL_LONG, 1234, -2), 12},
        {"numeric 12.50", Make<std::int32_t>(SQL_LONG, 1250, -2), 13},
        {"numeric -12.50", Make<std::int32_t>(SQL_LONG, -1250, -2), -13},
        {"numeric -12.49", Make<std::int32_t>(SQL_LONG, -1249, -2), -12},
        {"smallint scale 0", Make<std::int16_t>(SQL_SHORT, -5), -5},
        {"bigint scale -4", Make<std::int64_t>(SQL_INT64, 123456789012345678LL, -4), 12345678901235LL},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value.AsInt64(), c.expected) << c.what;

    // The whole text must be a number, so a stray blank or line end is refused;
    // 9223372036854775808 is one more than INT64_MAX.
    for (const char* bad : {" 42", "9223372036854775808", "", "4x", "42 ", "42\n"})
        EXPECT_THROW(Text(bad).AsInt64(), boost::bad_lexical_cast) << bad;
    // Padding removal takes the last blank but stops at the tab, which then makes the cast fail.
    EXPECT_THROW(Char("42\t ").AsInt64(), boost::bad_lexical_cast);

    VIBValue blob = Blob(std::string(8, '\0'));
    blob.sqltype = SQL_BLOB + 1;
    try {
        blob.AsInt64();
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Тип данных не поддерживается.");
        // SQL_BLOB is 520, so the description reports the type code with its nullable bit still
        // set.
        EXPECT_EQ(e.GetDescription(), L"[521]");
    }
}

TEST(ValueConversions, AsDoubleAndAsTm) {
    EXPECT_DOUBLE_EQ(Make<std::int32_t>(SQL_LONG, 1234, -2).AsDouble(), 12.34);
    EXPECT_DOUBLE_EQ(Make<float>(SQL_FLOAT, 0.5f).AsDouble(), 0.5);
    EXPECT_THROW(Date(2024, 3, 5).AsDouble(), VException);

    std::tm date = Date(2024, 3, 5).AsTm();
    EXPECT_EQ(date.tm_year, 124);
    EXPECT_EQ(date.tm_mon, 2);
    EXPECT_EQ(date.tm_mday, 5);
    EXPECT_EQ(date.tm_hour + date.tm_min + date.tm_sec, 0);

    // A null timestamp gives a zeroed std::tm instead of throwing. Day 0 is no real date, so a
    // caller has to ask IsNull to tell null apart.
    VIBValue nullStamp(SQL_TIMESTAMP + 1, nullptr, 8);
    nullStamp.indicator = -1;
    std::tm empty = nullStamp.AsTm();
    EXPECT_EQ(empty.tm_year + empty.tm_mon + empty.tm_mday + empty.tm_hour, 0);
    EXPECT_THROW(Text("x").AsTm(), VException);
}

TEST(ValueConstruction, FromRawBytes) {
    // Length 0 makes the constructor measure the text itself: sqllen becomes 3, and the buffer
    // holds two zero bytes beyond it.
    VIBValue abc(SQL_TEXT, "abc", 0);
    EXPECT_EQ(abc.sqllen, 3);
    EXPECT_EQ(std::string(abc.data.begin(), abc.data.end()), std::string("abc\0\0", 5));
    EXPECT_EQ(*abc.indicator, 0);

    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    // The source size is that of std::tm, but the stored value is the encoded 8-byte timestamp.
    VIBValue stamp(SQL_TIMESTAMP, &t, sizeof(t));
    EXPECT_EQ(stamp.sqllen, 8);
    EXPECT_EQ(Classic(stamp), L"03/05/24 07:00:00");

    struct Case {
        short type;
        std::wstring message;
        std::wstring description;
    };
    // A nullable type code is refused here along with real data, although AsDoubleAndAsTm builds
    // one from a null pointer.
    const Case refused[] = {
        {SQL_TEXT + 1, L"Тип данных не поддерживается.", L""},
        {SQL_VARYING, L"Все поля SQL_VARYING должны быть преобразованы в SQL_TEXT.", L""},
        {SQL_D_FLOAT, L"Тип данных не поддерживается.", L"SQL_D_FLOAT"},
        {SQL_ARRAY, L"Тип данных не поддерживается.", L"SQL_ARRAY"},
    };
    for (const auto& c : refused) {
        try {
            VIBValue v(c.type, "abc", 0);
            ADD_FAILURE() << c.type;
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage(), c.message) << c.type;
            EXPECT_EQ(e.GetDescription(), c.description) << c.type;
        }
    }
    // The nullable bit does not change the size: a blob id takes 8 bytes either way.
    EXPECT_EQ(GetSqlValueSize(SQL_BLOB + 1, nullptr), 8);
    EXPECT_EQ(GetSqlValueSize(SQL_SHORT, nullptr), 2);
}

}  // namespace
