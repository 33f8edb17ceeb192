// The frame of the KVL-P conversion loaders: values, select texts, kept-ID
// lists and the delete of what a file no longer holds.
#include <gtest/gtest.h>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/kvlpconvert/kvlpconvertmerge.h"
#include "implib/kvlpconvert/kvlpconvertway.h"
#include "implib/common/rowsetxmlreader.h"
#include "implib/kvlpconvertfixture.h"

using namespace implibtest;

namespace {

// The number of markers in each "not in" group of a kept-ID list.
std::vector<size_t> Groups(const std::wstring& list) {
    // Cuts the list at the separator between two "not in" groups and counts the markers of each
    // piece. For "?, ?) and ID not in (?" the result is {2, 1}.
    const std::wstring separator = L") and ID not in (";
    std::vector<size_t> groups;
    size_t start = 0;
    for (;;) {
        const size_t end = list.find(separator, start);
        // The last group has no separator after it, so end is npos and substr takes the rest of
        // the list.
        const std::wstring group = list.substr(start, end == std::wstring::npos ? end : end - start);
        // Counting starts at 1 because n markers have n - 1 commas between them. An empty list
        // would therefore also count as one marker, so the case of zero IDs has to be compared as
        // text and not through this function.
        size_t count = 1;
        for (size_t at = group.find(L", "); at != std::wstring::npos; at = group.find(L", ", at + 2)) ++count;
        groups.push_back(count);
        if (end == std::wstring::npos) return groups;
        start = end + separator.size();
    }
}

}  // namespace

TEST(KvlpConvertFrame, KeptIdGroupsHoldAtMost1499) {
    // A group is full at 1499 markers and the rest moves on to the next one: 1500 gives 1499 + 1,
    // and 3000 gives 1499 + 1499 + 2.
    const struct {
        size_t ids;
        std::vector<size_t> groups;
    } cases[] = {{1, {1}}, {1499, {1499}}, {1500, {1499, 1}}, {3000, {1499, 1499, 2}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ids);
        EXPECT_EQ(Groups(KVLPKeptIdMarkers(c.ids)), c.groups);
    }
    EXPECT_EQ(KVLPKeptIdMarkers(2), L"?, ?");
    EXPECT_EQ(KVLPKeptIdMarkers(0), L"");
}

TEST(KvlpConvertFrame, SelectTextsCompareMissingValuesAsNotDistinct) {
    using Value = VKVLPSqlValue;
    // The kind of value picks the comparison. Integers and texts keep the "=" of their condition,
    // while a null or a lookup, which may find no row, has it replaced by IS NOT DISTINCT FROM,
    // because "= NULL" matches no row in SQL. The spacing before a kept "=" stays as given.
    const VKVLPStatementText select =
        KVLPSelect(L"TPL_SWITCH", {{L"tpl_switch_period_id=", Value::Integer(5)},
                                   {L"enu_switch_dir_id = ", Value::Integer(-1)},
                                   {L"num = ", Value::Text(L"1'2")},
                                   {L"km = ", Value::Null()},
                                   {L"enu_cross_mark_id=",
                                    Value::Lookup(L"(select 1 from rdb$database where 1=?)", {std::int64_t(1)})}});
    EXPECT_EQ(select.text,
              L"select ID from TPL_SWITCH where (tpl_switch_period_id=? and enu_switch_dir_id = ? and num = ? "
              L"and km IS NOT DISTINCT FROM ? and enu_cross_mark_id IS NOT DISTINCT FROM (select 1 from "
              L"rdb$database where 1=?))");
    // Describe appends the bound values in the order of their markers, the lookup's own 1 last.
    // The apostrophe in '1'2' is not doubled, so this text is for reading and cannot be run as
    // SQL.
    EXPECT_EQ(select.Describe(), select.text + L" [5, -1, '1'2', NULL, 1]");
    // A "?" inside a value is data: only the format's marks are filled.
    const VKVLPStatementText insert =
        KVLPStatement(L"values(?, ?, '', ?)",
                      {Value::Integer(1), Value::Text(L"?"), Value::Expression(L"(select 2 from rdb$database)")});
    // The quoted '' belongs to the format and takes no value. The expression is written into the
    // text itself, so the three values fill three marks but leave two markers.
    EXPECT_EQ(insert.text, L"values(?, ?, '', (select 2 from rdb$database))");
    // The expression adds nothing here, and the text "?" stays an ordinary bound value.
    EXPECT_EQ(insert.bound, (std::vector<VKVLPBound>{std::int64_t(1), std::wstring(L"?")}));
}

TEST(KvlpConvertFrame, RowValuesAreCheckedBeforeTheyReachSql) {
    PackageFolder folder;
    // The attributes cover a signed number, one just above the 32-bit maximum of 2147483647,
    // decimals with a point, an exponent or a comma, a trailing space, an empty value, and texts
    // with characters that mean something in SQL.
    const std::string path = folder.Write("kv_vus.xml", RowsetXml({{{"I", "+12"},
                                                                    {"BIG", "2147483648"},
                                                                    {"DEC", "12.5"},
                                                                    {"EXP", "-1.5e3"},
                                                                    {"COMMA", "12,5"},
                                                                    {"SPACE", "12 "},
                                                                    {"EMPTY", ""},
                                                                    {"T", "O'Neil"},
                                                                    {"SQL", "1) or (1=1"}}}));
    VRowsetXmlReader reader(StringToWString(path), L"");
    const VKVLPRow row(reader);
    using Bound = std::vector<VKVLPBound>;
    // A leading plus sign is accepted, and the value is bound as a 64-bit integer.
    EXPECT_EQ(row.Integer(L"I").bound, Bound{std::int64_t(12)});
    EXPECT_EQ(row.Decimal(L"DEC").bound, Bound{12.5});
    EXPECT_EQ(row.Decimal(L"EXP").bound, Bound{-1500.0});
    EXPECT_EQ(row.Text(L"T").bound, Bound{std::wstring(L"O'Neil")});
    // The text that looks like SQL comes back unchanged as a bound value, so it cannot alter the
    // statement around it.
    EXPECT_EQ(row.Text(L"SQL").bound, Bound{std::wstring(L"1) or (1=1")});
    for (const wchar_t* present : {L"I", L"DEC", L"T"}) EXPECT_EQ(row.Text(present).text, L"?");
    EXPECT_EQ(row.RequiredInteger(L"I"), 12);
    for (const wchar_t* missing : {L"NONE"}) {
        // An absent attribute binds std::monostate, the null value, and sets mayBeNull.
        // RequiredInteger has no null to return and throws instead.
        EXPECT_EQ(row.Integer(missing).bound, Bound{std::monostate()});
        EXPECT_TRUE(row.Integer(missing).mayBeNull);
        EXPECT_EQ(row.Decimal(missing).bound, Bound{std::monostate()});
        EXPECT_EQ(row.Text(missing).bound, Bound{std::monostate()});
        EXPECT_THROW(row.RequiredInteger(missing), VKVLPValueError);
    }
    // BIG fails although integers are bound with 64 bits, so the accepted range is narrower than
    // the bound type. EMPTY fails too: a present but empty attribute is an error, not a null like
    // an absent one.
    for (const wchar_t* bad : {L"BIG", L"DEC", L"COMMA", L"SPACE", L"EMPTY", L"T", L"SQL"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(row.Integer(bad), VKVLPValueError);
    }
    // DEC is not in this list because 12.5 is a valid decimal, but "12,5" is refused: the decimal
    // separator is a point.
    for (const wchar_t* bad : {L"COMMA", L"SPACE", L"EMPTY", L"T", L"SQL"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(row.Decimal(bad), VKVLPValueError);
    }
}

class KvlpConvertDelete : public KvlpConvertTest {};

// A kept-ID list with more markers than one statement takes is deleted by several,
// with the same result.
TEST_F(KvlpConvertDelete, AKeptListOverTheStatementLimitDeletesInSeveralStatements) {
    const std::wstring wayId = AddWay(L"30320", L"1");
    auto context = Context();
    std::wstring period;
    ASSERT_TRUE(KVLP_FindOrCreatePeriod(*context, period, L"30320 - 1", L"APR_CHAM_JOINT_PERIOD"));
    // One server-side block inserts 12000 rows with start_km 0 to 11999, which spares 12000
    // separate statements. Since start_km is different in each row, sorting by it gives a fixed
    // order.
    Exec(L"execute block as declare i integer = 0; begin while (i < 12000) do begin "
         L"insert into APR_CHAM_JOINT(apr_cham_joint_period_id, start_km, start_m, end_km, end_m) values(" +
         period + L", :i, 0, :i, 10); i = i + 1; end end");
    // Another period's rows are never touched.
    std::wstring other;
    ASSERT_TRUE(KVLP_FindOrCreatePeriod(*context, other, L"30320 - 2", L"APR_CHAM_JOINT_PERIOD"));
    Exec(L"insert into APR_CHAM_JOINT(apr_cham_joint_period_id, start_km, start_m, end_km, end_m) values(" + other +
         L", 1, 0, 1, 10)");

    const std::vector<std::wstring> all =
        Column(L"select ID from APR_CHAM_JOINT where apr_cham_joint_period_id = " + period + L" order by start_km");
    ASSERT_EQ(all.size(), 12000u);
    std::vector<std::int64_t> kept;
    // The rows are sorted by start_km, so the first 11500 are those with start_km below 11500, the
    // same rows the merge's select finds. The other 500 are left for the delete.
    for (size_t i = 0; i < 11500; ++i) kept.push_back(std::stoll(all[i]));
    const VKVLPMergeTarget target = {
        L"APR_CHAM_JOINT", L"apr_cham_joint_period_id",
        L"DELETE from APR_CHAM_JOINT where (ID not in (?)) and apr_cham_joint_period_id = ?",
        L"DELETE FROM APR_CHAM_JOINT where apr_cham_joint_period_id = ?"};
    VKVLPTableMerge merge(*context, target, period, L"30320 - 1");
    // One row that equals many stored rows keeps them all.
    dbtest::LogCapture log;
    // The "order by" is needed because the kept IDs are compared below as an ordered list.
    merge.Merge({L"select ID from APR_CHAM_JOINT where (apr_cham_joint_period_id=? and start_km < 11500) order by "
                 L"start_km",
                 {std::stoll(period)},
                 {}},
                {});
    ASSERT_EQ(merge.KeptIds(), kept);
    // Finding several IDs for one row is logged as an error with the row count, but the merge goes
    // on and keeps them.
    ASSERT_EQ(log.Lines(4).size(), 1u);
    EXPECT_EQ(log.Lines(4)[0].find(L"ERROR: 2 or more IDs found. RowsCount=11500; Query=\"select ID from "), 0u);
    const std::vector<VKVLPStatementText> statements = merge.DeleteStatements();
    // Guards the test itself: if the limit rose above 11500 markers, the case would no longer
    // reach the path for long lists.
    EXPECT_GT(kept.size(), VKVLPTableMerge::kMaxKeptMarkers);
    EXPECT_GT(statements.size(), 0u);
    // The statements name the rows to remove with "ID in" and not the rows to keep. A "not in"
    // list cannot be divided between statements, since each one would delete the rows kept by the
    // others.
    for (const VKVLPStatementText& statement : statements) {
        // One marker is taken by the period, so a statement can name at most 1499 IDs.
        EXPECT_LE(statement.bound.size(), 1500u);
        EXPECT_EQ(statement.text.find(L"DELETE FROM APR_CHAM_JOINT where apr_cham_joint_period_id = ? and ID in ("),
                  0u);
    }
    // Only after this call is the table compared: the 500 rows outside the kept list are gone and
    // the rest remain in their order.
    merge.Finish();
    EXPECT_EQ(Column(L"select ID from APR_CHAM_JOINT where apr_cham_joint_period_id = " + period +
                     L" order by start_km"),
              std::vector<std::wstring>(all.begin(), all.begin() + 11500));
    EXPECT_EQ(Value(L"select count(*) from APR_CHAM_JOINT where apr_cham_joint_period_id = " + other), L"1");
}
