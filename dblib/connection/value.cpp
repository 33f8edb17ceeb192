/*
 * Keeps one column value as raw bytes in the client's format and converts it to C++ numbers, times
 * and text. The constructor copies the caller's bytes into data, so the value no longer depends on
 * the caller's buffer. AsInt64, AsDouble and AsTm first answer zero for a null value, then switch
 * on the type code without its nullable bit and read data in that type's layout. A type that a
 * conversion has no case for ends in an exception, not in a default value.
 */
#include "dblib/connection/value.h"

#include <boost/lexical_cast.hpp>
#include <boost/format.hpp>
#include <cmath>
#include <cstring>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "dblib/connection/valuetext.h"
#include "dblib/text/dbtext.h"

namespace {

const wchar_t* const UnsupportedType = L"Тип данных не поддерживается.";
const wchar_t* const VaryingNotText = L"Все поля SQL_VARYING должны быть преобразованы в SQL_TEXT.";

std::int64_t Power10(int exponent) {
    std::int64_t p = 1;
    for (int i = 0; i < exponent; ++i) p *= 10;
    return p;
}

// The exact number with the scale applied, rounded half away from zero.
std::int64_t ApplyScale(std::int64_t number, int scale) {
    if (scale >= 0) return number * Power10(scale);
    if (scale < -18) return 0;
    // At scale -18 the divisor is 10^18, which still fits, and twice the remainder stays below 2 *
    // 10^18, so the comparison below cannot overflow. For 1250 at scale -2 the divisor is 100, the
    // quotient 12 and the remainder 50, which gives 13; -1250 gives -13.
    const std::int64_t divisor = Power10(-scale);
    std::int64_t quotient = number / divisor;
    std::int64_t remainder = number % divisor;
    if (remainder < 0) remainder = -remainder;
    if (remainder * 2 >= divisor) quotient += number < 0 ? -1 : 1;
    return quotient;
}

}  // namespace

// Only SQL_TEXT looks at the bytes, and needs them zero-terminated; a null pointer counts as
// length 0. Apart from SQL_BLOB + 1, a nullable code falls to the default and throws, so the
// caller must give a length for those.
std::int16_t GetSqlValueSize(std::int16_t type, const void* bytes) {
    switch (type) {
        case SQL_TEXT: return static_cast<std::int16_t>(bytes ? std::strlen(static_cast<const char*>(bytes)) : 0);
        case SQL_DOUBLE:
        case SQL_TIMESTAMP:
        case SQL_BLOB:
        case SQL_BLOB + 1:
        case SQL_QUAD:
        case SQL_INT64: return 8;
        case SQL_FLOAT:
        case SQL_LONG:
        case SQL_TYPE_TIME:
        case SQL_TYPE_DATE: return 4;
        case SQL_SHORT: return 2;
        case SQL_VARYING: throw V_SIMPLE_EXCEPTION(VaryingNotText, L"");
        case SQL_D_FLOAT: throw V_SIMPLE_EXCEPTION(UnsupportedType, L"SQL_D_FLOAT");
        case SQL_ARRAY: throw V_SIMPLE_EXCEPTION(UnsupportedType, L"SQL_ARRAY");
        default: throw V_SIMPLE_EXCEPTION(UnsupportedType, L"");
    }
}

VIBValue::VIBValue(std::int16_t type, const void* bytes, std::int16_t length) : sqltype(type) {
    if (length <= 0) length = GetSqlValueSize(type, bytes);
    sqllen = length;
    const char* source = static_cast<const char*>(bytes);
    // Dropping the lowest bit lets a nullable code share the branch of its plain form.
    switch (type & ~1) {
        case SQL_TEXT:
            // The two extra zero bytes are what TextBytes takes off again, so both places must
            // change together.
            data.assign(size_t(length) + 2, 0);
            if (source) std::memcpy(data.data(), source, size_t(length));
            break;
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP stamp{};
            std::tm time{};
            // The source here is a struct tm, larger than the 8 bytes stored, so length plays no
            // part and sqllen is set from the encoded stamp.
            if (source) std::memcpy(&time, source, sizeof(time));
            isc_encode_timestamp(&time, &stamp);
            data.assign(sizeof(stamp), 0);
            std::memcpy(data.data(), &stamp, sizeof(stamp));
            sqllen = sizeof(stamp);
            break;
        }
        default:
            data.assign(size_t(length), 0);
            if (source) std::memcpy(data.data(), source, size_t(length));
            break;
    }
    // A value built from bytes is not null, even with a nullable type code or a null pointer;
    // IsNull needs -1 here.
    indicator = 0;
}

std::wstring VIBValue::GetName() const { return DbTextToWString(aliasname); }

std::wstring VIBValue::AsString(const std::locale& locale) const { return VIBValueToString(*this, locale); }

std::string VIBValue::TextBytes() const {
    if (data.size() < 2) return std::string();
    std::string text(data.data(), data.size() - 2);
    size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

std::string VIBValue::TextValue() const {
    std::string text = TextBytes();
    // For text of blanks only, find_last_not_of returns npos, and npos + 1 wraps to 0, so the
    // whole text is erased.
    if (padded) text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::int64_t VIBValue::AsInt64() const {
    if (IsNull()) return 0;
    switch (GetBaseType()) {
        case SQL_TEXT: return boost::lexical_cast<std::int64_t>(TextValue());
        // Floating-point values are cut toward zero, unlike the scaled integers below: 2.9 becomes
        // 2.
        case SQL_DOUBLE: return static_cast<std::int64_t>(ibapi::ReadAs<double>(data));
        case SQL_FLOAT: return static_cast<std::int64_t>(ibapi::ReadAs<float>(data));
        case SQL_LONG: return ApplyScale(ibapi::ReadAs<std::int32_t>(data), sqlscale);
        case SQL_SHORT: return ApplyScale(ibapi::ReadAs<std::int16_t>(data), sqlscale);
        case SQL_INT64: return ApplyScale(ibapi::ReadAs<std::int64_t>(data), sqlscale);
        default: throw V_SIMPLE_EXCEPTION(UnsupportedType, (boost::wformat(L"[%d]") % sqltype).str());
    }
}

double VIBValue::AsDouble() const {
    if (IsNull()) return 0.0;
    double number;
    switch (GetBaseType()) {
        case SQL_DOUBLE: return ibapi::ReadAs<double>(data);
        case SQL_FLOAT: return ibapi::ReadAs<float>(data);
        case SQL_LONG: number = double(ibapi::ReadAs<std::int32_t>(data)); break;
        case SQL_SHORT: number = double(ibapi::ReadAs<std::int16_t>(data)); break;
        case SQL_INT64: number = double(ibapi::ReadAs<std::int64_t>(data)); break;
        default: throw V_SIMPLE_EXCEPTION(UnsupportedType, L"");
    }
    // Only the integer cases reach this line, since the floating-point ones have already returned.
    // 12345 at scale -2 gives 123.45.
    if (sqlscale < 0) number /= std::pow(10.0, -sqlscale);
    return number;
}

std::tm VIBValue::AsTm() const {
    std::tm time{};
    if (IsNull()) return time;
    switch (GetBaseType()) {
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP stamp = ibapi::ReadAs<ISC_TIMESTAMP>(data);
            isc_decode_timestamp(&stamp, &time);
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME t = ibapi::ReadAs<ISC_TIME>(data);
            isc_decode_sql_time(&t, &time);
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE d = ibapi::ReadAs<ISC_DATE>(data);
            isc_decode_sql_date(&d, &time);
            break;
        }
        default: throw V_SIMPLE_EXCEPTION(UnsupportedType, L"");
    }
    return time;
}
