#include "dblib/paramstatement.h"

#include <cstring>
#include <stdexcept>

#include "baselib/exceptions.h"
#include "dblib/dbtext.h"
#include "dblib/ibapi.h"

namespace {

XSQLDA* Area(std::vector<char>& bytes) { return reinterpret_cast<XSQLDA*>(bytes.data()); }
VIBSqlda* Opaque(std::vector<char>& bytes) { return reinterpret_cast<VIBSqlda*>(bytes.data()); }

// The character set number that stands for the attachment's own (WIN1251).
constexpr ISC_SHORT kAttachmentCharset = 127;

}  // namespace

VIBParamStatement::VIBParamStatement(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction,
                                     const std::string& sql)
    : database_(std::move(database)), transaction_(transaction), sql_(sql) {
    if (!database_ || !transaction_) throw DB_NULL_POINTER();
    std::vector<char> output = ibapi::MakeSqlda(1);
    database_->AllocateStatement(&statement_);
    try {
        database_->PrepareStatement(*transaction_, &statement_, sql_.c_str(), Opaque(output));
        if (Area(output)->sqld != 0)
            throw V_SIMPLE_EXCEPTION(L"Не удалось подготовить запрос.", L"Запрос возвращает строки");
        area_ = ibapi::MakeSqlda(1);
        database_->DescribeBind(&statement_, Opaque(area_));
        const ISC_SHORT markers = Area(area_)->sqld;
        if (markers > Area(area_)->sqln) {
            area_ = ibapi::MakeSqlda(size_t(markers));
            database_->DescribeBind(&statement_, Opaque(area_));
        }
        values_.assign(size_t(markers), 0);
        texts_.assign(size_t(markers), std::string());
        for (size_t i = 0; i < values_.size(); ++i) {
            XSQLVAR& var = Area(area_)->sqlvar[i];
            var.sqltype = SQL_LONG;
            var.sqlscale = 0;
            var.sqllen = sizeof(std::int32_t);
            var.sqldata = reinterpret_cast<ISC_SCHAR*>(&values_[i]);
            var.sqlind = nullptr;
        }
    } catch (...) {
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
        try {
            database_->FreeStatement(&statement_);
        } catch (...) {
        }
    }
}

void VIBParamStatement::SetLong(size_t marker, std::int32_t value) {
    values_.at(marker) = value;
    XSQLVAR& var = Area(area_)->sqlvar[marker];
    var.sqltype = SQL_LONG;
    var.sqllen = sizeof(std::int32_t);
    var.sqldata = reinterpret_cast<ISC_SCHAR*>(&values_[marker]);
}

void VIBParamStatement::SetText(size_t marker, const std::string& text) {
    std::string& bytes = texts_.at(marker);
    if (text.size() > kMaxText) throw std::length_error("VIBParamStatement::SetText: text too long");
    const std::string server = DbTextForServer(text);
    const auto length = std::uint16_t(server.size());
    bytes.resize(2 + server.size());
    std::memcpy(bytes.data(), &length, 2);
    std::memcpy(bytes.data() + 2, server.data(), server.size());
    XSQLVAR& var = Area(area_)->sqlvar[marker];
    var.sqltype = SQL_VARYING;
    var.sqlscale = 0;
    var.sqlsubtype = kAttachmentCharset;
    var.sqllen = ISC_SHORT(server.size());
    var.sqldata = bytes.data();
}

void VIBParamStatement::Exec() { database_->ExecuteStatement(*transaction_, &statement_, Opaque(area_)); }
