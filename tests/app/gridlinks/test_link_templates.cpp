// Every SQL text that the grid links hand to their grids compiles against the
// passport database made by the program's own creation path: the templates
// are filled as the links and the grids fill them and prepared on the server
// without running.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "baselib/exceptions.h"
#include "common/dbfixture.h"
#include "dblib/value.h"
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

// What the grid puts for a placeholder of a column of the given SQL type.
std::wstring CellSample(std::int16_t type) {
    switch (type) {
        case VSQL_TYPE_DATE:
        case VSQL_TIMESTAMP: return L"'2020-01-01'";
        case VSQL_TYPE_TIME: return L"'12:00:00'";
        case VSQL_TEXT:
        case VSQL_VARYING: return L"'Текст'";
        default: return L"'1'";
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

// The text as it reaches the server: "%s" slots formatted with the keys,
// placeholders replaced by typed cell texts (NEW ones by NULL when asked, as
// for an empty cell), "%0", "%1"... of lookups by a cell text.
std::wstring Fill(const Template& t, const std::vector<std::int16_t>& types, bool newAsNull) {
    std::wstring out;
    size_t slot = 0;
    const std::wstring& s = t.text;
    for (size_t i = 0; i < s.size();) {
        if (s.compare(i, 2, L"%s") == 0) {
            out += KeySample(t.keys.at(slot++));
            i += 2;
        } else if (s.compare(i, 7, L"'$NEW_#") == 0 || s.compare(i, 7, L"'$OLD_#") == 0) {
            size_t end = i + 7;
            while (end < s.size() && iswdigit(s[end])) ++end;
            const size_t column = std::stoul(s.substr(i + 7, end - i - 7));
            if (end >= s.size() || s[end] != L'\'') throw std::runtime_error("unterminated placeholder");
            const bool isNew = s[i + 2] == L'N';
            out += isNew && newAsNull ? L"NULL" : CellSample(column < types.size() ? types[column] : 0);
            i = end + 1;
        } else if (s[i] == L'%' && i + 1 < s.size() && iswdigit(s[i + 1])) {
            out += L"77 - Дорога";
            i += 2;
        } else {
            out += s[i++];
        }
    }
    return out;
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
                types = db_->CheckStatement(t_, Fill(t, {}, false));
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

    for (const bool newAsNull : {false, true}) {
        if (newAsNull && t.text.find(L"'$NEW_#") == std::wstring::npos) continue;
        const std::wstring sql = Fill(t, types, newAsNull);
        std::wstring error;
        try {
            db_->CheckStatement(t_, sql);
        } catch (const VException& e) {
            error = e.GetFullText();
        }
        EXPECT_EQ(error, L"") << t.grid << " " << t.kind << (newAsNull ? " (empty cells)" : "");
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
