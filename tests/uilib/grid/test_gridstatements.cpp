// Filling the grid's statement templates and the row editor's lookup queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "uilib/grid/gridstatements.h"

namespace {

// Checks how statement templates become SQL text with question marks and a list of bound values.
// Each case fills a template from a row of cell texts and turns the result into one line, the SQL
// first and the values after it, so that text, order and kind are compared together. Row
// statements take new and old cells by column number or name, and lookup queries take fields by
// number. What cannot be resolved stays in the text as it was, except a bare value that is not a
// number, which throws.
std::string Narrow(const std::wstring& text) { return wxString(text).utf8_string(); }

// The text as it is sent, then each value: a text in brackets as it is,
// NULL, or a number.
std::string Shown(const VBoundSql& sql) {
    // The kinds are marked differently so that a value of the wrong kind fails the comparison: the
    // text 5 is shown as [5], the whole number 5 as 5, and the floating-point 5 as ~5.000000.
    std::wstring shown = sql.text;
    for (const VSqlValue& value : sql.values) {
        shown += L" | ";
        // get_if gives null when the value holds another type, so the chain falls through to NULL
        // when none of the three fits.
        if (const auto* text = std::get_if<std::wstring>(&value))
            shown += L"[" + *text + L"]";
        else if (const auto* whole = std::get_if<std::int64_t>(&value))
            shown += std::to_wstring(*whole);
        else if (const auto* number = std::get_if<double>(&value))
            shown += L"~" + std::to_wstring(*number);
        else
            shown += L"NULL";
    }
    return Narrow(shown);
}

// Eleven columns, so that the two-digit column numbers are reached.
const std::vector<std::wstring> kColumnNames = {L"T.ID",   L"T.NAME", L"T.A",   L"T.AB", L"T.X4", L"T.X5",
                                         L"T.X6",   L"T.X7",   L"T.X8",  L"T.X9", L"T.TEN"};

// Columns that are not listed stay empty texts. A column number must be below the number of names,
// 11, as it is used as an index unchecked.
std::vector<std::wstring> RowOf(std::initializer_list<std::pair<size_t, std::wstring>> cells) {
    std::vector<std::wstring> row(kColumnNames.size());
    for (const auto& [column, text] : cells) row[column] = text;
    return row;
}

TEST(RowStatements, PlaceholdersOfEveryForm) {
    // Column 5 is left out on purpose, as the empty cell that becomes NULL in an insert, while
    // column 2 holds two blanks, which are kept as a text.
    const auto fresh = RowOf({{0, L"5"}, {1, L"Кривая"}, {2, L"  "}, {3, L"ab"}, {10, L"десять"}, {4, L"0"}});
    // Column 2 is left out here: an empty old cell is bound as an empty text, since in SQL a
    // comparison with NULL is never true and the row would not be found.
    const auto old = RowOf({{0, L"4"}, {1, L"Старое"}, {3, L"7"}, {10, L"ten"}});
    // withNew and withOld choose which rows are handed over, and bareOld allows the old form
    // without quotes.
    struct Case {
        const wchar_t* name;
        std::wstring statement;
        bool withNew, withOld, bareOld;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"insert: a text, and NULL for an empty cell", L"insert into T values ('$NEW_#0', '$NEW_#5')", true, false,
         false, L"insert into T values (?, ?) | [5] | NULL"},
        {L"blanks are kept", L"values ('$NEW_#2')", true, false, false, L"values (?) | [  ]"},
        {L"column 10 is not column 1 followed by 0", L"set a='$NEW_#10', b='$NEW_#1'", true, false, false,
         L"set a=?, b=? | [десять] | [Кривая]"},
        {L"a leading zero names no column", L"'$NEW_#01'", true, false, false, L"'$NEW_#01'"},
        {L"a column beyond the row stays", L"'$NEW_#11' '$OLD_#99'", true, true, false, L"'$NEW_#11' '$OLD_#99'"},
        {L"old: an empty text stays a text, never NULL", L"where a='$OLD_#0' and b='$OLD_#2'", false, true, false,
         L"where a=? and b=? | [4] | []"},
        {L"update: new and old in one statement", L"set NAME='$NEW_#1' where ID='$OLD_#0'", true, true, false,
         L"set NAME=? where ID=? | [Кривая] | [4]"},
        {L"only the lists given are filled", L"set NAME='$NEW_#1' where ID='$OLD_#0'", false, true, false,
         L"set NAME='$NEW_#1' where ID=? | [4]"},
        {L"named forms, matched exactly", L"'$NEW_T.NAME' '$OLD_T.NAME' '$NEW_t.name' '$NEW_T.AB'", true, true,
         false, L"? ? '$NEW_t.name' ? | [Кривая] | [Старое] | [ab]"},
        {L"compared with a literal, a text of its own", L"('$OLD_#1'='' or N='$OLD_#1')", false, true, false,
         L"(cast(? as varchar(32765))='' or N=?) | [Старое] | [Старое]"},
        {L"a placeholder is a whole literal", L"'x$NEW_#0' '$NEW_#0 '", true, false, false, L"'x$NEW_#0' '$NEW_#0 '"},
        {L"bare old name in a delete, the longest name first", L"where ID=$OLD_T.ID and AB=$OLD_T.AB", false, true,
         true, L"where ID=? and AB=? | 4 | 7"},
        {L"bare form only in deletes", L"where ID=$OLD_T.ID", false, true, false, L"where ID=$OLD_T.ID"},
        {L"a quoted named old form in a delete", L"where N='$OLD_T.NAME'", false, true, true,
         L"where N=? | [Старое]"},
        {L"the template's own markers keep their values in order",
         L"update T set NAME='$NEW_#1' where ID='$OLD_#0' and W=(select id from W where code=?)", true, true, false,
         L"update T set NAME=? where ID=? and W=(select id from W where code=?) | [Кривая] | [4] | [way]"},
        {L"a quoted name or a literal is not a marker", L"select 'a?' as \"b?\" from T where c=?", false, false,
         false, L"select 'a?' as \"b?\" from T where c=? | [way]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        // Every case passes the extra value "way", but it shows up only where the template has a
        // question mark of its own outside quotes. The order of the values must follow the order
        // of the markers in the text.
        VRowStatementTexts texts;
        texts.names = &kColumnNames;
        // A null pointer means the list is not given, and its placeholders then stay in the
        // statement unchanged.
        texts.newTexts = c.withNew ? &fresh : nullptr;
        texts.oldTexts = c.withOld ? &old : nullptr;
        texts.bareOld = c.bareOld;
        // A template's own marker has the value "way".
        EXPECT_EQ(Shown(FillRowStatement({c.statement, {std::wstring(L"way")}}, texts)), Narrow(c.expected));
    }
}

TEST(RowStatements, SubstitutedTextsAreValuesAndNeverScannedAgain) {
    // The cells themselves look like placeholders and contain quotes. If a filled text were
    // scanned again, '$NEW_#0' in column 1 would turn into O'Brien; it must arrive as the value it
    // is.
    const auto fresh = RowOf({{0, L"O'Brien"}, {1, L"'$NEW_#0'"}, {2, L"'$OLD_#0'"}});
    const auto old = RowOf({{0, L"it's"}, {1, L"'$NEW_#2'"}});
    VRowStatementTexts texts;
    texts.names = &kColumnNames;
    texts.newTexts = &fresh;
    texts.oldTexts = &old;
    EXPECT_EQ(Shown(FillRowStatement(L"set A='$NEW_#0', B='$NEW_#1', C='$NEW_#2' where A='$OLD_#0' and B='$OLD_#1'",
                                     texts)),
              Narrow(L"set A=?, B=?, C=? where A=? and B=? | [O'Brien] | ['$NEW_#0'] | ['$OLD_#0'] | [it's] | "
                     L"['$NEW_#2']"));
}

TEST(RowStatements, BareOldValueMustBeANumber) {
    VRowStatementTexts texts;
    texts.names = &kColumnNames;
    texts.bareOld = true;
    // Digits with an optional sign give a whole number; a point or an exponent gives a
    // floating-point one, so 1e3 is 1000.0 and not the whole number 1000.
    const std::pair<const wchar_t*, VSqlValue> numbers[] = {
        {L"12", std::int64_t(12)}, {L"-3", std::int64_t(-3)}, {L"+4.5", 4.5},
        {L".5", 0.5},              {L"1e3", 1000.0},          {L"2.5E-2", 0.025}};
    for (const auto& [text, number] : numbers) {
        SCOPED_TRACE(Narrow(text));
        const auto old = RowOf({{0, text}});
        // The row lives for one pass of the loop only, so the pointer is set again each time.
        texts.oldTexts = &old;
        // Comparing through Shown checks the kind as well as the amount, because only
        // floating-point values get the ~ mark.
        EXPECT_EQ(Shown(FillRowStatement(L"ID=$OLD_T.ID", texts)), Shown(VBoundSql(L"ID=?", {number})));
    }
    // The whole text has to be a number, so one that merely starts with digits, such as 1; or 1e,
    // is refused. An empty cell is refused too and does not become NULL.
    for (const wchar_t* text : {L"", L"1 or 1=1", L"1;", L"abc", L"1e", L"-", L"1.2.3"}) {
        SCOPED_TRACE(Narrow(text));
        const auto old = RowOf({{0, text}});
        texts.oldTexts = &old;
        try {
            FillRowStatement(L"delete from T where ID=$OLD_T.ID", texts);
            ADD_FAILURE() << "the text went into the statement";
        } catch (const VException& e) {
            EXPECT_EQ(e.GetMessage(), L"Значение без кавычек должно быть числом.");
            // The description names the column and repeats the refused text, so for an empty cell
            // it ends after the colon and blank.
            EXPECT_EQ(e.GetDescription(), std::wstring(L"T.ID: ") + text);
        }
    }
}

TEST(LookupQueries, WholeDigitRunNamesTheFieldAndTheLiteralBecomesAValue) {
    // Twelve fields make 11 the last valid number, so '%12' is just beyond the end and stays as
    // written.
    std::vector<std::wstring> fields(12);
    fields[0] = L"77 - Дорога";
    fields[1] = L"один";
    fields[2] = L"O'Hara";
    fields[10] = L"десять";
    struct Case {
        const wchar_t* query;
        const wchar_t* expected;
    };
    // All digits after the percent sign are taken together, so '%10' is field 10 and not field 1
    // followed by 0. A literal becomes one value even with several fields in it: '%1%2' gives один
    // and O'Hara joined. A doubled quote in the literal becomes a single one in the value. A
    // percent sign without digits is plain text.
    const Case cases[] = {
        {L"select name from ADM_NOD where code='%0'", L"select name from ADM_NOD where code=? | [77 - Дорога]"},
        {L"where a='%1' and b='%10'", L"where a=? and b=? | [один] | [десять]"},
        {L"where c='%2'", L"where c=? | [O'Hara]"},
        {L"where d='%12' and e='%99999999999'", L"where d='%12' and e='%99999999999'"},
        {L"100% and %x and %", L"100% and %x and %"},
        {L"'%1%2' || 'it''s %1'", L"? || ? | [одинO'Hara] | [it's один]"},
        {L"where n=%1", L"where n=? | [один]"},
        {L"where w=? and c='%1'", L"where w=? and c=? | [way] | [один]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Shown(FillLookupQuery({c.query, {std::wstring(L"way")}}, fields)), Narrow(c.expected));
}

}  // namespace
