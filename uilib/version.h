#pragma once
// The program's version: build constants and the texts made from them, the
// release channel and the version record that the update check compares.
#include <cstdint>
#include <string>

// "3.77[2026-04-21]": version and build date.
std::wstring GetVersionWithDate();
// "3.77.29218": version, revision and suffix.
std::wstring GetFullVersion();
// The same characters as GetFullVersion, as narrow text.
std::string GetFullVersionNarrow();
// "stable"; the update check runs only on "development".
std::string GetReleaseChannel();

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

// The toolkit version the program was built against, "3.2.2".
std::wstring GetToolkitVersion();
// The Boost version the program was built against in Boost's own form, "1_74".
std::wstring GetBoostVersion();

// The About box text: the title, then the revision, the build date and time,
// the toolkit, cairo and Boost versions and the server and client versions,
// one a line.
std::wstring FormatAboutText(const std::wstring& title, const std::wstring& cairoVersion,
                             const std::wstring& serverVersion, const std::wstring& clientVersion);
