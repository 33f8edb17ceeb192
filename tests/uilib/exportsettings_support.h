#pragma once
// What the tests of the export settings confirmation share: the detection
// option set put into a known state for one test, and ride data files with
// the ride header strings written by the ride libraries' own writers.
#include <string>
#include <utility>
#include <vector>

#include "baselib/detectoptions.h"

namespace export_testing {

using HeaderPairs = std::vector<std::pair<std::wstring, std::wstring>>;

// Keeps the process-wide detection option set and its loaded mark and puts
// both back at the end; sets the mark as given and the six option values
// of the confirmation.
class DetectOptionsScope {
public:
    explicit DetectOptionsScope(bool loaded);
    ~DetectOptionsScope();
    DetectOptionsScope(const DetectOptionsScope&) = delete;
    DetectOptionsScope& operator=(const DetectOptionsScope&) = delete;

    void Set(const std::wstring& key, const std::wstring& value);

private:
    VDetectOptions saved_;
    bool wasLoaded_;
};

// A ride data file with coordinates; with pairs, also the ride header
// strings (block 239).
void WriteRide(const std::string& path, const HeaderPairs& header);

}  // namespace export_testing
