#pragma once
// The program's version: build constants and the texts made from them, the
// release channel and the version record that the update check compares.
// Free of the toolkit, so that every layer (the block headers of ride data
// files among them) states the same version.
#include <cstdint>
#include <string>

// "3.77[2026-04-21]": version and build date.
std::wstring GetVersionWithDate();
// "3.77.29218": version, revision and suffix.
std::wstring GetFullVersion();
// The same characters as GetFullVersion, as narrow text without line breaks.
std::string GetFullVersionNarrow();
// "stable"; the update check runs only on "development".
std::string GetReleaseChannel();
// The Boost version the program was built against in Boost's own form, "1_74".
std::wstring GetBoostVersion();

class VVersion {
public:
    VVersion(int32_t major, int32_t minor, int32_t build)
        : major_(major), minor_(minor), build_(build) {}

    // The program's own version.
    static VVersion Current();

    // "major.minor.build".
    std::wstring ToString() const;
    // False only for {3, 0, 0}, the "nothing read yet" record.
    bool IsNotDefault() const;
    // True when this version is older than the other.
    bool Less(const VVersion& other) const;

    int32_t GetMajor() const { return major_; }
    int32_t GetMinor() const { return minor_; }
    int32_t GetBuild() const { return build_; }

private:
    int32_t major_;
    int32_t minor_;
    int32_t build_;
};
