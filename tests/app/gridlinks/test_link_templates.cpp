// Every SQL text that the grid links hand to their grids compiles against the
// passport database made by the program's own creation path: the templates
// are filled as the links and the grids fill them, markers in place of the
// keys and cell texts, prepared on the server without running and given
// their values.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "baselib/exceptions.h"
#include "common/dbfixture.h"
#include "dblib/dblib.h"
#include "uilib/grid/gridstatements.h"
#include "app/gridlinks/grid_templates.h"

namespace {

using gridtemplates::Template;
using Key = VLinkKey;

// A cell text of the kind a link reads for the key.
std::wstring KeySample(Key key) {
    switch (key) {
        case Key::PeriodStart: return L"2020-01-01";
        case Key::Way: return L"1";
        case Key::Direction: return L"10101";
        case Key::Road: return L"77";
        case Key::Nod: return L"01";
        case Key::DistanceCode: return L"05";
        case Key::DistanceName: return L"ПЧ-5";
        case Key::Pchu: return L"1";
        case Key::Pd: return L"2";
        case Key::Station: return L"12345";
        case Key::Park: return L"Главный";
        case Key::StationWay: return L"3";
        case Key::ObjectText: return L"Н1 Светофор";
        case Key::Variant: return L"Вариант 1";
        case Key::ProjectStartKm: return L"100";
        case Key::ProjectEndKm: return L"110";
        case Key::TrainType: return L"Сапсан";
        case Key::CurveStartKm: return L"100";
        case Key::CurveStartM: return L"250";
    }
    return L"?";
}

// A cell text of a column of the given SQL type.
std::wstring CellSample(std::int16_t type) {
    switch (type) {
        case VSQL_TYPE_DATE:
        case VSQL_TIMESTAMP: return L"2020-01-01";
        case VSQL_TYPE_TIME: return L"12:00:00";
        case VSQL_TEXT:
        case VSQL_VARYING: return L"Текст";
        default: return L"1";
    }
}

size_t SlotCount(const std::wstring& text) {
    size_t n = 0;
    for (size_t at = text.find(L"%s"); at != std::wstring::npos; at = text.find(L"%s", at + 2)) ++n;
    return n;
}

// The column numbers of the "'$NEW_#n'" and "'$OLD_#n'" placeholders.
std::set<size_t> PlaceholderColumns(const std::wstring& text) {
    std::set<size_t> columns;
    for (const wchar_t* mark : {L"'$NEW_#", L"'$OLD_#"})
        for (size_t at = text.find(mark); at != std::wstring::npos; at = text.find(mark, at + 1))
            columns.insert(std::stoul(text.substr(at + 7)));
    return columns;
}

// What the program sends: the link's keys and the grid's cell texts (empty
// ones when asked, as for empty cells) or the row editor's fields bound to
// the markers that take their places.
VBoundSql Sent(const Template& t, const std::vector<std::int16_t>& types, bool emptyCells) {
    std::map<VLinkKey, std::wstring> keys;
    for (const VLinkKey key : t.keys) keys[key] = KeySample(key);
    const VBoundSql linked = FormatLinkText({t.text, t.keys}, keys);
    if (t.kind.rfind("lookup", 0) == 0) return FillLookupQuery(linked, std::vector<std::wstring>(20, L"77 - Дорога"));
    std::vector<std::wstring> cells, fresh;
    for (const std::int16_t type : types) {
        cells.push_back(CellSample(type));
        fresh.push_back(emptyCells ? L"" : CellSample(type));
    }
    VRowStatementTexts texts;
    texts.newTexts = &fresh;
    texts.oldTexts = &cells;
    return FillRowStatement(linked, texts);
}

std::string TestName(const Template& t) {
    std::string name = t.grid + "_" + t.kind;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

class GridTemplates : public ::testing::TestWithParam<Template> {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<dbtest::ServerFolder>();
        db_ = dbtest::NewPassportDatabase("", folder_->File("passport.fdb"));
    }
    static void TearDownTestSuite() {
        types_.clear();
        db_.reset();
        folder_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(db_ && db_->IsConnected());
        t_ = db_->StartTransaction();
    }
    void TearDown() override {
        if (t_.IsActive()) db_->Rollback(t_);
    }

    // The result types of the grid's SELECT: the types of the cells whose
    // texts fill the placeholders. None when the SELECT does not compile.
    std::vector<std::int16_t> GridTypes(const std::string& grid) {
        auto found = types_.find(grid);
        if (found != types_.end()) return found->second;
        std::vector<std::int16_t> types;
        for (const auto& t : gridtemplates::GridTemplates()) {
            if (t.grid != grid || t.kind != "select") continue;
            try {
                types = db_->CheckStatement(t_, Sent(t, {}, false).text);
            } catch (const VException&) {
            }
        }
        return types_[grid] = types;
    }

    static std::unique_ptr<dbtest::ServerFolder> folder_;
    static std::shared_ptr<VIBDatabase> db_;
    static std::map<std::string, std::vector<std::int16_t>> types_;
    VIBTransaction t_;
};
std::unique_ptr<dbtest::ServerFolder> GridTemplates::folder_;
std::shared_ptr<VIBDatabase> GridTemplates::db_;
std::map<std::string, std::vector<std::int16_t>> GridTemplates::types_;

TEST_P(GridTemplates, CompilesAgainstTheSchema) {
    const Template& t = GetParam();
    ASSERT_EQ(SlotCount(t.text), t.keys.size()) << "the table gives a key for every \"%s\" slot";
    const std::vector<std::int16_t> types = t.kind.rfind("lookup", 0) == 0 ? std::vector<std::int16_t>{}
                                                                            : GridTypes(t.grid);
    if (t.kind != "select" && t.kind.rfind("lookup", 0) != 0) {
        EXPECT_FALSE(types.empty()) << "the grid's SELECT gives the cell types";
        for (size_t column : PlaceholderColumns(t.text))
            EXPECT_LT(column, types.size()) << "placeholder of a column that the grid's SELECT does not have";
    }

    for (const bool emptyCells : {false, true}) {
        if (emptyCells && t.text.find(L"'$NEW_#") == std::wstring::npos) continue;
        const VBoundSql sql = Sent(t, types, emptyCells);
        EXPECT_EQ(sql.text.find(L'%'), std::wstring::npos) << "a slot or field left in the text";
        EXPECT_EQ(sql.text.find(L"$NEW_"), std::wstring::npos) << "a placeholder left in the text";
        std::wstring error;
        try {
            VIBSqlStatement statement(db_, t_, sql.text);
            BindSqlValues(statement, sql.values);
        } catch (const VException& e) {
            error = e.GetFullText();
        }
        EXPECT_EQ(error, L"") << t.grid << " " << t.kind << (emptyCells ? " (empty cells)" : "");
    }
}

INSTANTIATE_TEST_SUITE_P(Links, GridTemplates, ::testing::ValuesIn(gridtemplates::GridTemplates()),
                         [](const ::testing::TestParamInfo<Template>& info) { return TestName(info.param); });

// Every grid has its four templates, named once each.
TEST(GridTemplateTable, EveryGridHasItsFourTemplatesOnce) {
    std::map<std::string, std::multiset<std::string>> kinds;
    for (const auto& t : gridtemplates::GridTemplates()) kinds[t.grid].insert(t.kind);
    for (const auto& [grid, seen] : kinds) {
        for (const char* kind : {"select", "insert", "update", "delete"}) EXPECT_EQ(seen.count(kind), 1u) << grid << " " << kind;
        for (const auto& kind : seen) EXPECT_EQ(seen.count(kind), 1u) << grid << " " << kind;
    }
}

}  // namespace
