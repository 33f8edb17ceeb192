// Prepared INSERT statements with named parameters.
#include "dblib/statement.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "dblib/dbtext.h"
#include "dblib/ibapi.h"

namespace {

const wchar_t* const Error = L"Ошибка!";

// Ends the call with a VSimpleException that carries the place of the failed check; the macro
// below passes the file and line of its own use, so the location names the check and not this
// helper.
[[noreturn]] void Fail(const char* source, int line, const wchar_t* description) {
    throw VSimpleException(Error, description, source, line);
}
#define STATEMENT_FAIL(description) Fail(__FILE__, __LINE__, (description))

const wchar_t* const NoSuchParam = L"VIBStatement: такого параметра не существует";
const wchar_t* const NotNullable = L"VIBStatement: параметр не может быть NULL";
const wchar_t* const TooLong = L"VIBStatement: строка превышает максимальную длину параметра";
const wchar_t* const WrongType = L"VIBStatement: тип параметра не совпадает с объявленным";

// Element of a store; before Init the stores are empty.
template <typename T>
T& At(std::vector<T>& store, size_t position) {
    // A setter or getter called before Init ends here with std::out_of_range instead of touching
    // memory that was not yet laid out.
    if (position >= store.size()) throw std::out_of_range("invalid vector subscript");
    return store[position];
}
template <typename T>
const T& At(const std::vector<T>& store, size_t position) {
    if (position >= store.size()) throw std::out_of_range("invalid vector subscript");
    return store[position];
}

std::string Join(const std::vector<std::string>& items) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
    return text;
}

// Builds a zeroed descriptor area with one XSQLVAR for each parameter. XSQLDA_LENGTH already
// includes the fixed header, and room for at least one entry is kept even for a count of 0.
std::vector<char> MakeArea(size_t count) {
    std::vector<char> bytes(XSQLDA_LENGTH(std::max<size_t>(count, 1)), 0);
    ibapi::Sqlda(bytes)->version = SQLDA_VERSION1;
    // sqln tells the client library how many entries it may fill, and Bind later takes its loop
    // bound from the same field.
    ibapi::Sqlda(bytes)->sqln = ISC_SHORT(count);
    return bytes;
}

// A failure to convert or write the text is swallowed, so callers may log between database calls,
// and inside a catch block, without losing the result or the error at hand.
void WriteLog(int level, const std::string& text) {
    try {
        GetLog().Write(VLogRecord(DbTextToWString(text), level));
    } catch (...) {
        // Logging never fails a statement.
    }
}

template <typename T>
void AppendNumber(std::string& out, T value) {
    // 32 characters are enough for any 64-bit integer, which takes 20 at most with its sign.
    char digits[32];
    out.append(digits, std::to_chars(digits, digits + sizeof(digits), value).ptr);
}

// A number as a narrow stream writes it by default: six significant digits,
// the exponent form where needed.
void AppendDefault(std::string& out, double value) {
    char digits[32];
    // 0.5 gives "0.5" and 1234567 gives "1.23457e+06", so a logged number may show fewer digits
    // than the stored one.
    out.append(digits, std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::general, 6).ptr);
}

}  // namespace

// The calls have an order: declare the parameters with the Add methods, call Init once, then set
// values and call Exec, as often as needed. Values stay in the buffers between runs until they are
// set again. The transaction comes as a plain pointer that Init and Exec dereference, so it has to
// outlive those calls, while the shared database pointer keeps the connection object there for the
// destructor.
VIBStatement::VIBStatement(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction,
                           const std::string& table)
    : database_(std::move(database)), transaction_(transaction), table_(table) {}

VIBStatement::~VIBStatement() {
    // After a disconnect the server has released the statement already.
    if (statement_ != 0 && database_ && database_->IsConnected()) {
        // An exception must not leave a destructor, so a failed release is dropped.
        try {
            database_->FreeStatement(&statement_);
        } catch (...) {
        }
    }
}

// Declares one parameter. Only Output goes to the RETURNING side; any other kind lands among the
// inputs, and Bind refuses one it does not know. The order of the calls matters: names gives the
// order of the columns, of the question marks and of the XSQLVAR entries. Parameters have to be
// declared before Init, since buffers are bound only there.
void VIBStatement::Add(const std::string& name, std::int32_t kind, std::int16_t type, std::int16_t length,
                       std::int16_t scale) {
    Direction& direction = kind == Output ? out_ : in_;
    direction.names.push_back(name);
    Param param;
    param.kind = kind;
    param.type = type;
    param.length = length;
    param.scale = scale;
    direction.params.emplace(name, param);  // a second declaration leaves the first in force
}

void VIBStatement::AddShortParam(const std::string& name, std::int32_t kind) { Add(name, kind, SQL_SHORT, 0, 0); }
void VIBStatement::AddLongParam(const std::string& name, std::int32_t kind) { Add(name, kind, SQL_LONG, 0, 0); }
// A decimal number is kept as a scaled 32-bit integer: digits 2 gives scale -2, and 1.5 is then
// stored as 150.
void VIBStatement::AddNumericParam(const std::string& name, std::int32_t kind, std::uint8_t digits) {
    Add(name, kind, SQL_LONG, 0, std::int16_t(-int(digits)));
}
void VIBStatement::AddInt64Param(const std::string& name, std::int32_t kind) { Add(name, kind, SQL_INT64, 0, 0); }
void VIBStatement::AddFloatParam(const std::string& name, std::int32_t kind) { Add(name, kind, SQL_FLOAT, 0, 0); }
void VIBStatement::AddDoubleParam(const std::string& name, std::int32_t kind) { Add(name, kind, SQL_DOUBLE, 0, 0); }
void VIBStatement::AddDateParam(const std::string& name, std::int32_t kind) { Add(name, kind, SQL_TYPE_DATE, 0, 0); }
// The length given here and in AddVarcharParam holds only until Init; Bind puts the length the
// server describes in its place.
void VIBStatement::AddTextParam(const std::string& name, std::int32_t kind, std::int16_t length) {
    Add(name, kind, SQL_TEXT, length, 0);
}
void VIBStatement::AddVarcharParam(const std::string& name, std::int32_t kind, std::int16_t length) {
    Add(name, kind, SQL_VARYING, length, 0);
}

// Builds the text and keeps its two fixed ends in head_ and returning_, from which GetQueryText
// puts together the same statement with values. Inputs A and B with output ID on table T give
// "INSERT INTO T(A, B) values(?, ?) RETURNING ID".
std::string VIBStatement::InsertText() {
    head_ = "INSERT INTO " + table_ + "(" + Join(in_.names) + ") values(";
    returning_ = out_.names.empty() ? "" : " RETURNING " + Join(out_.names);
    return head_ + Join(std::vector<std::string>(in_.names.size(), "?")) + ")" + returning_;
}

// Prepares the statement and binds its buffers. initialised_ is set only as the last step, so Exec
// refuses a statement whose Init failed halfway; once a handle was allocated, another Init is
// refused too, by the check of statement_ below.
void VIBStatement::Init() {
    if (initialised_) STATEMENT_FAIL(L"VIBStatement: повторная инициализация недопустима!");
    if (table_.empty()) STATEMENT_FAIL(L"VIBStatement: Не установлена таблица");
    if (in_.names.empty()) STATEMENT_FAIL(L"VIBStatement: Нет входных параметров");
    if (!transaction_) throw DB_NULL_POINTER();

    query_ = InsertText();

    in_.area = MakeArea(in_.names.size());
    // An empty output area stands for a statement without RETURNING; the code below and Exec
    // choose their path by it.
    out_.area = out_.names.empty() ? std::vector<char>() : MakeArea(out_.names.size());

    if (statement_ != 0) throw V_SIMPLE_EXCEPTION(L"Не удалось выделить память под запрос.\nNot NULL.", L"");
    database_->AllocateStatement(&statement_);
    database_->PrepareStatement(*transaction_, &statement_, query_.c_str(), ibapi::Opaque(in_.area));
    // The server describes the column behind each question mark. Bind takes the buffer sizes of
    // text parameters from the sqllen left here, so describing has to come before binding.
    database_->DescribeBind(&statement_, ibapi::Opaque(in_.area));
    if (!out_.area.empty()) database_->Describe(&statement_, ibapi::Opaque(out_.area));

    Bind(in_);
    std::string log = "VIBStatement.Init(";
    // The handle in the log line lets the lines of Exec be matched with the query they belong to,
    // as those lines give only the values.
    AppendHex(log);
    log += "): query=\"" + query_ + "\"; in_sqlda size=";
    AppendNumber(log, ibapi::Sqlda(in_.area)->sqln);
    log += ";";
    if (!out_.area.empty()) {
        Bind(out_);
        log += " out_sqlda size=";
        AppendNumber(log, ibapi::Sqlda(out_.area)->sqln);
        log += ";";
    }
    WriteLog(ibapi::kStatementLogLevel, log);
    initialised_ = true;
}

// Gives each XSQLVAR a buffer of the declared type and, where the parameter may be NULL, an
// indicator. It goes over the parameters twice: first to count how many elements each store needs,
// then to fill the stores and hand their addresses to the descriptor. The counts of the first pass
// have to match the push_back calls of the second.
void VIBStatement::Bind(Direction& direction) {
    XSQLDA* area = ibapi::Sqlda(direction.area);
    const size_t count = size_t(std::max<ISC_SHORT>(area->sqln, 0));
    Stores& s = direction.stores;
    // Every store holds exactly what it gets, so no bound address moves.
    size_t indicators = 0, shorts = 0, longs = 0, int64s = 0, floats = 0, doubles = 0, dates = 0, texts = 0,
           varchars = 0;
    for (size_t i = 0; i < count && i < direction.names.size(); ++i) {
        auto found = direction.params.find(direction.names[i]);
        if (found == direction.params.end()) continue;
        const Param& p = found->second;
        // Outputs get an indicator as well, because the server may return NULL in any of them.
        if (p.kind != Input) ++indicators;
        switch (p.type) {
            case SQL_SHORT: ++shorts; break;
            case SQL_LONG: ++longs; break;
            case SQL_INT64: ++int64s; break;
            case SQL_FLOAT: ++floats; break;
            case SQL_DOUBLE: ++doubles; break;
            case SQL_TYPE_DATE: ++dates; break;
            case SQL_TEXT: ++texts; break;
            case SQL_VARYING: ++varchars; break;
            default: break;
        }
    }
    // Without the exact reserve a later push_back could reallocate a store and leave the sqldata
    // and sqlind pointers set earlier dangling. For the same reason no store may grow after Bind.
    s.indicators.reserve(indicators);
    s.shorts.reserve(shorts);
    s.longs.reserve(longs);
    s.int64s.reserve(int64s);
    s.floats.reserve(floats);
    s.doubles.reserve(doubles);
    s.dates.reserve(dates);
    s.texts.reserve(texts);
    s.varchars.reserve(varchars);

    for (size_t i = 0; i < count; ++i) {
        XSQLVAR* var = &area->sqlvar[i];
        Param* p = nullptr;
        if (i < direction.names.size()) {
            auto found = direction.params.find(direction.names[i]);
            if (found != direction.params.end()) p = &found->second;
        }
        if (p) {
            switch (p->type) {
                case SQL_VARYING: case SQL_TEXT: case SQL_DOUBLE: case SQL_FLOAT: case SQL_LONG:
                case SQL_SHORT: case SQL_TYPE_DATE: case SQL_INT64: break;
                default: STATEMENT_FAIL(L"VIBStatement: SQLTYPE не поддерживается");
            }
        }
        if (!p) STATEMENT_FAIL(L"VIBStatement: xsvar or param = NULL!");
        if (p->kind != Input && p->kind != NullableInput && p->kind != Output)
            STATEMENT_FAIL(L"VIBStatement: wrong ptype");

        // In an XSQLVAR the lowest bit of sqltype says that sqlind is in use: SQL_LONG is 496, and
        // 497 is the same type with an indicator. The declared type replaces the described one, so
        // the server converts between it and the column's type.
        var->sqltype = ISC_SHORT(p->kind == Input ? p->type : p->type + 1);
        // Adds one zero element to the store, remembers its index for the setters and getters, and
        // points the descriptor at it. The type of zero decides the width, so it has to match the
        // store's element type.
        auto fixed = [&](auto& store, auto zero) {
            store.push_back(zero);
            p->store = store.size() - 1;
            var->sqldata = reinterpret_cast<ISC_SCHAR*>(&store.back());
            // The buffer is of the declared type, whatever the column's own.
            var->sqllen = ISC_SHORT(sizeof(zero));
        };
        switch (p->type) {
            case SQL_SHORT: fixed(s.shorts, std::int16_t(0)); break;
            case SQL_LONG: fixed(s.longs, std::int32_t(0)); break;
            case SQL_INT64: fixed(s.int64s, std::int64_t(0)); break;
            case SQL_FLOAT: fixed(s.floats, 0.0f); break;
            case SQL_DOUBLE: fixed(s.doubles, 0.0); break;
            case SQL_TYPE_DATE: fixed(s.dates, std::int32_t(0)); break;
            // The buffer is as long as the server's sqllen and filled with spaces, the padding of
            // a CHAR value; SetText later changes only the first byte.
            case SQL_TEXT: {
                s.texts.emplace_back(size_t(std::max<ISC_SHORT>(var->sqllen, 0)), ' ');
                p->store = s.texts.size() - 1;
                var->sqldata = s.texts.back().data();
                p->length = var->sqllen;
                break;
            }
            case SQL_VARYING: {
                // The byte count and room for sqllen bytes.
                s.varchars.emplace_back(size_t(std::max<ISC_SHORT>(var->sqllen, 0)) + 2, '\0');
                p->store = s.varchars.size() - 1;
                var->sqldata = s.varchars.back().data();
                // The server's length takes the place of the declared one, and SetVarchar checks
                // against it. With 50 declared and an sqllen of 20, the buffer has 22 bytes and a
                // value may have 20.
                p->length = var->sqllen;
                break;
            }
        }
        // The indicator starts at 0, which means not NULL, so a nullable input that is never set
        // goes to the server as the zero or blank value of its buffer.
        if (p->kind != Input) {
            s.indicators.push_back(0);
            p->indicator = s.indicators.size() - 1;
            var->sqlind = &s.indicators.back();
        } else {
            var->sqlind = nullptr;
        }
    }
}

// Looks among the inputs only, so the name of an output counts as unknown here; FindOutput does
// the reverse for the getters.
VIBStatement::Param& VIBStatement::FindInput(const std::string& name) {
    auto found = in_.params.find(name);
    if (found == in_.params.end()) STATEMENT_FAIL(NoSuchParam);
    return found->second;
}

const VIBStatement::Param& VIBStatement::FindOutput(const std::string& name) const {
    auto found = out_.params.find(name);
    if (found == out_.params.end()) STATEMENT_FAIL(NoSuchParam);
    return found->second;
}

// Settles the NULL state for the setters and tells whether there is a value to store. A nullable
// input gets its indicator, -1 for NULL and 0 otherwise, so a value set after a NULL clears it. A
// parameter without an indicator refuses NULL.
bool VIBStatement::Prepare(Param& param, bool null) {
    if (param.kind == NullableInput) {
        At(in_.stores.indicators, param.indicator) = std::int16_t(null ? -1 : 0);
        return !null;
    }
    if (null) STATEMENT_FAIL(NotNullable);
    return true;
}

// The typed setters share one course: find the input, compare the declared type, let Prepare deal
// with NULL, then write into the bound buffer. The type has to match exactly, since it names the
// store that p.store indexes. With null set the value is ignored and the old one stays in the
// buffer behind the indicator.
void VIBStatement::SetShort(const std::string& name, std::int16_t value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_SHORT) STATEMENT_FAIL(WrongType);
    if (Prepare(p, null)) At(in_.stores.shorts, p.store) = value;
}

void VIBStatement::SetLong(const std::string& name, std::int32_t value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_LONG) STATEMENT_FAIL(WrongType);
    if (Prepare(p, null)) At(in_.stores.longs, p.store) = value;
}

// Stores a decimal number as a scaled integer. The range check is written as a negation so that
// NaN, for which both comparisons are false, is refused as well. For NULL the check is skipped, as
// the value is not used.
void VIBStatement::SetNumeric(const std::string& name, double value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_LONG) STATEMENT_FAIL(WrongType);
    // The scale is negative or zero, so -p.scale is the number of decimals: 1.256 with scale -2
    // becomes 125.6 and is rounded to 126. With two decimals the largest value that fits is
    // 21474836.47.
    const double scaled = std::round(value * std::pow(10.0, -p.scale));
    // Checked before anything changes, so a refused number leaves the value as it was.
    if (!null && !(scaled >= double(std::numeric_limits<std::int32_t>::min()) &&
                   scaled <= double(std::numeric_limits<std::int32_t>::max())))
        STATEMENT_FAIL(L"VIBStatement: число вне диапазона параметра");
    if (Prepare(p, null)) At(in_.stores.longs, p.store) = std::int32_t(scaled);
}

void VIBStatement::SetInt64(const std::string& name, std::int64_t value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_INT64) STATEMENT_FAIL(WrongType);
    if (Prepare(p, null)) At(in_.stores.int64s, p.store) = value;
}

void VIBStatement::SetFloat(const std::string& name, float value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_FLOAT) STATEMENT_FAIL(WrongType);
    if (Prepare(p, null)) At(in_.stores.floats, p.store) = value;
}

void VIBStatement::SetDouble(const std::string& name, double value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_DOUBLE) STATEMENT_FAIL(WrongType);
    if (Prepare(p, null)) At(in_.stores.doubles, p.store) = value;
}

// The value is the server's own day number (ISC_DATE), written as it is; AppendValues decodes it
// the same way.
void VIBStatement::SetDate(const std::string& name, std::int32_t value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_TYPE_DATE) STATEMENT_FAIL(WrongType);
    if (Prepare(p, null)) At(in_.stores.dates, p.store) = value;
}

void VIBStatement::SetText(const std::string& name, char value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_TEXT) STATEMENT_FAIL(WrongType);
    // After Init p.length is the server's length, so this also keeps the write to element 0 inside
    // the buffer.
    if (p.length < 1) STATEMENT_FAIL(TooLong);
    if (Prepare(p, null)) At(At(in_.stores.texts, p.store), 0) = DbTextForServer(std::string(1, value))[0];
}

void VIBStatement::SetVarchar(const std::string& name, const std::string& value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_VARYING) STATEMENT_FAIL(WrongType);
    // The size is compared before Prepare runs, so a value that is too long leaves both the buffer
    // and the NULL state as they were. The check applies even when null is set.
    if (p.length < 0 || value.size() > size_t(p.length)) STATEMENT_FAIL(TooLong);
    if (!Prepare(p, null)) return;
    std::vector<char>& buffer = At(in_.stores.varchars, p.store);
    const std::uint16_t count = std::uint16_t(value.size());
    // A VARYING buffer begins with a two-byte length in the machine's byte order, and the text
    // follows from offset 2.
    std::memcpy(buffer.data(), &count, 2);
    // A zero byte ends the copy; the rest of the counted bytes are zero.
    const size_t copied = std::min(value.size(), std::strlen(value.c_str()));
    // Clears what a longer earlier value left. A five-byte value "ab", zero byte, "cd" is then
    // sent with count 5 as "ab" and three zero bytes.
    std::fill(buffer.begin() + 2, buffer.end(), '\0');
    std::memcpy(buffer.data() + 2, DbTextForServer(value).data(), copied);
}

// Works for a nullable input of any type, since only the indicator changes. After a NULL, a value
// set by one of the setters resets it.
void VIBStatement::SetNull(const std::string& name) {
    Param& p = FindInput(name);
    if (p.kind == Input) STATEMENT_FAIL(NotNullable);
    At(in_.stores.indicators, p.indicator) = -1;
}

// Runs the statement with the values now in the buffers. With outputs the server writes the
// RETURNING row straight into the bound output buffers, where GetLong and IsNull find it until the
// next run.
void VIBStatement::Exec() {
    if (!initialised_) STATEMENT_FAIL(L"VIBStatement: перед выполнением запрос нужно инициализировать!");
    std::string head = "VIBStatement.Exec(";
    head.reserve(128);
    AppendHex(head);
    head += "): in_params=(";
    // The inputs are put into text before the run, so the catch blocks can log them with the
    // failure.
    AppendValues(head, in_);
    head += ");";
    try {
        if (!transaction_) throw DB_NULL_POINTER();
        if (!out_.area.empty()) {
            database_->ExecuteStatement2(*transaction_, &statement_, ibapi::Opaque(in_.area), ibapi::Opaque(out_.area));
            // The outputs are known only after the run, so this line is written then; without
            // outputs the line is written before it.
            std::string line = head + " out_params=(";
            AppendValues(line, out_);
            line += ");";
            WriteLog(ibapi::kStatementLogLevel, line);
        } else {
            WriteLog(ibapi::kStatementLogLevel, head);
            database_->ExecuteStatement(*transaction_, &statement_, ibapi::Opaque(in_.area));
        }
    } catch (const VException& e) {
        WriteLog(1, head);
        // A new exception is thrown with the same texts and location; a more derived type does not
        // survive, so callers can catch only VException here and std::runtime_error below.
        throw VException(e.GetMessage(), e.GetDescription(), e.GetLocation());
    } catch (const std::exception& e) {
        WriteLog(1, head);
        throw std::runtime_error(e.what());
    }
}

// Reads an output of the last Exec. A scaled number is refused, because the raw integer would be
// wrong by a power of ten, and NULL is an error, so ask IsNull first where the column may be
// empty.
std::int32_t VIBStatement::GetLong(const std::string& name) const {
    const Param& p = FindOutput(name);
    if (p.type != SQL_LONG || p.scale != 0) STATEMENT_FAIL(WrongType);
    if (At(out_.stores.indicators, p.indicator) == -1) STATEMENT_FAIL(L"VIBStatement: параметр = NULL");
    return At(out_.stores.longs, p.store);
}

bool VIBStatement::IsNull(const std::string& name) const {
    const Param& p = FindOutput(name);
    return At(out_.stores.indicators, p.indicator) == -1;
}

// The statement with the current input values in place of the question marks, for example "INSERT
// INTO T(A, B) values(1, 'x')". It is a text for reading; Exec sends query_ with bound values.
std::string VIBStatement::GetQueryText() const {
    std::string text = head_;
    AppendValues(text, in_);
    return text + ")" + returning_;
}

// Direction 0 writes the inputs, any other number the outputs.
void VIBStatement::Log(std::ostream& stream, int direction) const {
    std::string text;
    AppendValues(text, direction == 0 ? in_ : out_);
    stream << text;
}

// Writes the values in the order of declaration, separated by commas. The indicator is looked at
// first, since the buffer of a NULL parameter may still hold an earlier value.
void VIBStatement::AppendValues(std::string& out, const Direction& direction) const {
    const Stores& s = direction.stores;
    for (size_t i = 0; i < direction.names.size(); ++i) {
        if (i) out += ", ";
        const Param& p = direction.params.at(direction.names[i]);
        if (p.kind != Input && At(s.indicators, p.indicator) == -1) {
            out += "NULL";
            continue;
        }
        switch (p.type) {
            case SQL_VARYING: {
                const std::vector<char>& buffer = At(s.varchars, p.store);
                std::uint16_t count = 0;
                std::memcpy(&count, buffer.data(), 2);
                out += '\'';
                // The count is held to the room in the buffer, so a larger one cannot make the log
                // read past its end.
                out.append(buffer.data() + 2, std::min<size_t>(count, buffer.size() - 2));
                out += '\'';
                break;
            }
            case SQL_TEXT: {
                const std::vector<char>& buffer = At(s.texts, p.store);
                out += '\'';
                out.append(buffer.begin(), buffer.end());
                out += '\'';
                break;
            }
            case SQL_DOUBLE: AppendDefault(out, At(s.doubles, p.store)); break;
            case SQL_FLOAT: AppendDefault(out, At(s.floats, p.store)); break;
            case SQL_LONG:
                // Undoes the scaling of SetNumeric: 150 with scale -2 is written as 1.5. The six
                // significant digits apply here too, so 1234567 with scale -2 appears as 12345.7.
                if (p.scale != 0)
                    AppendDefault(out, double(At(s.longs, p.store)) / std::pow(10.0, -p.scale));
                else
                    AppendNumber(out, At(s.longs, p.store));
                break;
            case SQL_SHORT: AppendNumber(out, At(s.shorts, p.store)); break;
            case SQL_INT64: AppendNumber(out, At(s.int64s, p.store)); break;
            case SQL_TYPE_DATE: {
                ISC_DATE date = At(s.dates, p.store);
                std::tm tm{};
                isc_decode_sql_date(&date, &tm);
                // tm counts years from 1900 and months from 0. Nothing is padded, so 5 March 2024
                // reads 2024.3.5.
                AppendNumber(out, tm.tm_year + 1900);
                out += '.';
                AppendNumber(out, tm.tm_mon + 1);
                out += '.';
                AppendNumber(out, tm.tm_mday);
                break;
            }
            default: STATEMENT_FAIL(L"VIBStatement.Log: wrong type!");
        }
    }
}

void VIBStatement::AppendHex(std::string& out) const {
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof(digits), statement_, 16).ptr);
}
