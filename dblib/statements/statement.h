#pragma once
// A prepared INSERT into one table with named, typed parameters and an
// optional RETURNING list, executed row by row.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "dblib/connection/database.h"

class VIBSqlStatement;

// A thin form of VIBSqlStatement: the names, the declared types and the
// values for the log stay here, one VIBSqlStatement prepares and runs.
class VIBStatement {
public:
    // Parameter kinds.
    enum Kind : std::int32_t { Input = 0, NullableInput = 1, Output = 2 };

    VIBStatement(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction, const std::string& table);
    // Frees the statement; never throws.
    ~VIBStatement();
    VIBStatement(const VIBStatement&) = delete;
    VIBStatement& operator=(const VIBStatement&) = delete;

    // Declarations, in column order, before Init. Names are the table's
    // column names; kind Output puts the name into the RETURNING list.
    void AddShortParam(const std::string& name, std::int32_t kind);
    void AddLongParam(const std::string& name, std::int32_t kind);
    void AddNumericParam(const std::string& name, std::int32_t kind, std::uint8_t digits);
    void AddInt64Param(const std::string& name, std::int32_t kind);
    void AddFloatParam(const std::string& name, std::int32_t kind);
    void AddDoubleParam(const std::string& name, std::int32_t kind);
    void AddDateParam(const std::string& name, std::int32_t kind);
    void AddTextParam(const std::string& name, std::int32_t kind, std::int16_t length);
    void AddVarcharParam(const std::string& name, std::int32_t kind, std::int16_t length);

    // Builds, prepares, describes and binds the statement.
    void Init();
    // The INSERT the declarations make, with a marker for every input; it
    // needs no connection, so a statement made without database and
    // transaction gives the text of a declaration for the lists of texts.
    std::string InsertText();
    // Binds the current input values, as Exec sends them, to the first
    // markers of a statement that looks the row up (RowMatchText of the
    // imports).
    void BindInputs(VIBSqlStatement& match) const;

    // Input values. A set null flag makes a nullable parameter NULL; a failed
    // setter changes nothing. Texts are database text (Windows-1251).
    void SetShort(const std::string& name, std::int16_t value, bool null = false);
    void SetLong(const std::string& name, std::int32_t value, bool null = false);
    // The number times 10 to the declared digits, rounded half away from zero.
    void SetNumeric(const std::string& name, double value, bool null = false);
    void SetInt64(const std::string& name, std::int64_t value, bool null = false);
    void SetFloat(const std::string& name, float value, bool null = false);
    void SetDouble(const std::string& name, double value, bool null = false);
    // The client's day number (ISC_DATE).
    void SetDate(const std::string& name, std::int32_t value, bool null = false);
    void SetText(const std::string& name, char value, bool null = false);
    // A VARCHAR(n) parameter takes up to n bytes.
    void SetVarchar(const std::string& name, const std::string& value, bool null = false);
    void SetNull(const std::string& name);

    // Executes once with the current values. Its log line (the values) is
    // written at the statements' level; a failure before the server ran it
    // writes the line at the error level, while a refusal of the server
    // (VServerError, thrown on with its code) is the caller's to log.
    void Exec();

    // Outputs of the last Exec.
    std::int32_t GetLong(const std::string& name) const;
    bool IsNull(const std::string& name) const;

    // The INSERT with the current input values in place of the markers.
    std::string GetQueryText() const;
    // The current values of the inputs (direction 0) or outputs (1), ", " between them.
    void Log(std::ostream& stream, int direction) const;

    // The prepared statement's handle; 0 before Init.
    std::uint32_t GetHandle() const;
    const std::string& GetQuery() const { return query_; }
    const std::string& GetTable() const { return table_; }

private:
    struct Param {
        std::int32_t kind = 0;
        // The position of the parameter's marker or RETURNING column.
        size_t position = 0;
        std::int16_t type = 0;
        size_t store = 0;
        size_t indicator = 0;
        std::int16_t length = 0;
        std::int16_t scale = 0;
    };
    // The values of one direction, one store per type.
    struct Stores {
        std::vector<std::int16_t> shorts;
        std::vector<std::int32_t> longs;
        std::vector<std::int64_t> int64s;
        std::vector<float> floats;
        std::vector<double> doubles;
        std::vector<std::int32_t> dates;
        std::vector<std::vector<char>> texts;
        std::vector<std::vector<char>> varchars;
        std::vector<std::int16_t> indicators;
    };
    struct Direction {
        std::vector<std::string> names;
        std::unordered_map<std::string, Param> params;
        Stores stores;
    };

    void Add(const std::string& name, std::int32_t kind, std::int16_t type, std::int16_t length, std::int16_t scale);
    // Makes the stores of a direction, every value zero as the server first gets it.
    void MakeStores(Direction& direction);
    // Binds an input's current value to its marker of the insert or of another statement.
    void Bind(const Param& param) { Bind(param, *sql_); }
    void Bind(const Param& param, VIBSqlStatement& target) const;
    // Reads the outputs of the row that Exec returned into their stores.
    void ReadOutputs();
    Param& FindInput(const std::string& name);
    const Param& FindOutput(const std::string& name) const;
    // Name lookup, then the null flag: true when the value is to be stored.
    bool Prepare(Param& param, bool null);
    // The values of a direction as Log writes them, appended to the text.
    void AppendValues(std::string& out, const Direction& direction) const;
    // The statement handle in lower-case hexadecimal.
    void AppendHex(std::string& out) const;

    std::shared_ptr<VIBDatabase> database_;
    VIBTransaction* transaction_;
    std::string table_;
    bool initialised_ = false;
    std::unique_ptr<VIBSqlStatement> sql_;
    std::string query_;
    std::string head_;
    std::string returning_;
    Direction in_;
    Direction out_;
};
