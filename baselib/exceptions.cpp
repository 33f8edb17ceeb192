/*
 * Carries the system's own errors as message, description and location, and turns caught failures
 * of any kind into text. The V_ macros of the header pass __FILE__ and __LINE__ to the
 * constructors and Format functions here, which keep only the file's name, so build folders stay
 * out of the messages.
 */
#include "baselib/exceptions.h"

#include "baselib/text.h"

VException::VException(std::wstring message, std::wstring description, std::wstring location)
    : message_(std::move(message)), description_(std::move(description)), location_(std::move(location)) {}

VException::~VException() = default;

const std::wstring& VException::GetMessage() const { return message_; }
const std::wstring& VException::GetDescription() const { return description_; }
const std::wstring& VException::GetLocation() const { return location_; }

std::wstring VException::GetText() const { return GetMessage() + L" " + GetDescription(); }

std::wstring VException::GetFullText() const {
    return GetMessage() + L" " + GetDescription() + L" " + GetLocation();
}

std::wstring FailureText(const std::exception_ptr& failure, const wchar_t* otherwise) {
    try {
        // Rethrowing is the way to learn the type behind an exception_ptr. A null pointer must not
        // be rethrown; it skips the throw and reaches the last return, as does a VUserException,
        // which matches neither typed handler.
        if (failure) std::rethrow_exception(failure);
    } catch (const VException& e) {
        return e.GetText();
    } catch (const std::exception& e) {
        return StringToWString(e.what());
    } catch (...) {
    }
    return otherwise;
}

namespace {
std::wstring MakeLocation(const std::wstring& source, int line) {
    return GetFileName(source) + L":" + std::to_wstring(line);
}
}  // namespace

VSimpleException::VSimpleException(const std::wstring& message, const std::wstring& description,
                                   const std::wstring& source, int line)
    : VException(message, description, MakeLocation(source, line)) {}

// A null source becomes empty text, so the location is then just ":" and the line.
VSimpleException::VSimpleException(const std::wstring& message, const std::wstring& description,
                                   const char* source, int line)
    : VException(message, description, MakeLocation(StringToWString(source ? source : ""), line)) {}

VSimpleException::VSimpleException(const std::wstring& message, const std::wstring& description)
    : VException(message, description, std::wstring()) {}

template <class S>
static S LastPiece(const S& path) {
    // The closing zero is needed because find_last_of reads this array as a C string.
    const typename S::value_type separators[] = {'/', '\\', 0};
    auto pos = path.find_last_of(separators);
    // For "a/b\c.cpp" this gives "c.cpp"; a path without separators comes back whole, and one
    // ending in a separator gives empty text.
    return pos == S::npos ? path : path.substr(pos + 1);
}

std::string GetFileName(const std::string& path) { return LastPiece(path); }
std::wstring GetFileName(const std::wstring& path) { return LastPiece(path); }

std::string FormatErrorText(const std::string& text, const char* source, int line) {
    return text + " [" + GetFileName(std::string(source ? source : "")) + ":" + std::to_string(line) + "]";
}

std::string FormatErrorText(const std::wstring& text, const char* source, int line) {
    return FormatErrorText(WStringToString(text), source, line);
}

std::string FormatOutOfBounds(const char* source, int line) {
    return FormatErrorText(std::string("Out of bounds"), source, line);
}

std::string FormatNullPointer(const char* source, int line) {
    return FormatErrorText(std::string("Null pointer"), source, line);
}
