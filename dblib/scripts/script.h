#pragma once
// Splitting an SQL script into the statements that the script runner
// executes one by one.
#include <string>
#include <vector>

struct VScriptStatement {
    // The statement as it goes to the server: comments removed, the
    // terminator not included.
    std::wstring text;
    // A structure statement (CREATE, ALTER, DROP, ...): the runner commits
    // retaining after it when the caller asks for it (VScriptCommits), so
    // that later statements see the new objects.
    bool ddl = false;
};

// Splits the script at its terminators: ";" at first, changed by SET TERM
// statements, which are not returned, nor are empty statements (";;", or
// blanks and comments alone). String literals ('...', "..." and q'{...}') and
// comments are never searched for terminators. "--" comments are removed up
// to their line end (the line end stays); block comments are removed, leaving
// one blank where they separated two words.
// Throws VSimpleException for an empty new terminator, a block comment or
// string literal that is never closed, and non-blank text after the last
// terminator. Nothing is executed by this function, so a faulty script is
// refused before any of its statements runs.
std::vector<VScriptStatement> SplitScript(const std::wstring& script);

// The text of a script file in UTF-8 (a byte-order mark dropped, CR LF read as
// one line feed). Throws VRuntimeError "Не удалось открыть файл (<path>)" or
// "Требуется файл SQL в UTF-8 (<path>)".
std::wstring ReadScriptFile(const char* path);

// True for the statements after which the runner commits retaining when
// asked to.
bool IsStructureStatement(const std::wstring& statement);
