// What the four option sets write, byte for byte, against committed files:
// the defaults, every option changed, and the groups and editor kinds the
// settings dialog shows. A mismatch leaves the written bytes in the artifact
// folder (options-written/) beside the fixture's name.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <functional>
#include <memory>
#include <string>

#include "baselib/calcoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/exportoptions.h"
#include "baselib/systemoptions.h"
#include "baselib/text.h"
#include "common/test_support.h"

using testing_support::ArtifactFolder;
using testing_support::DataFolder;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

struct WrittenSet {
    const char* name;
    std::function<std::unique_ptr<VOptions>()> make;
};

const WrittenSet WRITTEN_SETS[] = {
    {"reportoptions", [] { return std::make_unique<VSystemOptions>(); }},
    {"exportoptions", [] { return std::make_unique<VExportOptions>(); }},
    {"calcoptions", [] { return std::make_unique<VCalcOptions>(); }},
    {"detectoptions", [] { return std::make_unique<VDetectOptions>(); }},
};

std::string FixturePath(const std::string& name) { return DataFolder() + "/options/written/" + name; }

// Compares the bytes with the fixture line by line, naming the first line
// that differs; on a mismatch the bytes go to the artifact folder.
void ExpectFixture(const std::string& name, const std::string& bytes) {
    const std::string expected = ReadBytes(FixturePath(name));
    if (bytes == expected) return;
    const std::string folder = ArtifactFolder() + "/options-written";
    boost::filesystem::create_directories(folder);
    WriteBytes(folder + "/" + name, bytes);
    size_t line = 1, pos = 0;
    while (pos < bytes.size() && pos < expected.size() && bytes[pos] == expected[pos]) {
        if (bytes[pos] == '\n') ++line;
        ++pos;
    }
    auto lineAt = [](const std::string& text, size_t at) {
        size_t begin = text.rfind('\n', at ? at - 1 : 0);
        begin = begin == std::string::npos || at == 0 ? 0 : begin + 1;
        return text.substr(begin, text.find('\n', begin) - begin);
    };
    ADD_FAILURE() << name << " differs at line " << line << " (" << bytes.size() << " bytes, fixture "
                  << expected.size() << ")\n  written: " << lineAt(bytes, pos) << "\n  fixture: " << lineAt(expected, pos);
}

std::string Written(const VOptions& set, const TempFolder& folder) {
    const std::string path = folder.File("written");
    set.WriteFile(StringToWString(path));
    return ReadBytes(path);
}

// What the dialog builds its pages from: the groups in order, then each
// option's editor kind and key.
std::string Layout(const VOptions& set) {
    std::string text;
    for (size_t i = 0; i < set.GetGroupCount(); ++i) text += "group " + WStringToUTF8(set.GetGroup(i)) + "\n";
    for (size_t i = 0; i < set.GetCount(); ++i) {
        const VOptionRecord& option = set.GetOptionAt(i);
        text += "option " + std::to_string(option.GetType()) + " " + WStringToUTF8(option.GetKey()) + "\n";
    }
    return text;
}

// Every option away from its default: the first choice, or the last when the
// default is the first; free text gets a text of its own with an "=" in it.
void ChangeEveryOption(VOptions& set) {
    for (size_t i = 0; i < set.GetCount(); ++i) {
        VOptionRecord& option = set.GetOptionAt(i);
        const size_t count = option.GetChoiceCount();
        if (count == 0) {
            option.SetValue(L"новое=значение " + option.GetKey());
        } else {
            option.SetValue(option.GetChoice(option.GetValueIndex() == 0 ? count - 1 : 0));
        }
        ASSERT_NE(option.GetValue(), option.GetDefault()) << WStringToUTF8(option.GetKey());
    }
}

TEST(OptionFilesWritten, DefaultsAndLayout) {
    TempFolder folder;
    for (const auto& set : WRITTEN_SETS) {
        auto options = set.make();
        ExpectFixture(std::string(set.name) + ".defaults", Written(*options, folder));
        ExpectFixture(std::string(set.name) + ".layout", Layout(*options));
    }
}

TEST(OptionFilesWritten, ChangedValuesAndTheirRoundTrip) {
    TempFolder folder;
    for (const auto& set : WRITTEN_SETS) {
        auto options = set.make();
        ChangeEveryOption(*options);
        const std::string changed = Written(*options, folder);
        ExpectFixture(std::string(set.name) + ".changed", changed);
        // The changed file read into a fresh set gives the same file again,
        // and resetting it gives the defaults back.
        auto reread = set.make();
        reread->Load(StringToWString(FixturePath(std::string(set.name) + ".changed")));
        EXPECT_TRUE(Written(*reread, folder) == changed) << set.name << ": read back, it writes otherwise";
        reread->ResetToDefaults();
        EXPECT_TRUE(Written(*reread, folder) == Written(*set.make(), folder)) << set.name << ": reset, it writes otherwise";
    }
}

}  // namespace
