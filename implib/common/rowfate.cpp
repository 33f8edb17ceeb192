/*
 * Runs an import's insert and, when the server refuses it for a key clash, works out which kind of
 * row stood in its way. Store notes the table's run mark before the first insert, and after a
 * clash lets ClashFate ask Holds about rows from before the run and then about the run's own.
 * Holds turns the insert's own text into a select of IDs, binds the same values and sorts the IDs
 * found by the mark. The marks and the prepared look-ups stay in the VRowFates object, so they
 * hold for one transaction's work. The remaining functions put the outcome into words and counts.
 */
#include "implib/common/rowfate.h"

#include <cctype>
#include <set>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/identityclash.h"

// The generator's name is the catalogue's, not a value from outside; the
// block reads it and quotes it itself.
const char* const kIdentityValueSql =
    "execute block (table_name varchar(63) = ?) returns (identity_value bigint) as "
    "declare generator varchar(63); "
    "begin "
    "select trim(RDB$GENERATOR_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :table_name and "
    "RDB$FIELD_NAME = 'ID' and RDB$IDENTITY_TYPE is not null into :generator; "
    "if (generator is not null) then "
    "execute statement 'select gen_id(\"' || replace(generator, '\"', '\"\"') || '\", 0) from RDB$DATABASE' "
    "into :identity_value; "
    "suspend; "
    "end";

namespace {

// The word has to be given in capitals, since only the text's letters are raised before comparing.
// A text that ends inside the word does not match, and what follows the word is not looked at.
bool StartsWithWord(const std::string& text, size_t at, const char* word) {
    size_t i = 0;
    for (; word[i]; ++i)
        if (at + i >= text.size() ||
            std::toupper(static_cast<unsigned char>(text[at + i])) != static_cast<unsigned char>(word[i]))
            return false;
    return true;
}

size_t SkipSpace(const std::string& text, size_t at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    return at;
}

// The items of a parenthesised list that opens at `at`, split at the
// commas outside nested parentheses and quoted literals, trimmed; `at` ends
// after the closing parenthesis. False for a list that does not close.
bool ReadList(const std::string& text, size_t& at, std::vector<std::string>& items) {
    at = SkipSpace(text, at);
    if (at >= text.size() || text[at] != '(') return false;
    // The scan starts on the opening parenthesis itself, which takes the depth to 1; only commas
    // at that depth part the items. "(a, f(b, c))" gives "a" and "f(b, c)".
    int depth = 0;
    bool quoted = false;
    size_t start = at + 1;
    for (size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote inside a literal needs no case of its own: the first one closes the
            // literal and the second opens it again at once.
            if (c == '\'') quoted = false;
            continue;
        }
        if (c == '\'') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' || (c == ',' && depth == 1)) {
            // The depth falls only for a parenthesis, as the test stops at a comma. A nested one
            // leaves the depth above 0 and stays part of its item; the outermost brings it to 0
            // and ends the last item.
            if (c == ')' && --depth > 0) continue;
            const size_t from = SkipSpace(text, start);
            size_t to = i;
            while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1]))) --to;
            items.push_back(text.substr(from, to - from));
            start = i + 1;
            if (c == ')') {
                at = i + 1;
                return true;
            }
        }
    }
    // Items read before the text ran out stay in the vector, so a caller must drop it on false, as
    // ParseInsert does.
    return false;
}

// The parts of "INSERT INTO T (columns) VALUES (values) ...", the values
// as written; none for any other text or for lists of unequal length.
struct InsertParts {
    std::string table;
    std::vector<std::string> columns;
    std::vector<std::string> values;
};
// Reads the text from left to right with one position, each step starting where the last one
// ended. An "INSERT INTO T SELECT ..." fails at the first ReadList, which finds no parenthesis
// after the table. What follows the list of values is not read.
std::optional<InsertParts> ParseInsert(const std::string& text) {
    size_t at = SkipSpace(text, 0);
    if (!StartsWithWord(text, at, "INSERT")) return std::nullopt;
    at = SkipSpace(text, at + 6);
    if (!StartsWithWord(text, at, "INTO")) return std::nullopt;
    at = SkipSpace(text, at + 4);
    InsertParts parts;
    // The name ends at a space or at the parenthesis, so "T(ID)" and "T (ID)" both give "T", kept
    // in the letter case it was written in.
    const size_t tableStart = at;
    while (at < text.size() && text[at] != '(' && !std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    parts.table = text.substr(tableStart, at - tableStart);
    if (parts.table.empty() || !ReadList(text, at, parts.columns)) return std::nullopt;
    at = SkipSpace(text, at);
    if (!StartsWithWord(text, at, "VALUES")) return std::nullopt;
    at += 6;
    if (!ReadList(text, at, parts.values) || parts.values.size() != parts.columns.size()) return std::nullopt;
    return parts;
}

std::wstring OtherValuesText(const std::wstring& place) {
    return place + L": строка не занесена: в базе данных для этого места уже записаны другие значения";
}

std::wstring RepeatedRowText(const std::wstring& place, const wchar_t* where) {
    return place + L": строка повторяет уже занесённую строку " + where + L" и ещё раз не занесена";
}

}  // namespace

// The order of the questions settles a row that matches both ways: one stored before the run wins,
// and the fate is Present.
VRowFate ClashFate(const std::function<bool(VStoredWhen)>& holds) {
    if (holds(VStoredWhen::BeforeRun)) return VRowFate::Present;
    if (holds(VStoredWhen::InRun)) return VRowFate::Repeated;
    return VRowFate::OtherValues;
}

// Takes only the fates a store can end in; older and badNumbers have no fate and are left for
// others to raise. A stored row counts nowhere.
void VRowTally::Add(VRowFate fate) {
    switch (fate) {
        case VRowFate::Present: ++present; break;
        case VRowFate::Repeated: ++repeated; break;
        case VRowFate::OtherValues: ++otherValues; break;
        case VRowFate::Stored: break;
    }
}

std::wstring WithRowTally(const std::wstring& counts, const VRowTally& tally, const wchar_t* where) {
    std::wstring text = counts;
    // A count of 0 adds nothing, so a run without such rows gets its counts back unchanged.
    const auto clause = [&](std::int64_t count, const std::wstring& words) {
        if (count > 0) text += L", " + words + L": " + std::to_wstring(count);
    };
    clause(tally.present, L"уже были в базе");
    clause(tally.repeated, std::wstring(L"повторяются в ") + where);
    clause(tally.otherValues, L"в базе другие значения");
    clause(tally.older, L"не новее версии в базе");
    clause(tally.badNumbers, L"с ошибочным числом");
    return text;
}

std::wstring RowPlaceText(const std::wstring& file, const std::wstring& direction, const std::wstring& way,
                          const std::wstring& where) {
    std::wstring text = file;
    // The comma goes in front of a piece only when something stands before it, so an empty file
    // name leaves no leading comma.
    const auto part = [&](const std::wstring& piece) {
        if (piece.empty()) return;
        if (!text.empty()) text += L", ";
        text += piece;
    };
    // A way takes its direction into the same piece; a direction gets a piece of its own only when
    // there is no way.
    if (!way.empty())
        part(L"путь " + way + (direction.empty() ? L"" : L" направления " + direction));
    else if (!direction.empty())
        part(L"направление " + direction);
    part(where);
    return text;
}

std::wstring PointPlaceText(std::int64_t km, std::int64_t m) {
    return std::to_wstring(km) + L" км " + std::to_wstring(m) + L" м";
}

std::wstring StretchPlaceText(std::int64_t startKm, std::int64_t startM, std::int64_t endKm, std::int64_t endM) {
    return PointPlaceText(startKm, startM) + L" – " + PointPlaceText(endKm, endM);
}

void TellRowFate(VRowFate fate, const std::wstring& place, const VFateReport& report, const wchar_t* where) {
    if (fate != VRowFate::Repeated && fate != VRowFate::OtherValues) return;
    const bool repeated = fate == VRowFate::Repeated;
    const std::wstring text = repeated ? RepeatedRowText(place, where) : OtherValuesText(place);
    VLogStream(repeated ? 2 : 1) << text;
    // The report is optional, and calling an empty std::function would throw.
    if (report) report(repeated ? 'W' : 'E', text);
}

namespace {

// "select <what> from T where c1 is not distinct from v1 and ...".
std::string RowLookUpText(const std::string& what, const std::string& insert) {
    const std::optional<InsertParts> parts = ParseInsert(insert);
    if (!parts) return "";
    std::string text = "select " + what + " from " + parts->table + " where ";
    for (size_t i = 0; i < parts->columns.size(); ++i)
        text += (i ? " and " : "") + parts->columns[i] + " is not distinct from " + parts->values[i];
    return text;
}

}  // namespace

// Markers in the condition come after those of the insert and are numbered on from them. The
// condition is joined as it stands, so one with an outer "or" must bring its own parentheses.
std::string RowMatchText(const std::string& insert, const std::string& condition) {
    const std::string text = RowLookUpText("first 1 1", insert);
    return text.empty() ? text : text + " and " + condition;
}

std::string RowIdsText(const std::string& insert) { return RowLookUpText("ID", insert); }

bool InsertWritesId(const std::string& insert) {
    const std::optional<InsertParts> parts = ParseInsert(insert);
    if (!parts) return false;
    for (const std::string& column : parts->columns)
        if (column.size() == 2 && std::toupper(static_cast<unsigned char>(column[0])) == 'I' &&
            std::toupper(static_cast<unsigned char>(column[1])) == 'D')
            return true;
    return false;
}

// Both functions hold a reference to the statement: it has to outlive the result, and they read
// the text and values it has when they are called, not when this was made.
VRowInsert RowInsertOf(VIBStatement& insert) {
    return {insert.GetTable(), [&insert] { return insert.GetQuery(); },
            [&insert](VIBSqlStatement& match) { insert.BindInputs(match); }};
}

std::string RunMarkText(const std::string& table) { return "select max(ID) from " + table; }

std::string IdsAboveText(const std::string& table) { return "select ID from " + table + " where ID > ?"; }

VSqlTexts RowFateStatementTexts(const VSqlTexts& listed) {
    VSqlTexts texts{{"identity value", DbTextToWString(kIdentityValueSql)}};
    AppendSqlTexts(texts, IdentityClashStatementTexts());
    std::set<std::wstring> done;
    for (const VSqlText& text : listed) {
        const std::string insert = WStringToDbTextQuietly(text.text);
        const std::optional<InsertParts> parts = ParseInsert(insert);
        // The set is reached only for a text that parses. An insert listed twice gives its three
        // look-ups once, under the first name.
        if (!parts || !done.insert(text.text).second) continue;
        texts.push_back({text.name + " run mark", DbTextToWString(RunMarkText(parts->table))});
        texts.push_back({text.name + " rows above the identity", DbTextToWString(IdsAboveText(parts->table))});
        texts.push_back({text.name + " row match", DbTextToWString(RowIdsText(insert))});
    }
    return texts;
}

VRowFates::VRowFates(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction)
    : database_(std::move(database)), transaction_(transaction) {}

VRowFates::~VRowFates() = default;

// With largest 120, identity 100 and the noted IDs 110 and 120, the ID 90 was there before (not
// above 100), so was 110 (noted), while 105 is the run's own and 121 is past the largest. Without
// an identity each ID up to the largest counts as stored before.
bool VRunMark::Before(std::int32_t id) const {
    if (!largest_ || id > *largest_) return false;
    if (!identity_ || id <= *identity_) return true;
    return above_.count(id) > 0;
}

const VRunMark& VRowFates::Mark(const std::string& table) {
    // A table named in either letter case is one table.
    const std::string name = CatalogueName(table);
    // The mark is taken once and then kept: read again later, the largest ID would take in the
    // run's own rows. The reference handed out stays good, as a map does not move its elements.
    auto found = marks_.find(name);
    if (found != marks_.end()) return found->second;
    VRunMark mark;
    // This query stands outside the try below: without the largest ID there is no mark, so its
    // failure goes to the caller.
    mark.largest_ = QueryId(database_, transaction_, DbTextToWString(RunMarkText(table)));
    if (mark.largest_) {
        try {
            // The generator is asked with a step of 0, which gives its value without moving it on.
            VIBSqlStatement identity(database_, transaction_, kIdentityValueSql);
            identity.SetAll(name);
            identity.Execute();
            if (identity.Fetch() && !identity.IsNull(0)) mark.identity_ = identity.GetInt64(0);
            // Only when the largest ID lies above the identity can there be rows to note;
            // otherwise the set stays empty and the table is not read through.
            if (mark.identity_ && *mark.largest_ > *mark.identity_) {
                VIBSqlStatement above(database_, transaction_, IdsAboveText(table));
                above.SetInt64(0, *mark.identity_);
                above.Execute();
                while (above.Fetch()) mark.above_.insert(above.GetInt32(0));
            }
        } catch (const VException& e) {
            // Without the identity the largest ID alone tells the rows apart.
            GetLog().Write(VLogRecord(e.GetFullText(), 4));
            // Both go together. The failure may come halfway through the IDs, and an identity with
            // half a set would take the rows not yet noted for the run's.
            mark.identity_.reset();
            mark.above_.clear();
        }
    }
    return marks_.emplace(name, std::move(mark)).first->second;
}

bool VRowFates::Holds(const VRowInsert& insert, VStoredWhen when) {
    const VRunMark& mark = Mark(insert.table);
    // A table that was empty held nothing before the run, and all it holds is the run's.
    if (when == VStoredWhen::BeforeRun && mark.WasEmpty()) return false;
    const std::string insertText = insert.text();
    // One prepared look-up serves each insert text. The entry is made empty here and filled below,
    // so a failure in between leaves it empty and the next call prepares it anew.
    std::unique_ptr<VIBSqlStatement>& match = matches_[insertText];
    if (!match) {
        const std::string text = RowIdsText(insertText);
        if (text.empty()) V_RUNTIME_ERROR("no INSERT of columns and values: " + insertText);
        match = std::make_unique<VIBSqlStatement>(database_, transaction_, text);
        match->SetTimed(false);
    }
    insert.bind(*match);
    match->Execute();
    const bool before = when == VStoredWhen::BeforeRun;
    // Several rows may hold the same values, some older and some of the run, so the first match
    // does not settle the answer; the search goes on until one falls on the side asked for.
    while (match->Fetch())
        if (mark.Before(match->GetInt32(0)) == before) return true;
    return false;
}

VRowFate VRowFates::Store(const VRowInsert& insert, const std::function<void()>& run) {
    // Rows mostly come table by table; comparing with the last name spares the mark's look-up for
    // each row. The mark has to be taken before run(), or the new row's own ID would count as
    // stored before. The name is set only after Mark succeeds.
    if (insert.table != noted_) {
        Mark(insert.table);
        noted_ = insert.table;
    }
    // Made outside the loop, so that one object sees all the attempts at this row.
    VFreshIdRuns ids(database_, transaction_, insert.table, &idKeys_);
    for (;;) {
        try {
            run();
            return VRowFate::Stored;
        } catch (const VException& e) {
            if (!IsKeyClash(e, insert.table)) {
                // An identity past the top of its range is told in Russian.
                if (!InsertWritesId(insert.text())) ids.Again(e);
                throw;
            }
            // The ID the identity gave is held: the row runs again with a new one.
            if (!InsertWritesId(insert.text()) && ids.Again(e)) continue;
            // Stays empty when either question to Holds fails. A failed look-up is logged and must
            // not take the place of the clash that led to it.
            std::optional<VRowFate> fate;
            try {
                fate = ClashFate([&](VStoredWhen when) { return Holds(insert, when); });
            } catch (const VException& lookup) {
                GetLog().Write(VLogRecord(lookup.GetFullText(), 1));
            } catch (const std::exception& lookup) {
                VLogStream(1) << lookup.what();
            }
            // Without the look-up the refusal goes on as the server gave it.
            if (!fate) throw;
            GetLog().Write(VLogRecord(e.GetFullText(), 4));
            return *fate;
        }
    }
}

VRowFate VRowFates::Store(VIBStatement& insert) {
    return Store(RowInsertOf(insert), [&insert] { insert.Exec(); });
}
