#pragma once
// What the exception being handled says, for handlers that catch everything.
#include <string>

struct VFailure {
    std::wstring text;
    std::wstring description;
};

// Inside a catch block: a VException's full text and description, a
// standard exception's text as both; empty texts for any other exception.
VFailure CurrentFailure();
