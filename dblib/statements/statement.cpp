// Prepared INSERT statements with named parameters.
#include "dblib/statements/statement.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "dblib/client/servererror.h"
#include "dblib/statements/sqlstatement.h"
#include "dblib/text/dbtext.h"

namespace {

// Builds and runs one INSERT whose columns are addressed by name, on top of a positional
// VIBSqlStatement. Columns are declared first; Init then builds the text, prepares it and gives
// each declared column a slot in a typed store. Each setter writes its slot and binds it at once,
// so Exec only runs the statement, reads any RETURNING columns into the output stores and logs the
// values. Values stay in the stores and markers between runs, so a column that is not set again
// goes out with its previous value.
const wchar_t* const Error = L"Ошибка!";

// Marked as not returning, so functions such as FindInput can call it on a failed lookup and use
// the result afterwards without another check.
[[noreturn]] void Fail(const char* source, int line, const wchar_t* description) {
    throw VSimpleException(Error, description, source, line);
}
// A macro and not a function, because the file and line have to be those of the failing check.
#define STATEMENT_FAIL(description) Fail(__FILE__, __LINE__, (description))

const wchar_t* const NoSuchParam = L"VIBStatement: такого параметра не существует";
const wchar_t* const NotNullable = L"VIBStatement: параметр не может быть NULL";
const wchar_t* const TooLong = L"VIBStatement: строка превышает максимальную длину параметра";
const wchar_t* const WrongType = L"VIBStatement: тип параметра не совпадает с объявленным";

// Element of a store; before Init the stores are empty.
template <typename T>
T& At(std::vector<T>& store, size_t position) {
    // An index into a store is checked on every access. A slot used before Init therefore throws
    // std::out_of_range, whatever index its parameter holds.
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
    // The separator goes before every item but the first: A and B give "A, B", and an empty list
    // gives an empty text.
    for (size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
    return text;
}

// The text is in the database encoding and is converted inside the try, so a failed conversion is
// swallowed like a failed write.
void WriteLog(int level, const std::string& text) {
    try {
        GetLog().Write(VLogRecord(DbTextToWString(text), level));
    } catch (...) {
        // Logging never fails a statement.
    }
}

// For integers: 32 characters hold any 64-bit value with its sign, which takes at most 20.
template <typename T>
void AppendNumber(std::string& out, T value) {
    char digits[32];
    out.append(digits, std::to_chars(digits, digits + sizeof(digits), value).ptr);
}

// A number as a narrow stream writes it by default: six significant digits,
// the exponent form where needed.
void AppendDefault(std::string& out, double value) {
    // Digits past the sixth are lost in the log: 1234567.89 is written as 1.23457e+06. The value
    // bound to the statement is not affected.
    char digits[32];
    out.append(digits, std::to_chars(digits, digits + sizeof(digits), value, std::chars_format::general, 6).ptr);
}

}  // namespace

// Only remembers its arguments; nothing is sent to the server before Init. The transaction is not
// owned and must outlive this object. A null one is accepted here and refused by Init.
VIBStatement::VIBStatement(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction,
                           const std::string& table)
    : database_(std::move(database)), transaction_(transaction), table_(table) {}

VIBStatement::~VIBStatement() = default;

// 0 until Init has prepared the statement.
std::uint32_t VIBStatement::GetHandle() const { return sql_ ? sql_->GetHandle() : 0; }

// Output columns go to one list and every other kind to the other. The order of the calls matters:
// it becomes the order of columns in the text, and so the position of each marker or returned
// column.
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
// The value is kept as a scaled 32-bit integer, with the scale negative as the server writes it: 2
// digits give scale -2, and 12.34 is stored as 1234.
void VIBStatement::AddNumericParam(const std::string& name, std::int32_t kind, std::uint8_t digits) {
    Add(name, kind, SQL_LONG, 0, std::int16_t(-int(digits)));
}
void VIBStatement::AddInt64Param(const std::string& name, std::int32_t kind) { Add(name, kind, SQL_INT64, 0, 0); }
void VIBStatement::AddFloatParam(const std::string& name, std::int32_t kind) { Add(name, kind, SQL_FLOAT, 0, 0); }
void VIBStatement::AddDoubleParam(const std::string& name, std::int32_t kind) { Add(name, kind, SQL_DOUBLE, 0, 0); }
void VIBStatement::AddDateParam(const std::string& name, std::int32_t kind) { Add(name, kind, SQL_TYPE_DATE, 0, 0); }
// For an input the length given here holds only until Init, which puts the server's length in its
// place. For an output it sets just the first size of the buffer, since each row read resizes it.
void VIBStatement::AddTextParam(const std::string& name, std::int32_t kind, std::int16_t length) {
    Add(name, kind, SQL_TEXT, length, 0);
}
void VIBStatement::AddVarcharParam(const std::string& name, std::int32_t kind, std::int16_t length) {
    Add(name, kind, SQL_VARYING, length, 0);
}

// Table T with inputs A, B and output ID gives "INSERT INTO T(A, B) values(?, ?) RETURNING ID".
// The parts around the markers are kept in head_ and returning_, so that GetQueryText can put
// values in their place.
std::string VIBStatement::InsertText() {
    head_ = "INSERT INTO " + table_ + "(" + Join(in_.names) + ") values(";
    returning_ = out_.names.empty() ? "" : " RETURNING " + Join(out_.names);
    return head_ + Join(std::vector<std::string>(in_.names.size(), "?")) + ")" + returning_;
}

// Copies the current inputs into another statement. Binding goes by position, so that statement
// must have its markers in the order in which the inputs were declared here. Init must come first,
// because it creates the stores and positions read here.
void VIBStatement::BindInputs(VIBSqlStatement& match) const {
    if (!initialised_) STATEMENT_FAIL(L"VIBStatement: перед выполнением запрос нужно инициализировать!");
    for (const std::string& name : in_.names) Bind(in_.params.at(name), match);
}

// Can succeed only once. The flag is set on the last line, so after an exception on the way Exec
// and BindInputs still refuse to run.
void VIBStatement::Init() {
    if (initialised_) STATEMENT_FAIL(L"VIBStatement: повторная инициализация недопустима!");
    if (table_.empty()) STATEMENT_FAIL(L"VIBStatement: Не установлена таблица");
    if (in_.names.empty()) STATEMENT_FAIL(L"VIBStatement: Нет входных параметров");
    // Must stand before the statement is created, where the pointer is dereferenced.
    if (!transaction_) throw DB_NULL_POINTER();

    query_ = InsertText();
    sql_ = std::make_unique<VIBSqlStatement>(database_, *transaction_, query_);
    // Every row writes its own line to the log instead.
    sql_->SetTimed(false);
    // From here on markers and columns are reached by position alone, so the server must see
    // exactly one marker for each input and one column for each output.
    if (sql_->GetParamCount() != in_.names.size() || sql_->GetColumnCount() != out_.names.size())
        STATEMENT_FAIL(L"VIBStatement: xsvar or param = NULL!");

    // Possible only after the statement is prepared, because the text buffers take their sizes
    // from it.
    MakeStores(in_);
    // A fresh marker is NULL, so the starting values are bound here. An input that is never set
    // goes as zero, blanks or an empty text, and this holds for nullable inputs too, whose
    // indicators start at 0.
    for (const std::string& name : in_.names) Bind(in_.params.at(name));
    std::string log = "VIBStatement.Init(";
    AppendHex(log);
    log += "): query=\"" + query_ + "\"; in_sqlda size=";
    AppendNumber(log, in_.names.size());
    log += ";";
    if (!out_.names.empty()) {
        MakeStores(out_);
        log += " out_sqlda size=";
        AppendNumber(log, out_.names.size());
        log += ";";
    }
    WriteLog(ibapi::kStatementLogLevel, log);
    initialised_ = true;
}

// Gives each parameter its position and a slot in the vector of its type. Slots are kept as
// indexes because the vectors move their elements as they grow. Inputs declared short, long, short
// get positions 0, 1, 2 and slots shorts[0], longs[0], shorts[1].
void VIBStatement::MakeStores(Direction& direction) {
    Stores& s = direction.stores;
    const bool inputs = &direction == &in_;
    for (size_t i = 0; i < direction.names.size(); ++i) {
        Param& p = direction.params.at(direction.names[i]);
        p.position = i;
        switch (p.type) {
            case SQL_SHORT: s.shorts.push_back(0); p.store = s.shorts.size() - 1; break;
            case SQL_LONG: s.longs.push_back(0); p.store = s.longs.size() - 1; break;
            case SQL_INT64: s.int64s.push_back(0); p.store = s.int64s.size() - 1; break;
            case SQL_FLOAT: s.floats.push_back(0); p.store = s.floats.size() - 1; break;
            case SQL_DOUBLE: s.doubles.push_back(0); p.store = s.doubles.size() - 1; break;
            case SQL_TYPE_DATE: s.dates.push_back(0); p.store = s.dates.size() - 1; break;
            case SQL_TEXT:
            // Only inputs have a marker to ask about; outputs keep the declared length.
            case SQL_VARYING: {
                // A text takes as many bytes as the server gives its column.
                p.length = inputs ? sql_->GetParamLength(i) : p.length;
                if (p.type == SQL_TEXT) {
                    // A negative length would turn into a huge size in the conversion, so it is
                    // raised to 0 first.
                    s.texts.emplace_back(size_t(std::max<std::int16_t>(p.length, 0)), ' ');
                    p.store = s.texts.size() - 1;
                } else {
                    // The byte count and room for the bytes.
                    s.varchars.emplace_back(size_t(std::max<std::int16_t>(p.length, 0)) + 2, '\0');
                    p.store = s.varchars.size() - 1;
                }
                break;
            }
            default: STATEMENT_FAIL(L"VIBStatement: SQLTYPE не поддерживается");
        }
        // A plain Input gets no indicator, so its index must not be used. That is why the readers
        // of indicators test the kind first.
        if (p.kind != Input) {
            s.indicators.push_back(0);
            p.indicator = s.indicators.size() - 1;
        }
    }
}

// Copies one input from its slot to the marker at the same position of the target. The stores are
// only read, so one set of values can be bound to several statements.
void VIBStatement::Bind(const Param& p, VIBSqlStatement& target) const {
    const Stores& s = in_.stores;
    if (p.kind != Input && At(s.indicators, p.indicator) == -1) {
        target.SetNull(p.position);
        return;
    }
    switch (p.type) {
        case SQL_SHORT: target.SetInt32(p.position, At(s.shorts, p.store)); break;
        case SQL_LONG:
            // The stored integer is turned back into the number it stands for: 1234 at scale -2
            // goes as 12.34. Sent as an integer it would arrive as 1234.
            if (p.scale != 0)
                target.SetDouble(p.position, double(At(s.longs, p.store)) / std::pow(10.0, -p.scale));
            else
                target.SetInt32(p.position, At(s.longs, p.store));
            break;
        case SQL_INT64: target.SetInt64(p.position, At(s.int64s, p.store)); break;
        case SQL_FLOAT: target.SetDouble(p.position, double(At(s.floats, p.store))); break;
        case SQL_DOUBLE: target.SetDouble(p.position, At(s.doubles, p.store)); break;
        case SQL_TYPE_DATE: target.SetDate(p.position, At(s.dates, p.store)); break;
        case SQL_TEXT: {
            // The whole buffer goes, with the blanks after the character that was set.
            const std::vector<char>& buffer = At(s.texts, p.store);
            target.SetText(p.position, buffer.data(), buffer.size());
            break;
        }
        case SQL_VARYING: {
            const std::vector<char>& buffer = At(s.varchars, p.store);
            // The first two bytes hold the length in the machine's byte order. They are copied out
            // because a char buffer promises no alignment for a 16-bit read. Only the counted
            // bytes after them are sent, not the rest of the buffer.
            std::uint16_t count = 0;
            std::memcpy(&count, buffer.data(), 2);
            target.SetText(p.position, buffer.data() + 2, count);
            break;
        }
        default: STATEMENT_FAIL(L"VIBStatement: SQLTYPE не поддерживается");
    }
}

// Takes the single row that an INSERT with RETURNING gives. Without a row every output becomes
// NULL. A NULL changes only the indicator and leaves the old value in the slot, so the indicator
// has to be checked before the slot is read.
void VIBStatement::ReadOutputs() {
    Stores& s = out_.stores;
    const bool row = sql_->Fetch();
    for (const std::string& name : out_.names) {
        const Param& p = out_.params.at(name);
        const bool null = !row || sql_->IsNull(p.position);
        At(s.indicators, p.indicator) = std::int16_t(null ? -1 : 0);
        if (null) continue;
        switch (p.type) {
            case SQL_SHORT: At(s.shorts, p.store) = std::int16_t(sql_->GetInt32(p.position)); break;
            case SQL_LONG:
                // Rounded, not cut, because the product may fall just below the integer: 0.29 *
                // 100 is 28.999999999999996 as a double and must be stored as 29.
                if (p.scale != 0)
                    At(s.longs, p.store) = std::int32_t(std::llround(sql_->GetDouble(p.position) *
                                                                     std::pow(10.0, -p.scale)));
                else
                    At(s.longs, p.store) = sql_->GetInt32(p.position);
                break;
            case SQL_INT64: At(s.int64s, p.store) = sql_->GetInt64(p.position); break;
            case SQL_FLOAT: At(s.floats, p.store) = float(sql_->GetDouble(p.position)); break;
            case SQL_DOUBLE: At(s.doubles, p.store) = sql_->GetDouble(p.position); break;
            case SQL_TYPE_DATE: {
                // Kept as a day number, as the inputs are, so AppendValues can decode both
                // directions in the same way.
                std::tm day = sql_->GetTm(p.position);
                ISC_DATE date = 0;
                isc_encode_sql_date(&day, &date);
                At(s.dates, p.store) = date;
                break;
            }
            case SQL_TEXT: {
                std::vector<char>& buffer = At(s.texts, p.store);
                const std::string text = sql_->GetText(p.position);
                // The buffer takes the size of the text read, which comes without the blank
                // padding of a CHAR, and not the declared length.
                buffer.assign(text.begin(), text.end());
                break;
            }
            case SQL_VARYING: {
                std::vector<char>& buffer = At(s.varchars, p.store);
                const std::string text = sql_->GetText(p.position);
                // The count has to fit its two bytes, so a longer text is cut to 65535 bytes.
                const std::uint16_t count = std::uint16_t(std::min<size_t>(text.size(), 0xFFFF));
                buffer.assign(size_t(count) + 2, '\0');
                std::memcpy(buffer.data(), &count, 2);
                std::memcpy(buffer.data() + 2, text.data(), count);
                break;
            }
            default: break;
        }
    }
}

// Looks among the inputs only: the name of an output is reported as missing, so an output cannot
// be set.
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

// Records whether the parameter is NULL and tells the setter whether to store its value. A
// nullable input has its indicator written both ways, so a real value after a NULL makes it
// non-NULL again. For a plain Input a NULL throws before anything changes.
bool VIBStatement::Prepare(Param& param, bool null) {
    if (param.kind == NullableInput) {
        At(in_.stores.indicators, param.indicator) = std::int16_t(null ? -1 : 0);
        return !null;
    }
    if (null) STATEMENT_FAIL(NotNullable);
    return true;
}

// The pattern of the setters: find the input, insist on the exact declared type, store the value
// unless it is NULL, then bind. With null set the value is ignored and the slot keeps its old
// content.
void VIBStatement::SetShort(const std::string& name, std::int16_t value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_SHORT) STATEMENT_FAIL(WrongType);
    if (Prepare(p, null)) At(in_.stores.shorts, p.store) = value;
    Bind(p);
}

// Takes the stored integer as it is, also for a parameter declared with digits: with 2 digits,
// 1234 means 12.34. SetNumeric does the scaling.
void VIBStatement::SetLong(const std::string& name, std::int32_t value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_LONG) STATEMENT_FAIL(WrongType);
    if (Prepare(p, null)) At(in_.stores.longs, p.store) = value;
    Bind(p);
}

void VIBStatement::SetNumeric(const std::string& name, double value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_LONG) STATEMENT_FAIL(WrongType);
    // With 2 digits 12.34 becomes 1234, and the largest value accepted is 21474836.47. A parameter
    // without digits has the factor 1, so 2.5 is stored as 3. The range test below is written as a
    // negation so that NaN, which fails every comparison, is refused too.
    const double scaled = std::round(value * std::pow(10.0, -p.scale));
    // Checked before anything changes, so a refused number leaves the value as it was.
    if (!null && !(scaled >= double(std::numeric_limits<std::int32_t>::min()) &&
                   scaled <= double(std::numeric_limits<std::int32_t>::max())))
        STATEMENT_FAIL(L"VIBStatement: число вне диапазона параметра");
    // The cast is reached only with a number that passed the range test: when null skipped that
    // test, Prepare returns false or throws.
    if (Prepare(p, null)) At(in_.stores.longs, p.store) = std::int32_t(scaled);
    Bind(p);
}

void VIBStatement::SetInt64(const std::string& name, std::int64_t value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_INT64) STATEMENT_FAIL(WrongType);
    if (Prepare(p, null)) At(in_.stores.int64s, p.store) = value;
    Bind(p);
}

void VIBStatement::SetFloat(const std::string& name, float value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_FLOAT) STATEMENT_FAIL(WrongType);
    if (Prepare(p, null)) At(in_.stores.floats, p.store) = value;
    Bind(p);
}

void VIBStatement::SetDouble(const std::string& name, double value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_DOUBLE) STATEMENT_FAIL(WrongType);
    if (Prepare(p, null)) At(in_.stores.doubles, p.store) = value;
    Bind(p);
}

// The value is the client's day number (ISC_DATE), not a calendar date packed into digits.
void VIBStatement::SetDate(const std::string& name, std::int32_t value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_TYPE_DATE) STATEMENT_FAIL(WrongType);
    if (Prepare(p, null)) At(in_.stores.dates, p.store) = value;
    Bind(p);
}

void VIBStatement::SetText(const std::string& name, char value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_TEXT) STATEMENT_FAIL(WrongType);
    // After Init this is the server's length, so it makes sure there is a first byte to write. It
    // runs before NULL is looked at.
    if (p.length < 1) STATEMENT_FAIL(TooLong);
    // Only the first byte changes; the others keep the blanks from MakeStores. In a column of 5
    // bytes "A" goes as "A" and four blanks.
    if (Prepare(p, null)) At(At(in_.stores.texts, p.store), 0) = DbTextForServer(std::string(1, value))[0];
    Bind(p);
}

void VIBStatement::SetVarchar(const std::string& name, const std::string& value, bool null) {
    Param& p = FindInput(name);
    if (p.type != SQL_VARYING) STATEMENT_FAIL(WrongType);
    // The sign is tested first, since a negative length converted to size_t would let any text
    // through. The check comes before the buffer is touched and also applies when null is set.
    if (p.length < 0 || value.size() > size_t(p.length))
        throw VTooLongValue(Error, StringToWString(name), DbTextToWString(value), size_t(std::max<std::int16_t>(p.length, 0)),
                            __FILE__, __LINE__);
    // A NULL leaves the buffer alone; binding sends the indicator's state.
    if (!Prepare(p, null)) return Bind(p);
    std::vector<char>& buffer = At(in_.stores.varchars, p.store);
    // No bytes are lost in the cast: the size is at most the length, which is a 16-bit signed
    // number.
    const std::uint16_t count = std::uint16_t(value.size());
    std::memcpy(buffer.data(), &count, 2);
    // A zero byte ends the copy; the rest of the counted bytes are zero.
    const size_t copied = std::min(value.size(), std::strlen(value.c_str()));
    // Clears the previous value before the copy. With "ab", a zero byte and "cd" the count is 5
    // but only 2 bytes are copied, so after "hello" the other three would still read "llo".
    std::fill(buffer.begin() + 2, buffer.end(), '\0');
    std::memcpy(buffer.data() + 2, DbTextForServer(value).data(), copied);
    Bind(p);
}

// Works for a nullable input of any type. The stored value stays behind the indicator until a
// setter replaces it.
void VIBStatement::SetNull(const std::string& name) {
    Param& p = FindInput(name);
    if (p.kind == Input) STATEMENT_FAIL(NotNullable);
    At(in_.stores.indicators, p.indicator) = -1;
    Bind(p);
}

// Binds nothing itself. The log line is built before the run, so a failed run can still be logged
// with its values. With outputs one line is written after the row is read; without them it is
// written before the run.
void VIBStatement::Exec() {
    if (!initialised_) STATEMENT_FAIL(L"VIBStatement: перед выполнением запрос нужно инициализировать!");
    std::string head = "VIBStatement.Exec(";
    head.reserve(128);
    AppendHex(head);
    head += "): in_params=(";
    AppendValues(head, in_);
    head += ");";
    // Keeps a server refusal from writing the same line twice. The other handlers ignore it and
    // write the line at level 1 even when it is already in the log.
    bool logged = false;
    try {
        if (!transaction_) throw DB_NULL_POINTER();
        if (!out_.names.empty()) {
            sql_->Execute();
            // Must follow Execute directly, as the returned row is there to be fetched once. If
            // Execute throws, the outputs keep the values of the previous run.
            ReadOutputs();
            std::string line = head + " out_params=(";
            AppendValues(line, out_);
            line += ");";
            WriteLog(ibapi::kStatementLogLevel, line);
        } else {
            WriteLog(ibapi::kStatementLogLevel, head);
            logged = true;
            sql_->Execute();
        }
    } catch (const VServerError&) {
        // A refusal of the server goes on with its code to the caller, which
        // decides whether it is an error (an import may find the row there
        // already) and logs it with its reason: the line stays at the level
        // of the statements that ran.
        if (!logged) WriteLog(ibapi::kStatementLogLevel, head);
        // Rethrows the same object, so its type and server code reach the caller.
        throw;
    } catch (const VException& e) {
        WriteLog(1, head);
        // A new object of the base class: message, description and location are kept, but a caller
        // cannot catch it by a derived type.
        throw VException(e.GetMessage(), e.GetDescription(), e.GetLocation());
    } catch (const std::exception& e) {
        WriteLog(1, head);
        // Only the text survives: a std::out_of_range from a store arrives as std::runtime_error.
        throw std::runtime_error(e.what());
    }
}

// Refuses a scaled output, whose slot would give 1234 for 12.34. NULL throws, so ask IsNull first
// where it can occur. Between Init and the first Exec the result is 0, because indicators and
// slots start at zero.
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

// The query with the current values in place of the markers, for people to read. It is not the
// text the server got: floating numbers are shortened and dates stand without quotes. With inputs
// declared it works only after Init, which fills the stores.
std::string VIBStatement::GetQueryText() const {
    std::string text = head_;
    AppendValues(text, in_);
    return text + ")" + returning_;
}

// Direction 0 writes the inputs; any other number writes the outputs.
void VIBStatement::Log(std::ostream& stream, int direction) const {
    std::string text;
    AppendValues(text, direction == 0 ? in_ : out_);
    stream << text;
}

// Lists the values in declaration order, separated by commas. The indicator is tested before the
// slot, as in Bind, so a value left behind by a NULL is not shown.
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
                // The count is limited to the bytes after the two-byte prefix, so the read stays
                // inside the buffer.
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
                // Shown as the number meant, not as stored: 1234 at scale -2 is written as 12.34.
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
                // std::tm counts years from 1900 and months from 0, hence the additions. Nothing
                // is padded: 5 March 2024 reads 2024.3.5.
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

// The handle in lower-case hex without a prefix, to match the log lines of one statement. A 32-bit
// handle needs at most 8 of the 16 characters.
void VIBStatement::AppendHex(std::string& out) const {
    char digits[16];
    out.append(digits, std::to_chars(digits, digits + sizeof(digits), GetHandle(), 16).ptr);
}
