#pragma once
// Package files written by the tests into a temporary folder.
#include <string>

#include "common/test_support.h"

namespace implibtest {

class PackageFolder {
public:
    PackageFolder() : folder_("trelvik-package") {}
    // Writes the bytes to the file and returns its full path.
    std::string Write(const std::string& name, const std::string& bytes) const {
        testing_support::WriteBytes(folder_.File(name), bytes);
        return folder_.File(name);
    }
    std::string File(const std::string& name) const { return folder_.File(name); }
    std::wstring WPath(const std::string& name) const;
    std::wstring WFolder() const;
    const std::string& Path() const { return folder_.Path(); }

private:
    testing_support::TempFolder folder_;
};

// The text for an attribute value between quotation marks.
std::string EscapeXml(const std::string& text);

// "<?xml version="1.0" encoding="UTF-8"?>" and the body.
std::string Utf8Xml(const std::string& body);
// The ASCII letters in lower case.
std::string LowerAscii(std::string text);

// The UTF-8 text with Й, й, Ё and ё written decomposed (NFD): the base letter
// and its combining mark (U+0306, U+0308), as some exports write them.
std::string Decomposed(const std::string& text);

}  // namespace implibtest
