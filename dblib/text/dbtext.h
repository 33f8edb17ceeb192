#pragma once
// Narrow database text: the attachment's character set is WIN1251, so SQL
// texts, parameters and fetched texts are Windows-1251 bytes.
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "baselib/exceptions.h"

// A byte that Windows-1251 leaves undefined becomes "?".
std::wstring DbTextToWString(const std::string& bytes);
// The text composed (Unicode NFC) first, so that a letter written with a
// combining mark becomes the one character where Windows-1251 has it
// (Е + U+0308 is Ё, И + U+0306 is Й). A combining mark still left over (a
// stress accent) is left out; a composed letter that Windows-1251 lacks
// keeps its base letter without the mark (ѝ is и); any other character
// outside Windows-1251 becomes "?". A text altered so is told to the
// innermost VDbTextChanges of the thread.
std::string WStringToDbText(const std::wstring& text);
// The text composed (Unicode NFC) in place, as WStringToDbText composes it:
// a word written with combining marks becomes the one its composed form
// spells. A text already composed is left as it is.
void ComposeText(std::wstring& text);

// The same, told to no scope: for texts about data (report rows, messages),
// whose change alters no data.
std::string WStringToDbTextQuietly(const std::wstring& text);
// The text as the database holds it after WStringToDbText.
std::wstring StoredDbText(const std::wstring& text);
// Whether WStringToDbText alters the text beyond composing it: a mark left
// out or a character become "?".
bool DbTextAlters(const std::wstring& text);

// A value that identifies rows (a code, a number an import looks rows up or
// clears them by) goes to the database as given or not at all: composing
// it keeps it, but a mark left out or a character become "?" would make it
// another row's value. The refusal of such a value: "Поле «field»: значение
// «key» не записано: в базе данных оно стало бы «stored», в кодировке базы
// данных нет знаков U+…"; none for a value that goes unchanged.
std::optional<std::wstring> AlteredKeyText(const std::wstring& field, const std::wstring& key);
// The key as WStringToDbText converts it, told to no scope; VAlteredKey
// with AlteredKeyText when the conversion would alter it.
std::string WStringToDbKey(const std::wstring& key, const std::wstring& field);
class VAlteredKey : public VSimpleException {
public:
    VAlteredKey(const std::wstring& description, const char* source, int line)
        : VSimpleException(L"Значение ключа изменилось бы в базе данных.", description, source, line) {}
};

// The text as it goes to the server: each byte that Windows-1251 leaves
// undefined (0x98) becomes "?", which the server would otherwise store as
// U+0000 and so cut the text there.
std::string DbTextForServer(std::string text);

// While it lives, hears of every text that this thread stores other than it
// was given: each given text once, whatever the number of times it is
// converted. Scopes nest; the innermost hears. The sink's own conversions
// (a report that quotes the text) are not told again.
class VDbTextChanges {
public:
    // The text given, the text stored and what happened to it.
    using Sink = std::function<void(const std::wstring& given, const std::wstring& stored, const std::wstring& why)>;
    explicit VDbTextChanges(Sink sink);
    ~VDbTextChanges();
    VDbTextChanges(const VDbTextChanges&) = delete;
    VDbTextChanges& operator=(const VDbTextChanges&) = delete;

private:
    friend void NoteDbTextChange(const std::wstring& given, const std::wstring& stored, const std::wstring& why);
    Sink sink_;
    VDbTextChanges* outer_;
    std::set<std::wstring> told_;
    bool telling_ = false;
};

// "Значение «given» записано как «stored»: why.", for the report and the log.
std::wstring DbTextChangeText(const std::wstring& given, const std::wstring& stored, const std::wstring& why);

// Tells the innermost scope of the thread that a text is stored other than
// given (a text cut to its column); nothing without a scope.
void NoteDbTextChange(const std::wstring& given, const std::wstring& stored, const std::wstring& why);

// The start of a text for a message: at most `shown` characters, "…" after a
// longer one.
std::wstring TextStart(const std::wstring& text, size_t shown = 40);
// "Поле «field»: значение «start…» длиннее допустимого: N знаков при допустимых M".
std::wstring TooLongValueText(const std::wstring& field, const std::wstring& value, size_t length, size_t limit);

// A text longer than the field it goes to, refused before it reaches the
// server. The description is TooLongValueText of the field's name; a caller
// that knows the field by a name the user reads tells it with Describe.
class VTooLongValue : public VSimpleException {
public:
    static constexpr size_t kNoMarker = size_t(-1);
    // `marker`: the statement's marker (from 0) the value was bound to;
    // kNoMarker for a parameter set by its name.
    VTooLongValue(const std::wstring& message, const std::wstring& field, const std::wstring& value, size_t limit,
                  const char* source, int line, size_t marker = kNoMarker);
    std::wstring Describe(const std::wstring& field) const { return TooLongValueText(field, value_, length_, limit_); }
    const std::wstring& GetValue() const { return value_; }
    size_t GetLength() const { return length_; }
    size_t GetLimit() const { return limit_; }
    size_t GetMarker() const { return marker_; }

private:
    std::wstring value_;
    size_t length_;
    size_t limit_;
    size_t marker_;
};
