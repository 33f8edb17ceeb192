// Direct queries, row handlers and statement primitives on a real database.
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <cstring>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbfixture.h"
#include "dblib/client/ibapi.h"
#include "dblib/connection/database.h"
#include "dblib/connection/querystats.h"
#include "dblib/statements/sqlstatement.h"
#include "dblib/statements/statement.h"
#include "dblib/text/dbtext.h"

namespace {

using dbtest::LogCapture;

// The tables made here are shared by every test of the suite, so their rows must stay as inserted.
// Tests that need other data create tables of their own under distinct names; those that write to
// items or switches set the same value again, or fail on the constraint, and roll back.
class Queries : public dbtest::SharedDatabase {
protected:
    static void SetUpTestSuite() {
        SharedDatabase::SetUpTestSuite();
        Run("create table items (id integer not null primary key, name varchar(10), price numeric(9,2), "
            "made date, note blob sub_type text, raw blob sub_type binary)");
        Run("create table switches (way integer not null, km integer not null, "
            "constraint UNQ_SWITCH unique (way, km))");
        // Later tests rely on these exact rows: row 1 has a name, a price and a date but no blobs,
        // row 2 has NULL for name and date but both blobs, and row 3 has an empty note that is not
        // NULL.
        Run("insert into items values (1, 'ab', 12.34, '2024-03-05', null, null)");
        Run("insert into items values (2, null, -0.05, null, 'note', x'0102')");
        Run("insert into items values (3, 'cd', 0, null, '', null)");
        // This pair is taken on purpose: inserting (1, 10) again is how the tests below provoke a
        // violation of UNQ_SWITCH.
        Run("insert into switches values (1, 10)");
    }

    // Runs in a transaction of its own, so it sees only committed data: a test must commit its
    // changes before checking them here. The transaction has ended by the time the caller reads
    // the rows, so text blobs have to be fetched in full during the query.
    VIBDataHandlerParameter Select(const std::string& sql) {
        VIBTransaction t = Db().StartTransaction();
        VIBDataHandlerParameter rows;
        Db().Query(t, sql.c_str(), rows);
        Db().Commit(t);
        return rows;
    }

    void CheckBlobs();

    // Statements of this attachment that the server still holds.
    std::int64_t OpenStatements() {
        // The counting query is itself a statement of this attachment, so only the difference
        // between two calls means something, not the number alone.
        return Select("select count(*) from mon$statements where mon$attachment_id = current_connection")
                   .GetValue(0, 0)
                   .AsInt64();
    }
};

// A handler that counts the calls it gets.
class CountingHandler : public VIBDataHandler {
public:
    void SetColumns(VIBSqlda* out) override {
        ++setColumns;
        columns = GetColumnCount(out);
    }
    // The row is counted before the throw, so a handler that fails on its first row still shows
    // rows == 1.
    void AddRow(VIBSqlda*, std::uint32_t*, VIBTransaction*) override {
        ++rows;
        if (throwOnRow) throw std::runtime_error("handler failed");
    }
    int setColumns = 0, rows = 0;
    size_t columns = 0;
    bool throwOnRow = false;
};

TEST_F(Queries, ThreeColumnSelectDeliversTypedRows) {
    auto rows = Select("select id, name, price from items order by id");
    ASSERT_EQ(rows.GetRowCount(), 3u);
    ASSERT_EQ(rows.GetColumnCount(), 3u);
    const VIBValue& id = rows.GetValue(0, 0);
    const VIBValue& name = rows.GetValue(0, 1);
    const VIBValue& price = rows.GetValue(0, 2);
    EXPECT_EQ(id.GetBaseType(), VSQL_LONG);
    EXPECT_EQ(id.AsInt64(), 1);
    // VARCHAR(10) arrives as text of exactly its stored bytes.
    EXPECT_EQ(name.GetBaseType(), VSQL_TEXT);
    EXPECT_EQ(name.sqllen, 2);
    EXPECT_EQ(name.TextBytes(), "ab");
    // The buffer is two zero bytes longer than sqllen says, 2 + 2 = 4. The expected string needs
    // the explicit length 4, as it would otherwise end at the first zero byte.
    EXPECT_EQ(std::string(name.data.begin(), name.data.end()), std::string("ab\0\0", 4));
    EXPECT_EQ(name.AsString(), L"ab");
    // NUMERIC(9,2) travels as a scaled integer: 1234 with scale -2 is 12.34. AsDouble and AsString
    // apply the scale, while AsInt64 gives the whole number 12.
    EXPECT_EQ(price.sqlscale, -2);
    EXPECT_DOUBLE_EQ(price.AsDouble(), 12.34);
    EXPECT_EQ(price.AsInt64(), 12);
    EXPECT_EQ(price.AsString(), L"12.34");
    // The scaled integer is -5 here, so the text form has to supply both the zero before the point
    // and the one after it, and keep the sign although the whole part is 0.
    EXPECT_EQ(rows.GetValue(1, 2).AsString(), L"-0.05");
    // The server folds unquoted identifiers to upper case, so the column written as id is reported
    // as ID.
    EXPECT_EQ(id.GetName(), L"ID");
}

TEST_F(Queries, NullsReadAsNull) {
    // The two conditions reduce the cross join to one row that holds a NULL of three kinds: a
    // VARCHAR and a date from row 2 and a text blob from row 1.
    auto rows = Select("select i2.name, i2.made, i1.note from items i1, items i2 where i1.id = 1 and i2.id = 2");
    ASSERT_EQ(rows.GetRowCount(), 1u);
    for (size_t c = 0; c < 3; ++c) {
        EXPECT_TRUE(rows.GetValue(0, c).IsNull()) << c;
        EXPECT_EQ(rows.GetValue(0, c).AsString(), L"") << c;
    }
    // The same VARCHAR column with a value is not NULL.
    EXPECT_FALSE(Select("select name from items where id = 1").GetValue(0, 0).IsNull());
}

// The checks sit in a member function so that a VException from any of its steps ends up here and
// fails the test with its full text.
TEST_F(Queries, TextAndBinaryBlobs) {
    try {
        CheckBlobs();
    } catch (const VException& e) {
        ADD_FAILURE() << WStringToDbText(e.GetFullText());
    }
}

void Queries::CheckBlobs() {
    const std::string text200(200, 'x');
    std::string long40k;
    // The pattern repeats every 26 letters and 20000 % 26 is 6, so the second piece starts with
    // 'g' and not with 'a'. Pieces that were swapped, lost or doubled would therefore not compare
    // equal.
    for (int i = 0; i < 40000; ++i) long40k += char('a' + i % 26);
    Run("create table blobs (id integer, body blob sub_type text)");
    VIBTransaction t = Db().StartTransaction();
    {
        // The block ends the life of the bound statement before the transaction is committed
        // below.
        VIBSqlStatement insert(Shared(), t, "insert into blobs values (1, ?)");
        insert.SetAll(text200);
        insert.Execute();
    }
    // The long text goes in as blob pieces: one text literal cannot hold it.
    Db().ExecuteImmediate(t, "insert into blobs values (2, '')");
    // Two rounds, at offsets 0 and 20000, append to the body that the first insert left. That body
    // must not be NULL, because NULL joined with a text stays NULL. The cast makes each joined
    // piece a blob, so the result is not held to the length limit of a VARCHAR.
    for (size_t i = 0; i < long40k.size(); i += 20000)
        Db().ExecuteImmediate(t, ("update blobs set body = body || cast('" + long40k.substr(i, 20000) +
                                  "' as blob sub_type text) where id = 2").c_str());
    Db().Commit(t);

    auto rows = Select("select body as b from blobs order by id");
    ASSERT_EQ(rows.GetRowCount(), 2u);
    const VIBValue& b200 = rows.GetValue(0, 0);
    EXPECT_EQ(b200.GetBaseType(), VSQL_TEXT);
    // A text blob is delivered like a VARCHAR value, as VSQL_TEXT with its content, so a reader
    // need not know that the column is a blob.
    EXPECT_EQ(b200.sqllen, 200);
    EXPECT_EQ(b200.TextBytes(), text200);
    EXPECT_EQ(b200.aliasname, "B");
    // Longer than a 16-bit length can say, still read whole.
    EXPECT_EQ(rows.GetValue(1, 0).TextBytes(), long40k);
    // The text is plain ASCII, so each byte becomes one wide character and both sizes are 40000.
    EXPECT_EQ(rows.GetValue(1, 0).AsString().size(), long40k.size());

    auto empty = Select("select note, raw from items where id = 3");
    EXPECT_FALSE(empty.GetValue(0, 0).IsNull());
    EXPECT_EQ(empty.GetValue(0, 0).AsString(), L"");
    auto binary = Select("select raw from items where id = 2");
    const VIBValue& raw = binary.GetValue(0, 0);
    EXPECT_EQ(raw.GetBaseType(), VSQL_BLOB);
    // A binary blob is not read: the eight bytes are its identifier, not the two bytes 01 02
    // stored in the row. Its text form only has to start with the given prefix, since the
    // identifier after it varies; rfind with position 0 tests just that.
    EXPECT_EQ(raw.data.size(), 8u);
    EXPECT_EQ(raw.AsString().rfind(L"BLOB(id=", 0), 0u);
}

// A handler that spoils the blob identifier before reading the row.
class SpoilingHandler : public VIBDataHandler {
public:
    void SetColumns(VIBSqlda*) override {}
    // For a blob column sqldata holds the eight-byte identifier. Overwriting it makes
    // GetColumnValue look for a blob that does not exist, which brings about a read failure that
    // valid data would not give.
    void AddRow(VIBSqlda* out, std::uint32_t* db, VIBTransaction* transaction) override {
        XSQLVAR& var = ibapi::Sqlda(out)->sqlvar[0];
        std::memset(var.sqldata, 0x5A, 8);
        GetColumnValue(out, 0, db, transaction);
    }
};

// The exception starts inside the handler's AddRow and must pass through Query unchanged. Row 2 is
// used because its note is not NULL, so there is a blob to open. The transaction survives the
// failure and is ended by the test itself.
TEST_F(Queries, UnreadableTextBlobThrows) {
    VIBTransaction t = Db().StartTransaction();
    SpoilingHandler spoiling;
    try {
        Db().Query(t, "select note from items where id = 2", spoiling);
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Не удалось получить информацию о BLOB.");
        EXPECT_FALSE(e.GetDescription().empty());
    }
    Db().Rollback(t);
}

TEST_F(Queries, CyrillicTextRoundTrip) {
    Run("create table names (id integer, name varchar(40), note blob sub_type text)");
    // Ё, № and the angle quotes lie outside the unbroken range from А to я, so a conversion that
    // only shifts that range by a constant would fail here.
    const std::wstring name = L"Стрелка №5 «Ёлкино»";
    VIBTransaction t = Db().StartTransaction();
    Db().ExecuteSQL(t, L"insert into names values (1, '" + name + L"', '" + name + L"')");
    Db().Commit(t);
    auto rows = Select("select name, note, char_length(name) from names");
    EXPECT_EQ(rows.GetValue(0, 0).AsString(), name);
    EXPECT_EQ(rows.GetValue(0, 1).AsString(), name);
    // The server counts characters on its side, so 19 shows that it stored one character for each
    // wide character sent, and not, say, the bytes of some other encoding.
    EXPECT_EQ(rows.GetValue(0, 2).AsInt64(), std::int64_t(name.size()));
    // Found by name with a Cyrillic parameter too.
    VIBTransaction p = Db().StartTransaction();
    VIBDataHandlerParameter found;
    Db().Query(p, L"select id from names where name = '" + name + L"'", found);
    Db().Commit(p);
    EXPECT_EQ(found.GetRowCount(), 1u);
}

// Text values read back exactly as stored: VARCHAR values and text blobs
// with their trailing blanks and line ends, CHAR values without their blank
// padding only. Written back, they leave the row as it was.
TEST_F(Queries, TextValuesReadBackAsStored) {
    Run("create table stored_texts (id integer, v varchar(6), c char(5), b blob sub_type text)");
    struct Case {
        // The sql members are pasted into the INSERT as they stand, quotes included, so that null
        // can be written as well. A NULL column is described by its flag, and its expected bytes
        // are then not compared.
        int id;
        std::wstring sqlValue, sqlChar, sqlBlob;  // SQL expressions
        std::string v, c, b;                      // the bytes read back
        bool vNull, cNull;
    };
    const std::wstring cyrillic = L"Жабвгд";
    // The ids rise from 1 in steps of one, matching the order by id of the SELECT below. Case 3
    // shows that leading blanks of a CHAR are kept, case 6 fills CHAR(5) so that there is no
    // padding, and case 7 fills VARCHAR(6) with six Cyrillic letters.
    const Case cases[] = {
        {1, L"'ab  '", L"'ab'", L"'x\n'", "ab  ", "ab", "x\n", false, false},
        {2, L"'ab\n'", L"'a\t'", L"'x\r\n'", "ab\n", "a\t", "x\r\n", false, false},
        {3, L"'ab\r\n'", L"'  a'", L"' '", "ab\r\n", "  a", " ", false, false},
        {4, L"' ab'", L"''", L"''", " ab", "", "", false, false},
        {5, L"''", L"null", L"'\n'", "", "", "\n", false, true},
        {6, L"null", L"'abcde'", L"'x'", "", "abcde", "x", true, false},
        {7, L"'" + cyrillic + L"'", L"'Ж'", L"'Ж \n'", WStringToDbText(cyrillic), WStringToDbText(L"Ж"),
         WStringToDbText(L"Ж \n"), false, false},
    };
    VIBTransaction t = Db().StartTransaction();
    for (const Case& c : cases)
        Db().ExecuteSQL(t, L"insert into stored_texts values (" + std::to_wstring(c.id) + L", " + c.sqlValue + L", " +
                               c.sqlChar + L", " + c.sqlBlob + L")");
    Db().Commit(t);

    // The values of a row as an UPDATE writes them back.
    auto literal = [](const VIBValue& value) {
        // NULL has to be the bare keyword, since in quotes it would be stored as a four-letter
        // text.
        if (value.IsNull()) return std::wstring(L"null");
        std::wstring text = L"'";
        // A quote inside a literal is doubled, so a'b is written as 'a''b'.
        for (wchar_t ch : value.AsString()) text += ch == L'\'' ? std::wstring(L"''") : std::wstring(1, ch);
        return text + L"'";
    };
    // The first pass checks the rows as inserted and writes each one back from what was read. The
    // second pass reads the table again and holds it to the same expectations, so a blank or line
    // end lost on the way would show up there.
    for (int pass = 0; pass < 2; ++pass) {
        auto rows = Select("select v, c, b from stored_texts order by id");
        ASSERT_EQ(rows.GetRowCount(), std::size(cases));
        for (size_t r = 0; r < rows.GetRowCount(); ++r) {
            const Case& c = cases[r];
            const std::string what = "row " + std::to_string(c.id) + (pass ? " written back" : "");
            const VIBValue& v = rows.GetValue(r, 0);
            const VIBValue& ch = rows.GetValue(r, 1);
            const VIBValue& b = rows.GetValue(r, 2);
            EXPECT_EQ(v.IsNull(), c.vNull) << what;
            EXPECT_EQ(ch.IsNull(), c.cNull) << what;
            EXPECT_FALSE(b.IsNull()) << what;
            EXPECT_EQ(v.GetBaseType(), VSQL_TEXT) << what;
            if (!c.vNull) {
                EXPECT_EQ(v.TextBytes(), c.v) << what;
                // sqllen counts the trailing blanks and line ends too: 'ab  ' in case 1 gives 4.
                EXPECT_EQ(v.sqllen, std::int16_t(c.v.size())) << what;
                EXPECT_EQ(v.AsString(), DbTextToWString(c.v)) << what;
            }
            if (!c.cNull) {
                EXPECT_EQ(ch.sqllen, 5) << what;  // still blank-padded
                // Padding is dropped only in the conversion to a wide string: case 1 holds "ab"
                // and three blanks, five bytes in all, and reads as "ab".
                EXPECT_EQ(ch.AsString(), DbTextToWString(c.c)) << what;
            }
            EXPECT_EQ(b.AsString(), DbTextToWString(c.b)) << what;
            if (pass == 0) {
                // Each row is written in a transaction of its own. The rows being walked were
                // fetched before, so the updates do not affect this pass.
                VIBTransaction u = Db().StartTransaction();
                Db().ExecuteSQL(u, L"update stored_texts set v = " + literal(v) + L", c = " + literal(ch) +
                                       L", b = " + literal(b) + L" where id = " + std::to_wstring(c.id));
                Db().Commit(u);
            }
        }
    }
    // The stored values themselves are unchanged by the round trip.
    auto lengths = Select("select octet_length(v), octet_length(b) from stored_texts where id = 3");
    // Measured by the server, independently of how the client reads texts: "ab" with carriage
    // return and line feed is 4 bytes, and the single blank in the blob is 1.
    EXPECT_EQ(lengths.GetValue(0, 0).AsInt64(), 4);
    EXPECT_EQ(lengths.GetValue(0, 1).AsInt64(), 1);

    // A number in a VARCHAR reads as a number only without blanks around it;
    // in a CHAR the padding does not count.
    auto numbers = Select("select cast('42' as varchar(5)), cast('42 ' as varchar(5)), cast('42' as char(5)) "
                          "from rdb$database");
    EXPECT_EQ(numbers.GetValue(0, 0).AsInt64(), 42);
    // boost::lexical_cast must consume the whole text, so the blank kept from the VARCHAR makes it
    // throw. The CHAR value below also arrives with blanks, three of them, but they are removed as
    // padding before the conversion.
    EXPECT_THROW(numbers.GetValue(0, 1).AsInt64(), boost::bad_lexical_cast);
    EXPECT_EQ(numbers.GetValue(0, 2).AsInt64(), 42);
}

// Windows-1251 leaves the byte 0x98 undefined; the server would store it as
// U+0000 and cut the text there. Every way a narrow text goes to the server
// sends it as "?".
TEST_F(Queries, UndefinedByteIsSentAsQuestionMark) {
    Run("create table undefined_byte (way varchar(20), v varchar(10), c char(1))");
    // Each escape ends at the next backslash, so these are exactly three bytes. The undefined one
    // stands in the middle so that a text cut off at that place would lose its last letter.
    const std::string text = "\xC6\x98\xDF";  // Ж, 0x98, Я
    const std::wstring expected = L"Ж?Я";
    VIBTransaction t = Db().StartTransaction();
    // From here on each way of sending a text inserts one row and names itself in the column way,
    // so a failed comparison below tells which of them went wrong.
    Db().ExecuteImmediate(t, ("insert into undefined_byte (way, v) values ('immediate', '" + text + "')").c_str());
    Db().ExecuteSQL(t, ("insert into undefined_byte (way, v) values ('sql', '" + text + "')").c_str());
    CountingHandler handler;
    Db().Query(t, ("insert into undefined_byte (way, v) values ('query', '" + text + "')").c_str(), handler);

    {
        VIBSqlStatement bound(Shared(), t, "insert into undefined_byte (way, v) values ('marker', ?)");
        bound.SetAll(text);
        bound.Execute();
    }

    std::uint32_t statement = 0;
    // Room for a descriptor with a single column. Both version and sqln must be set before the
    // server is given the area, as they tell it the layout and how many columns fit.
    std::vector<char> area(XSQLDA_LENGTH(1), 0);
    reinterpret_cast<XSQLDA*>(area.data())->version = SQLDA_VERSION1;
    reinterpret_cast<XSQLDA*>(area.data())->sqln = 1;
    // The handle has to be 0 at this point: AllocateStatement refuses one that is already in use,
    // as StatementPrimitives checks.
    Db().AllocateStatement(&statement);
    VIBSqlda* none = ibapi::Opaque(reinterpret_cast<XSQLDA*>(area.data()));
    const std::string prepared = "insert into undefined_byte (way, v) values ('prepared', '" + text + "')";
    Db().PrepareStatement(t, &statement, prepared.c_str(), none);
    // The INSERT has neither output columns nor parameter markers, so the same blank descriptor
    // serves for preparing and for executing.
    Db().ExecuteStatement(t, &statement, none);
    Db().FreeStatement(&statement);

    {
        VIBStatement insert(Shared(), &t, "undefined_byte");
        // The declared lengths 20, 10 and 1 repeat those of the table columns. Parameters are
        // declared first, then Init is called, and only then are the values set.
        insert.AddVarcharParam("way", VIBStatement::Input, 20);
        insert.AddVarcharParam("v", VIBStatement::Input, 10);
        insert.AddTextParam("c", VIBStatement::NullableInput, 1);
        insert.Init();
        insert.SetVarchar("way", "statement");
        insert.SetVarchar("v", text);
        // A lone character takes a different path from a whole text, so it is tried as well. Only
        // this row fills the column c, which is why the last check selects it by way =
        // 'statement'.
        insert.SetText("c", '\x98');
        insert.Exec();
    }
    Db().Commit(t);

    VIBTransaction r = Db().StartTransaction();
    VIBDataHandlerParameter rows;
    // The same bytes also stand in the SELECT itself, so the third column shows how Query sends a
    // literal, apart from what the table holds.
    Db().Query(r, ("select way, v, '" + text + "' from undefined_byte order by way").c_str(), rows);
    Db().Commit(r);
    // Listed alphabetically to match order by way; a new way of sending must be added at its
    // sorted place.
    const std::vector<std::wstring> ways = {L"immediate", L"marker", L"prepared", L"query", L"sql", L"statement"};
    ASSERT_EQ(rows.GetRowCount(), ways.size());
    for (size_t i = 0; i < ways.size(); ++i) {
        EXPECT_EQ(rows.GetValue(i, 0).AsString(), ways[i]);
        EXPECT_EQ(rows.GetValue(i, 1).AsString(), expected) << WStringToString(ways[i]);
        EXPECT_EQ(rows.GetValue(i, 2).AsString(), expected);  // the SELECT's own literal
    }
    EXPECT_EQ(Select("select c from undefined_byte where way = 'statement'").GetValue(0, 0).AsString(), L"?");
}

TEST_F(Queries, ChangedFlagFollowsTheStatementKind) {
    Run("create table flags (n integer)");
    Run("insert into flags values (1)");
    // One transaction carries the first three statements, because the flag stays set once a change
    // has run: both SELECT checks have to come before the UPDATE.
    VIBTransaction t = Db().StartTransaction();
    CountingHandler handler;
    Db().Query(t, "select n from flags", handler);
    EXPECT_FALSE(t.changed);
    EXPECT_EQ(handler.setColumns, 1);
    EXPECT_EQ(handler.rows, 1);

    Db().ExecuteSQL(t, "select n from flags");
    EXPECT_FALSE(t.changed);

    CountingHandler untouched;
    Db().Query(t, "update flags set n = 2", untouched);
    EXPECT_TRUE(t.changed);
    // A statement that yields no rows must not touch the handler at all, not even to announce zero
    // columns.
    EXPECT_EQ(untouched.setColumns + untouched.rows, 0);
    Db().Commit(t);
    EXPECT_FALSE(t.changed);

    // A fresh transaction starts with the flag clear, so this shows that ExecuteSQL sets it by
    // itself and not only Query.
    VIBTransaction u = Db().StartTransaction();
    Db().ExecuteSQL(u, "update flags set n = 3");
    EXPECT_TRUE(u.changed);
    Db().Commit(u);
    EXPECT_EQ(Select("select n from flags").GetValue(0, 0).AsInt64(), 3);
}

TEST_F(Queries, SelectWithoutRowsAndColumnLookup) {
    VIBTransaction t = Db().StartTransaction();
    CountingHandler counting;
    Db().Query(t, "select id, name from items where id < 0", counting);
    // The columns are announced even when no row follows, so a caller can still show the headings
    // of an empty result.
    EXPECT_EQ(counting.setColumns, 1);
    EXPECT_EQ(counting.rows, 0);
    EXPECT_EQ(counting.columns, 2u);
    Db().Commit(t);

    auto none = Select("select id as Name, price from items where id < 0");
    EXPECT_EQ(none.GetRowCount(), 0u);
    EXPECT_EQ(none.GetColumnCount(), 2u);
    for (const wchar_t* n : {L"Name", L"name", L"NAME", L"price"}) EXPECT_TRUE(none.HasColumn(n)) << n;
    // Lookup goes by alias and ignores case: id was renamed to Name, so its original name is no
    // longer known.
    EXPECT_FALSE(none.HasColumn(L"id"));

    auto twice = Select("select id as k, price as k from items where id = 1");
    EXPECT_TRUE(twice.HasColumn(L"K"));
    // With two columns of the same name the first one wins. The value tells them apart, as id
    // gives 1 while price, 12.34, would give 12.
    EXPECT_EQ(twice.GetValueByName(0, L"k").AsInt64(), 1);
    try {
        twice.GetValueByName(0, L"missing");
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Не удалось получить значение поля.");
        EXPECT_EQ(e.GetDescription(), L"missing");
    }
    struct Case {
        size_t row, column;
        const char* text;
    };
    auto rows = Select("select id, name, price from items");
    // Valid rows and columns both run from 0 to 2, so 3 is the first index past the end. The
    // message texts are part of the check: a bad row and a bad column are reported differently.
    for (const Case& c : {Case{3, 0, "invalid deque<T> subscript"}, Case{0, 3, "invalid vector subscript"}}) {
        try {
            rows.GetValue(c.row, c.column);
            ADD_FAILURE();
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), c.text);
        }
    }
    // The column name is valid here, so the exception can only come from the row.
    EXPECT_THROW(rows.GetValueByName(3, L"id"), std::out_of_range);
}

TEST_F(Queries, UniqueViolationCarriesTheConstraintSentence) {
    const std::wstring sentence = L"Координаты стрелки должны быть уникальными в пределах пути";
    // All three attempts share this transaction, since a refused INSERT undoes only itself and
    // leaves the transaction usable.
    VIBTransaction t = Db().StartTransaction();
    try {
        Db().ExecuteImmediate(t, "insert into switches values (1, 10)");
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Не удалось выполнить запрос.");
        EXPECT_NE(e.GetDescription().find(sentence), std::wstring::npos) << DbTextToWString(WStringToDbText(e.GetDescription()));
        EXPECT_EQ(e.GetDescription().back(), L' ');
    }
    CountingHandler h;
    try {
        // An execution that fails inside Query is a VException like that of ExecuteImmediate,
        // unlike the standard error that ExecuteSQL gives below.
        Db().Query(t, "insert into switches values (1, 10)", h);
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_NE(e.GetDescription().find(sentence), std::wstring::npos);
    }
    // ExecuteSQL reports a failed execution as a standard error.
    try {
        Db().ExecuteSQL(t, "insert into switches values (1, 10)");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        // The text of the standard error is UTF-8, while GetErrorText below returns the encoding
        // of the database, so each needs its own conversion before the sentence can be found.
        EXPECT_NE(UTF8ToWString(e.what()).find(sentence), std::wstring::npos);
        EXPECT_NE(std::string(e.what()).find("[query.cpp:"), std::string::npos);
    }
    EXPECT_NE(Db().GetErrorText().find(WStringToDbText(sentence)), std::string::npos);
    Db().Rollback(t);
}

TEST_F(Queries, StatementLengthLimit) {
    VIBTransaction t = Db().StartTransaction();
    std::string sql = "select 1 from rdb$database";
    // Trailing blanks bring a valid statement to exactly the permitted length without changing its
    // meaning; one more blank then goes over the limit.
    std::string exact = sql + std::string(VIBDatabase::MaxStatementLength - sql.size(), ' ');
    VIBDataHandlerParameter rows;
    Db().Query(t, exact.c_str(), rows);
    EXPECT_EQ(rows.GetRowCount(), 1u);

    const std::string tooLong = exact + " ";
    const size_t countBefore = GetQueryStatistics().GetCount();
    // Capturing begins after the accepted statement, so the log holds only the three refusals,
    // with two lines each: the statement and its timing, 3 * 2 = 6.
    LogCapture log;
    for (int kind = 0; kind < 3; ++kind) {
        try {
            if (kind == 0) Db().Query(t, tooLong.c_str(), rows);
            if (kind == 1) Db().ExecuteSQL(t, tooLong.c_str());
            if (kind == 2) Db().ExecuteImmediate(t, tooLong.c_str());
            ADD_FAILURE() << kind;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Statement too long [query.cpp:", 0), 0u) << e.what();
        }
    }
    // Refused statements are still timed and counted.
    EXPECT_EQ(log.Lines(100).size(), 6u);
    // Only one new entry is asked for, though three statements ran, and the limit covers
    // statistics that were already full and cannot grow.
    EXPECT_GE(GetQueryStatistics().GetCount(), std::min<size_t>(countBefore + 1, VQueryStatistics::MaxEntries));
    Db().Commit(t);
}

TEST_F(Queries, RefusedWithoutTransactionOrText) {
    VIBTransaction none;
    LogCapture log;
    try {
        Db().ExecuteSQL(none, "update items set id = id");
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Нет активной транзакции.");
        EXPECT_EQ(e.GetDescription(), L"update items set id = id");
    }
    auto timing = log.Lines(100);
    ASSERT_EQ(timing.size(), 2u);
    // The number in brackets is the transaction handle, which is 0 because the transaction was
    // never started. The text is logged even though the statement is refused.
    EXPECT_EQ(timing[0], L"update items set id = id [0x0]");

    // The cast selects the narrow form of Query. The temporary handler lives until the end of the
    // whole expression, and so outlasts the call.
    EXPECT_THROW(Db().Query(none, static_cast<const char*>(nullptr), *std::make_unique<CountingHandler>()),
                 std::runtime_error);

    VIBTransaction t = Db().StartTransaction();
    try {
        Db().ExecuteImmediate(t, "");
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Не удалось выполнить запрос.");
        EXPECT_FALSE(e.GetDescription().empty());
    }
    Db().Rollback(t);
}

TEST_F(Queries, StatementsAreFreedOnEveryWayOut) {
    const std::int64_t before = OpenStatements();
    VIBTransaction t = Db().StartTransaction();
    // Three ways to fail follow, each at a different stage: in the handler while rows are being
    // fetched, in preparing, and in executing. Five ordinary queries come after them, so a
    // statement left behind by any of the eight runs would raise the final count.
    CountingHandler failing;
    failing.throwOnRow = true;
    EXPECT_THROW(Db().Query(t, "select id from items", failing), std::runtime_error);
    EXPECT_THROW(Db().Query(t, "select no_such_column from items", failing), std::runtime_error);
    EXPECT_THROW(Db().ExecuteSQL(t, "insert into switches values (1, 10)"), std::runtime_error);
    for (int i = 0; i < 5; ++i) {
        VIBDataHandlerParameter rows;
        Db().Query(t, "select id from items", rows);
    }
    Db().Rollback(t);
    EXPECT_EQ(OpenStatements(), before);
}

// The free SQL window runs any text through Query: only a SELECT gives rows.
// A procedure call and an INSERT with RETURNING run, their outputs unread.
TEST_F(Queries, OnlyASelectGivesRowsToTheHandler) {
    Run("create table outputs (n integer)");
    // The procedure has both an output and a side effect: double_it(4) returns 8 and inserts 4.
    // The row it leaves proves that it ran although its output is not read.
    Run("create procedure double_it (n integer) returns (twice integer) as begin twice = 2 * n; "
        "insert into outputs values (:n); end");
    VIBTransaction t = Db().StartTransaction();
    struct Case {
        const char* sql;
        bool changes;
        int rows;
    };
    for (const Case& c : {Case{"execute procedure double_it(4)", true, 0},
                          Case{"insert into outputs values (5) returning n", true, 0},
                          Case{"select n from outputs order by n", false, 2}}) {
        CountingHandler handler;
        // The flag is cleared by hand because all cases share one transaction; otherwise the
        // SELECT would find it still set by the INSERT before it.
        t.changed = false;
        Db().Query(t, c.sql, handler);
        EXPECT_EQ(handler.rows, c.rows) << c.sql;
        EXPECT_EQ(handler.setColumns, c.rows > 0 ? 1 : 0) << c.sql;
        EXPECT_EQ(t.changed, c.changes) << c.sql;
    }
    Db().Commit(t);
    // One row from the procedure and one from the INSERT, so neither statement ran twice or was
    // skipped.
    EXPECT_EQ(Select("select count(*) from outputs").GetValue(0, 0).AsInt64(), 2);
}

// Texts the server refuses reach the caller (the free SQL window's error
// box, an import's log) in the direct queries' forms, with the server's
// words; the transaction stays as it was. Statements that only an immediate
// execution takes (CREATE DATABASE) are among them, and SET TRANSACTION is
// refused inside the open transaction.
TEST_F(Queries, RefusedTextsSayWhatAndKeepTheTransaction) {
    // "runtime" for a std::runtime_error, else the message of the VException.
    struct Case {
        // query and execute hold the expected kind of error for each form. They mirror each other:
        // for a text that fails in preparing, Query gives a standard error and ExecuteSQL a
        // VException, and for one that fails in executing it is the other way round.
        const char* sql;
        const wchar_t* query;
        const wchar_t* execute;
        const char* words;
    };
    VIBTransaction t = Db().StartTransaction();
    // This update sets the changed flag before anything is refused, so the loop can tell that a
    // refusal neither clears the flag nor replaces the transaction.
    Db().ExecuteSQL(t, "update items set id = id where id = 1");
    const std::uint32_t handle = t.GetHandle();
    const size_t open = Db().GetOpenTransactionCount();
    const wchar_t* const failed = L"Не удалось выполнить запрос.";
    for (const Case& c : {Case{"select no_such_column from items", L"runtime", failed, "NO_SUCH_COLUMN"},
                          Case{"create database '/tmp/never.fdb'", L"runtime", failed, ""},
                          Case{"set transaction", failed, L"runtime", ""},
                          Case{"", L"Подготовка пустого запроса!.", L"Подготовка пустого запроса!.", ""}}) {
        for (int form = 0; form < 2; ++form) {
            const std::string what = std::string(form == 0 ? "Query: " : "ExecuteSQL: ") + c.sql;
            std::wstring kind, text;
            try {
                CountingHandler handler;
                if (form == 0)
                    Db().Query(t, c.sql, handler);
                else
                    Db().ExecuteSQL(t, c.sql);
                ADD_FAILURE() << what;
            } catch (const VException& e) {
                kind = e.GetMessage();
                text = e.GetDescription();
            } catch (const std::runtime_error& e) {
                kind = L"runtime";
                text = UTF8ToWString(e.what());
            }
            EXPECT_EQ(kind, form == 0 ? c.query : c.execute) << what;
            EXPECT_NE(text.find(UTF8ToWString(c.words)), std::wstring::npos) << what << ": " << WStringToUTF8(text);
            // The same handle, the flag and the number of open transactions together show that the
            // refused text neither ended this transaction nor started another one.
            EXPECT_EQ(t.GetHandle(), handle) << what;
            EXPECT_TRUE(t.changed) << what;
            EXPECT_EQ(Db().GetOpenTransactionCount(), open) << what;
        }
    }
    Db().Rollback(t);
}

// Every run of a direct query is logged with its text and timed once: a
// text run twice shows twice, a refused one too.
TEST_F(Queries, DirectQueriesLogTheirTextAtEveryRun) {
    VIBTransaction t = Db().StartTransaction();
    LogCapture log;
    const char* const select = "select id from items where id = 1";
    const char* const update = "update items set id = id where id = 2";
    const char* const refused = "select no_such_column from items";
    for (int run = 0; run < 2; ++run) {
        VIBDataHandlerParameter rows;
        Db().Query(t, select, rows);
        Db().ExecuteSQL(t, update);
        // The counted form takes wide text but must log the same line as ExecuteSQL, so both fall
        // under the updates counted below.
        Db().ExecuteSQLCounted(t, DbTextToWString(update));
        EXPECT_THROW(Db().Query(t, refused, rows), std::runtime_error);
    }
    size_t selects = 0, updates = 0, refusals = 0, timings = 0;
    for (const std::wstring& line : log.Lines(100)) {
        // Each comparison adds 1 or 0. The line must begin with the whole statement followed by
        // the transaction handle, so a statement quoted within some other line is not counted.
        selects += line.rfind(DbTextToWString(select) + L" [0x", 0) == 0;
        updates += line.rfind(DbTextToWString(update) + L" [0x", 0) == 0;
        refusals += line.rfind(DbTextToWString(refused) + L" [0x", 0) == 0;
        timings += line.rfind(L"[", 0) == 0 && line.find(L"sec.]") != std::wstring::npos;
    }
    EXPECT_EQ(selects, 2u);
    // ExecuteSQL and ExecuteSQLCounted each run the update twice, which makes 4. With two selects
    // and two refusals that is 8 runs, and so 8 timing lines.
    EXPECT_EQ(updates, 4u);
    EXPECT_EQ(refusals, 2u);
    EXPECT_EQ(timings, 8u);
    Db().Rollback(t);
}

TEST_F(Queries, StatementPrimitives) {
    Run("create table prim (n integer)");
    std::uint32_t statement = 0;
    Db().AllocateStatement(&statement);
    EXPECT_NE(statement, 0u);
    try {
        // A handle in use is refused, since overwriting it would lose the only reference to a
        // statement that the server still holds.
        Db().AllocateStatement(&statement);
        ADD_FAILURE();
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Не удалось выделить память под запрос.\nNot NULL.");
    }
    // Two descriptors are needed: out receives the output columns when the statement is prepared,
    // and in describes the parameters.
    std::vector<char> outBytes(XSQLDA_LENGTH(1), 0), inBytes(XSQLDA_LENGTH(1), 0);
    XSQLDA* out = reinterpret_cast<XSQLDA*>(outBytes.data());
    XSQLDA* in = reinterpret_cast<XSQLDA*>(inBytes.data());
    out->version = in->version = SQLDA_VERSION1;
    out->sqln = in->sqln = 1;

    VIBTransaction t = Db().StartTransaction();
    VIBTransaction none;
    struct Case {
        VIBTransaction* transaction;
        const char* sql;
        const wchar_t* message;
    };
    // The three refused attempts use the same allocated handle, which must still be good for the
    // successful preparation further down.
    for (const Case& c : {Case{&t, "", L"Подготовка пустого запроса!."},
                          Case{&none, "insert into prim values (?)", L"Нет активной транзакции."},
                          Case{&t, "insert into no_such_table values (?)", L"Не удалось подготовить запрос."}}) {
        try {
            Db().PrepareStatement(*c.transaction, &statement, c.sql, ibapi::Opaque(out));
            ADD_FAILURE() << c.sql;
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage(), c.message);
        }
    }
    EXPECT_THROW(Db().PrepareStatement(t, nullptr, "x", ibapi::Opaque(out)), std::runtime_error);

    Db().PrepareStatement(t, &statement, "insert into prim values (?)", ibapi::Opaque(out));
    // Only after preparing does the server know the parameters. DescribeBind reports how many
    // there are in sqld, here 1; the buffers for their values are left to the caller.
    Db().DescribeBind(&statement, ibapi::Opaque(in));
    ASSERT_EQ(in->sqld, 1);
    ISC_LONG number = 0;
    ISC_SHORT indicator = 0;
    // In the client interface an odd type code means that a NULL indicator comes with the value.
    // The indicator stays 0, so the number is taken as not NULL.
    in->sqlvar[0].sqltype = SQL_LONG + 1;
    in->sqlvar[0].sqldata = reinterpret_cast<char*>(&number);
    in->sqlvar[0].sqlind = &indicator;
    // The descriptor points at number itself, so the loop counter is the bound value and each
    // round sends the current one without binding again. The rows 1, 2 and 3 give the sum 6
    // checked at the end.
    for (number = 1; number <= 3; ++number) Db().ExecuteStatement(t, &statement, ibapi::Opaque(in));
    EXPECT_TRUE(t.changed);
    Db().FreeStatement(&statement);
    // Freeing also resets the handle to 0, which makes the variable fit for another
    // AllocateStatement.
    EXPECT_EQ(statement, 0u);
    Db().Commit(t);
    EXPECT_EQ(Select("select sum(n) from prim").GetValue(0, 0).AsInt64(), 6);
}

}  // namespace
