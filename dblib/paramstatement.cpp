/*
 * Keeps one server statement prepared together with the memory its parameters and result row are
 * bound to, so that it can run repeatedly without being prepared again. Both constructors go
 * through Prepare, which describes the statement and points the descriptor areas at the slots. The
 * setters write into the marker slots, Exec passes these to the server, and the getters read the
 * column slots it filled. The descriptor areas hold raw addresses into the slots, so these must
 * not be resized or moved after Prepare.
 */
#include "dblib/paramstatement.h"

#include <cstring>
#include <stdexcept>

#include "baselib/exceptions.h"
#include "dblib/dbtext.h"
#include "dblib/ibapi.h"

namespace {

const wchar_t* const kPrepareFailed = L"Не удалось подготовить запрос.";
const wchar_t* const kWrongMarker = L"Параметр запроса другого типа.";
// A VARCHAR value area: a 16-bit byte count and the bytes.
constexpr std::int16_t kMaxTextLength = 32765;
// What the server says when a singleton select finds no row.
const wchar_t* const kNoRow = L"attempt to fetch past the last record";

// The descriptor area of the statement's markers (or columns), with room for all.
void DescribeAll(VIBDatabase& database, std::uint32_t* statement, std::vector<char>& area, bool columns) {
    // The first description has room for one variable but still reports the full count. With three
    // markers, sqld is 3 and sqln is 1, so the area is made again for three and described a second
    // time.
    area = ibapi::MakeSqlda(1);
    auto describe = [&] {
        if (columns)
            database.Describe(statement, ibapi::Opaque(area));
        else
            database.DescribeBind(statement, ibapi::Opaque(area));
    };
    describe();
    const ISC_SHORT count = ibapi::Sqlda(area)->sqld;
    if (count > ibapi::Sqlda(area)->sqln) {
        area = ibapi::MakeSqlda(size_t(count));
        describe();
    }
}

}  // namespace

VIBParamStatement::VIBParamStatement(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction,
                                     const std::string& sql)
    : database_(std::move(database)), transaction_(transaction), sql_(sql) {
    // Without declarations Prepare binds every marker as a 32-bit integer and refuses a statement
    // that returns rows.
    Prepare(nullptr);
}

VIBParamStatement::VIBParamStatement(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction,
                                     const std::string& sql, const std::vector<VIBMarker>& markers)
    : database_(std::move(database)), transaction_(transaction), sql_(sql) {
    Prepare(&markers);
}

void VIBParamStatement::Prepare(const std::vector<VIBMarker>* declared) {
    if (!database_ || !transaction_) throw DB_NULL_POINTER();
    if (declared)
        for (const VIBMarker& marker : *declared)
            if (marker.kind == VIBMarker::Text && (marker.length < 1 || marker.length > kMaxTextLength))
                throw V_SIMPLE_EXCEPTION(kPrepareFailed, L"Недопустимая длина текстового параметра: " +
                                                             std::to_wstring(marker.length));
    // Room for one column is enough here, since only the count in sqld is read from this area.
    std::vector<char> described = ibapi::MakeSqlda(1);
    database_->AllocateStatement(&statement_);
    try {
        database_->PrepareStatement(*transaction_, &statement_, sql_.c_str(), ibapi::Opaque(described));
        if (ibapi::Sqlda(described)->sqld != 0) {
            if (!declared) throw V_SIMPLE_EXCEPTION(kPrepareFailed, L"Запрос возвращает строки");
            DescribeAll(*database_, &statement_, output_, true);
            // Every slot is in place before its address is bound.
            columns_.resize(size_t(ibapi::Sqlda(output_)->sqld));
            for (size_t i = 0; i < columns_.size(); ++i) {
                Slot& slot = columns_[i];
                slot.data.assign(sizeof(std::int32_t), 0);
                // Columns read as NULL until an Exec has delivered a row.
                slot.indicator = -1;
                XSQLVAR& var = ibapi::Sqlda(output_)->sqlvar[i];
                // Adding one to the type code marks the variable as nullable, which makes the
                // client use the indicator. Overwriting the described type asks for the column as
                // a 32-bit integer, whatever its own type is.
                var.sqltype = SQL_LONG + 1;
                var.sqlscale = 0;
                var.sqllen = sizeof(std::int32_t);
                var.sqldata = slot.data.data();
                var.sqlind = &slot.indicator;
            }
        }
        DescribeAll(*database_, &statement_, area_, false);
        const size_t count = size_t(ibapi::Sqlda(area_)->sqld);
        if (declared && declared->size() != count)
            throw V_SIMPLE_EXCEPTION(kPrepareFailed, L"Параметров в запросе " + std::to_wstring(count) +
                                                         L", объявлено " + std::to_wstring(declared->size()));
        // Sized once, before any address is taken: a later resize could move the slots and leave
        // area_ pointing at freed indicators.
        markers_.resize(count);
        for (size_t i = 0; i < count; ++i) {
            Slot& slot = markers_[i];
            slot.marker = declared ? (*declared)[i] : VIBMarker::LongMarker();
            XSQLVAR& var = ibapi::Sqlda(area_)->sqlvar[i];
            var.sqlscale = 0;
            switch (slot.marker.kind) {
                case VIBMarker::Long:
                    var.sqltype = SQL_LONG + 1;
                    var.sqllen = sizeof(std::int32_t);
                    break;
                case VIBMarker::Int64:
                    var.sqltype = SQL_INT64 + 1;
                    var.sqllen = sizeof(std::int64_t);
                    break;
                case VIBMarker::Text:
                    var.sqltype = SQL_VARYING + 1;
                    var.sqllen = slot.marker.length;
                    break;
            }
            // A text needs two more bytes for its count, so a marker of length 20 gets 22. The
            // zeros together with the indicator's initial 0 make the starting value 0 or the empty
            // text, not NULL.
            slot.data.assign(size_t(var.sqllen) + (slot.marker.kind == VIBMarker::Text ? 2 : 0), 0);
            var.sqldata = slot.data.data();
            var.sqlind = &slot.indicator;
        }
    } catch (...) {
        // The destructor does not run when a constructor throws, so the statement is released
        // here. A failure to release it is swallowed so that the caller gets the original error.
        try {
            database_->FreeStatement(&statement_);
        } catch (...) {
        }
        throw;
    }
}

VIBParamStatement::~VIBParamStatement() {
    // After a disconnect the server has released the statement already.
    if (statement_ != 0 && database_->IsConnected()) {
        // An exception leaving a destructor would end the program, so a failed release is ignored.
        try {
            database_->FreeStatement(&statement_);
        } catch (...) {
        }
    }
}

VIBParamStatement::Slot& VIBParamStatement::At(size_t marker, VIBMarker::Kind kind) {
    Slot& slot = markers_.at(marker);
    // The kind decides the size of the slot's data, so this test also keeps SetInt64 from writing
    // 8 bytes into a 4-byte area.
    if (slot.marker.kind != kind) throw V_SIMPLE_EXCEPTION(kWrongMarker, std::to_wstring(marker));
    return slot;
}

void VIBParamStatement::SetLong(size_t marker, std::int32_t value) {
    Slot& slot = At(marker, VIBMarker::Long);
    std::memcpy(slot.data.data(), &value, sizeof(value));
    // Ends an earlier SetNull; without this the server would ignore the new value.
    slot.indicator = 0;
}

void VIBParamStatement::SetInt64(size_t marker, std::int64_t value) {
    Slot& slot = At(marker, VIBMarker::Int64);
    std::memcpy(slot.data.data(), &value, sizeof(value));
    slot.indicator = 0;
}

void VIBParamStatement::SetText(size_t marker, const std::string& value) {
    Slot& slot = At(marker, VIBMarker::Text);
    // Checked before anything is written, so the old value survives the error. The later
    // replacement is byte for byte and cannot change the length.
    if (value.size() > size_t(slot.marker.length))
        throw V_SIMPLE_EXCEPTION(L"Текст длиннее параметра запроса.",
                                 std::to_wstring(value.size()) + L" > " + std::to_wstring(slot.marker.length));
    const std::string bytes = DbTextForServer(value);
    const std::uint16_t count = std::uint16_t(bytes.size());
    // Clears what a longer earlier value left behind. For "ab" the area then holds the count 2,
    // the two bytes and zeros.
    std::fill(slot.data.begin(), slot.data.end(), '\0');
    std::memcpy(slot.data.data(), &count, sizeof(count));
    std::memcpy(slot.data.data() + sizeof(count), bytes.data(), bytes.size());
    slot.indicator = 0;
}

// Works for a marker of any kind, as only the indicator changes.
void VIBParamStatement::SetNull(size_t marker) { markers_.at(marker).indicator = -1; }

bool VIBParamStatement::Exec() {
    if (columns_.empty()) {
        database_->ExecuteStatement(*transaction_, &statement_, ibapi::Opaque(area_));
        return true;
    }
    // Cleared before the call, so that after any error the columns do not show the previous row.
    for (Slot& column : columns_) column.indicator = -1;
    try {
        database_->ExecuteStatement2(*transaction_, &statement_, ibapi::Opaque(area_), ibapi::Opaque(output_));
    } catch (const VException& e) {
        // The missing row is recognised only by the server's message text. Every other error goes
        // on to the caller.
        if (e.GetDescription().find(kNoRow) == std::wstring::npos) throw;
        for (Slot& column : columns_) column.indicator = -1;
        return false;
    }
    return true;
}

bool VIBParamStatement::IsNull(size_t column) const { return columns_.at(column).indicator == -1; }

std::int32_t VIBParamStatement::GetLong(size_t column) const {
    const Slot& slot = columns_.at(column);
    // The data may still hold a number from an earlier row, so the indicator has to be asked
    // first.
    if (slot.indicator == -1) return 0;
    std::int32_t value = 0;
    std::memcpy(&value, slot.data.data(), sizeof(value));
    return value;
}
