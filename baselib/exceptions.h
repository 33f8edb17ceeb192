#pragma once
// The system's exception classes and the texts that name where a failure happened.
#include <exception>
#include <stdexcept>
#include <string>

// Base of the system's own errors. Deliberately not derived from std::exception:
// handlers for standard exceptions let it pass.
class VException {
public:
    VException(std::wstring message, std::wstring description, std::wstring location);
    VException(const VException&) = default;
    VException& operator=(const VException&) = default;
    virtual ~VException();

    virtual const std::wstring& GetMessage() const;
    virtual const std::wstring& GetDescription() const;
    virtual const std::wstring& GetLocation() const;
    // "%s %s" of message and description (the blank stays with an empty description).
    virtual std::wstring GetText() const;
    // "%s %s %s" of message, description and location.
    virtual std::wstring GetFullText() const;

private:
    std::wstring message_;
    std::wstring description_;
    std::wstring location_;
};

// The kind that code constructs and throws.
class VSimpleException : public VException {
public:
    // The location becomes "<file name of source>:<line>".
    VSimpleException(const std::wstring& message, const std::wstring& description,
                     const std::wstring& source, int line);
    VSimpleException(const std::wstring& message, const std::wstring& description,
                     const char* source, int line);
    VSimpleException(const std::wstring& message, const std::wstring& description);
};

// Signals that the user cancelled a long operation. Not a VException.
class VUserException {
public:
    explicit VUserException(std::wstring text) : text_(std::move(text)) {}
    const std::wstring& GetText() const { return text_; }

private:
    std::wstring text_;
};

// The text of a failure caught: a VException's GetText, a standard
// exception's what(); the words given where there was none or it is of
// another kind.
std::wstring FailureText(const std::exception_ptr& failure, const wchar_t* otherwise);

// The piece of a path after its last backslash or slash.
std::string GetFileName(const std::string& path);
std::wstring GetFileName(const std::wstring& path);

// "%1% [%2%:%3%]": the text (narrowed with WStringToString), the file name of
// the source and the line. The form of every internal runtime error.
std::string FormatErrorText(const std::wstring& text, const char* source, int line);
std::string FormatErrorText(const std::string& text, const char* source, int line);
// "Out of bounds [%1%:%2%]".
std::string FormatOutOfBounds(const char* source, int line);
// "Null pointer [%1%:%2%]".
std::string FormatNullPointer(const char* source, int line);

#define V_SIMPLE_EXCEPTION(message, description) \
    VSimpleException((message), (description), __FILE__, __LINE__)
#define V_RUNTIME_ERROR(text) std::runtime_error(FormatErrorText((text), __FILE__, __LINE__))
#define V_OUT_OF_BOUNDS() std::out_of_range(FormatOutOfBounds(__FILE__, __LINE__))
#define V_NULL_POINTER() std::runtime_error(FormatNullPointer(__FILE__, __LINE__))
