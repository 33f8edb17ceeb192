// Option sets: lookups, reading and writing option files.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <map>
#include <sstream>
#include <stdexcept>

#include "baselib/detectoptions.h"
#include "baselib/log.h"
#include "baselib/systemoptions.h"
#include "baselib/text.h"
#include "common/test_support.h"

using testing_support::DataFolder;
using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// The option-file fixtures: under the data folder, else beside this source.
std::string FixtureFolder() {
    std::string folder = DataFolder() + "/options";
    if (!boost::filesystem::is_directory(folder)) {
        // The fallback is derived from the path the compiler was given for this source.
        folder = boost::filesystem::path(__FILE__).parent_path().string() + "/data/options";
    }
    return folder;
}

// Turns a set into a map, so that two sets compare by key whatever their order. Of records sharing
// a key, the last one's value remains.
std::map<std::wstring, std::wstring> Values(const VOptions& set) {
    std::map<std::wstring, std::wstring> values;
    for (size_t i = 0; i < set.GetCount(); ++i) values[set.GetOptionAt(i).GetKey()] = set.GetOptionAt(i).GetValue();
    return values;
}

// Whether the log's history view holds a record with exactly this text.
bool LogHolds(const std::wstring& text) {
    // Level 4 rebuilds the viewer list from the history, debug lines included. The log is shared
    // by the process, so the level stays raised afterwards.
    GetLog().SetLevel(4);
    // Searches from the newest record back. Testing before the decrement keeps the unsigned index
    // right, also for an empty list.
    for (size_t i = GetLog().GetRecordCount(); i-- > 0;) {
        if (GetLog().GetRecord(i).GetText() == text) return true;
    }
    return false;
}

TEST(OptionSet, LookupByKeyAndHash) {
    VSystemOptions set;
    // Comparing addresses proves that key, hash and position lead to the same record, not to equal
    // copies.
    EXPECT_EQ(&set.GetOption(L"OPEN_MODE"), &set.GetOptionAt(3));
    EXPECT_EQ(&set.GetOptionByHash(HashFNV1a(L"OPEN_MODE")), &set.GetOptionAt(3));
    const VOptions& constSet = set;
    EXPECT_EQ(constSet.GetOption(L"UI_THEME").GetValue(), L"системная");
    EXPECT_THROW(set.GetOptionAt(set.GetCount()), std::out_of_range);
    // Keys are case-sensitive.
    EXPECT_THROW(set.GetOption(L"open_mode"), std::runtime_error);
}

TEST(OptionSet, MissingKeyErrors) {
    VSystemOptions set;
    try {
        set.GetOption(L"NO_SUCH_KEY");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // Only the start of the message is compared, which leaves the source line number after the
        // colon free to change.
        EXPECT_EQ(std::string(e.what()).rfind("Переменная NO_SUCH_KEY отсутствует в списке. [options.cpp:", 0), 0u)
            << e.what();
    }
    try {
        set.GetOptionByHash(42);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // A lookup by hash has no key text to report, so this message names none.
        EXPECT_EQ(std::string(e.what()).rfind("Переменная отсутствует в списке. [options.cpp:", 0), 0u) << e.what();
    }
}

TEST(OptionSet, LaterRecordWithSameKeyTakesTheIndex) {
    VOptions set;
    set.AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"K", L"first", L"G", L"D"));
    set.AddOption(VOptionRecord(OPTION_TYPE_TEXT, L"K", L"second", L"G", L"D"));
    // Both records stay in the list; only the key lookup moves to the later one.
    EXPECT_EQ(set.GetCount(), 2u);
    EXPECT_EQ(set.GetOption(L"K").GetValue(), L"second");
}

// Each fixture is loaded over a set whose values differ from the defaults in
// a few places, so that "kept", "taken" and "fell back to the default" differ.
TEST(OptionFile, FixturesApplyOverCurrentValues) {
    const std::map<std::wstring, std::wstring> preset = {
        {L"UI_THEME", L"системная"},        {L"SAVE_MODE", L"В пользовательскую папку"},
        {L"SAVE_FOLDER", L"/old"},          {L"OPEN_MODE", L"В Microsoft Excel"},
        {L"OPEN_COMMAND", L"prev"},         {L"CHART_IMAGE_FORMAT", L"PNG"},
        {L"REPORT_FILE_FORMAT", L"XML"},
    };
    // Lists only what a fixture changes; all other keys must keep their preset. A choice that gets
    // an empty or unlisted value falls back to its default, so OPEN_MODE goes from Excel to
    // "Определяется ОС", whereas the free text OPEN_COMMAND accepts the empty value. Values may
    // contain equals signs, as "a=b=" shows, and both line-ending fixtures must give the same
    // result, with no carriage return left in a value.
    struct Case {
        const char* file;
        std::map<std::wstring, std::wstring> changed;
    } cases[] = {
        {"cp1251_value.reportoptions", {{L"OPEN_COMMAND", L"открыть \"%f\""}, {L"UI_THEME", L"тёмная"}}},
        {"value_lines_only.reportoptions", {{L"OPEN_MODE", L"В Microsoft Word"}, {L"REPORT_FILE_FORMAT", L"HTML"}}},
        {"value_with_equals.reportoptions", {{L"OPEN_COMMAND", L"viewer --file=%f"}, {L"SAVE_FOLDER", L"a=b="}}},
        {"blank_before_equals.reportoptions", {{L"SAVE_FOLDER", L" /srv/reports"}}},
        {"lf_only.reportoptions", {{L"UI_THEME", L"светлая"}, {L"CHART_IMAGE_FORMAT", L"SVG"}}},
        {"crlf.reportoptions", {{L"UI_THEME", L"светлая"}, {L"CHART_IMAGE_FORMAT", L"SVG"}}},
        {"unknown_key.reportoptions", {{L"CHART_IMAGE_FORMAT", L"SVG"}}},
        {"empty_choice_value.reportoptions", {{L"OPEN_MODE", L"Определяется ОС"}, {L"OPEN_COMMAND", L""}}},
        {"outside_choices.reportoptions", {{L"OPEN_MODE", L"Определяется ОС"}, {L"REPORT_FILE_FORMAT", L"HTML"}}},
    };
    for (const auto& c : cases) {
        VSystemOptions set;
        for (const auto& [key, value] : preset) set.GetOption(key).SetValue(value);
        // Makes sure that each preset value was accepted and that the preset names every option of
        // the set. Otherwise the comparison after loading would start from a wrong base.
        ASSERT_EQ(Values(set), preset);
        set.Load(StringToWString(FixtureFolder() + "/" + c.file));
        auto expected = preset;
        for (const auto& [key, value] : c.changed) expected[key] = value;
        EXPECT_EQ(Values(set), expected) << c.file;
        // Load takes values without adopting the path. This matters because a system set that has
        // a path writes its file when destroyed, which here would overwrite the fixture.
        EXPECT_TRUE(set.GetFilePath().empty()) << c.file;
        for (size_t i = 0; i < set.GetCount(); ++i) {
            const auto& option = set.GetOptionAt(i);
            // The stored hash has to follow the value through presetting, loading and falling back
            // to a default.
            EXPECT_EQ(option.GetValueHash(), HashFNV1a(option.GetValue())) << c.file;
        }
    }
}

TEST(OptionFile, UndecodablePairIsSkippedAndTheRestApplies) {
    VSystemOptions set;
    // 0x98 is no character of Windows-1251 and these bytes are no UTF-8.
    std::istringstream text("//\r\nOPEN_COMMAND=A\x98\r\n//\r\nCHART_IMAGE_FORMAT=SVG\r\n");
    // A value other than the empty default, so that a skipped pair can be told from a reset one.
    set.GetOption(L"OPEN_COMMAND").SetValue(L"kept");
    EXPECT_NO_THROW(set.Read(text));
    EXPECT_EQ(set.GetOption(L"OPEN_COMMAND").GetValue(), L"kept");
    EXPECT_EQ(set.GetOption(L"CHART_IMAGE_FORMAT").GetValue(), L"SVG");
}

TEST(OptionFile, FreshDetectionSetWritesItsTableAndReadsBack) {
    TempFolder folder;
    const std::wstring path = StringToWString(folder.File(".detectoptions"));
    VDetectOptions().SaveAs(path);
    const std::string bytes = ReadBytes(folder.File(".detectoptions"));
    std::vector<std::string> lines;
    size_t start = 0;
    // Cuts the text at each CR LF. Afterwards start lies just past the last one, so it equals the
    // size only if the file ends with a line ending.
    for (size_t pos; (pos = bytes.find("\r\n", start)) != std::string::npos; start = pos + 2) {
        lines.push_back(bytes.substr(start, pos - start));
    }
    EXPECT_EQ(start, bytes.size()) << "text after the last CR LF";
    // Two lines for each option, a describing comment and KEY=value, so 290 lines stand for 145
    // options.
    ASSERT_EQ(lines.size(), 290u);
    EXPECT_EQ(lines[0], "// Режимы расшифровки : Инструкция [ЦДИ-436/р;ЦП-617]");
    EXPECT_EQ(lines[1], "INSTRUCTION=ЦДИ-436/р");
    // The first line feed must belong to the first CR LF pair, and the next check rules out a byte
    // order mark.
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");

    VDetectOptions changed;
    changed.GetOption(L"INSTRUCTION").SetValue(L"ЦП-617");
    // Characters that also serve as syntax, "=" and ";", must survive the round trip, as must the
    // blanks around the name set next.
    changed.GetOption(L"VPS").SetValue(L"Вагон = №1; ok");
    changed.GetOption(L"CHIEF").SetValue(L" Иванов ");
    changed.GetOption(L"SHOW_SECONDARY_WEAR").SetValue(L"Нет");
    changed.SaveAs(path);
    VDetectOptions reread(path);
    EXPECT_EQ(Values(reread), Values(changed));
    EXPECT_TRUE(reread.IsCP617());
}

TEST(OptionFile, WriteFailureIsAnErrorAndTouchesNothing) {
    TempFolder folder;
    VSystemOptions set;
    try {
        // The message must carry the path, so that the user can tell which file failed.
        set.WriteFile(StringToWString(folder.Path()));  // a folder cannot be opened as a file
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Не удалось записать файл конфигурации " + folder.Path() + " [options.cpp:", 0),
                  0u)
            << e.what();
    }
    EXPECT_THROW(set.SaveAs(StringToWString(folder.File("missing/.reportoptions"))), std::runtime_error);
    // Opened but not written (a full disk) is a failure too, never a success.
    if (boost::filesystem::exists("/dev/full")) {
        // Output to this device is refused for lack of space. With a buffered stream a short text
        // may fail only at the flush or close, so checking the opening alone would miss it.
        EXPECT_THROW(set.WriteFile(L"/dev/full"), std::runtime_error);
    }
    // Saving does not create missing parent folders.
    EXPECT_FALSE(boost::filesystem::exists(folder.File("missing")));
}

TEST(OptionFile, MissingFileIsLoggedAndChangesNothing) {
    TempFolder folder;
    const std::wstring path = StringToWString(folder.File("нет файла.reportoptions"));
    VSystemOptions set;
    set.GetOption(L"OPEN_COMMAND").SetValue(L"kept");
    EXPECT_NO_THROW(set.Open(path));
    EXPECT_EQ(set.GetOption(L"OPEN_COMMAND").GetValue(), L"kept");
    // The path is adopted although nothing could be read, so the set still knows where its file
    // belongs.
    EXPECT_EQ(set.GetFilePath(), path);
    EXPECT_TRUE(LogHolds(L"Не удалось открыть файл конфигурации " + path + L"."));
}

TEST(OptionFile, SetWithPathWritesWhenDestroyedPlainCopyDoesNot) {
    TempFolder folder;
    const std::string file = folder.File(".reportoptions");
    const std::wstring path = StringToWString(file);
    {
        VSystemOptions set(path);  // missing file: defaults
        set.GetOption(L"UI_THEME").SetValue(L"тёмная");
        {
            VOptions plain;
            // Assigning to the base type copies the path as well, yet destroying that copy must
            // not write. Otherwise each temporary copy would overwrite the file.
            plain = set;
            EXPECT_EQ(plain.GetFilePath(), path);
        }
        // Checked while the original set is still alive, so a file found here could come only from
        // the copy.
        EXPECT_FALSE(boost::filesystem::exists(file)) << "a plain copy wrote its file";
        VSystemOptions noPath;
        // Saving a set without a path is accepted quietly.
        EXPECT_NO_THROW(noPath.Save());
    }
    // The set is gone by now, and its destructor did the writing, since nothing called Save on it.
    // Options appear in list order; a choice shows its allowed values in brackets, while free text
    // has none.
    EXPECT_EQ(ReadBytes(file),
              "// Вид : Тема (требует перезапуска) [системная;светлая;тёмная]\r\n"
              "UI_THEME=тёмная\r\n"
              "// Ведомости : Сохранять ведомости в ... [В пользовательскую папку;В произвольную папку;Спрашивать "
              "при сохранении]\r\n"
              "SAVE_MODE=В пользовательскую папку\r\n"
              "// Ведомости : Произвольная папка\r\n"
              "SAVE_FOLDER=\r\n"
              "// Ведомости : Открывать ведомости в ... [Встроенный просмотр;Определяется ОС;В Microsoft Internet "
              "Explorer;В Microsoft Word;В Microsoft Excel;Произвольная команда]\r\n"
              "OPEN_MODE=Определяется ОС\r\n"
              "// Ведомости : Произвольная команда\r\n"
              "OPEN_COMMAND=\r\n"
              "// Ведомости : Формат графиков [SVG;PNG]\r\n"
              "CHART_IMAGE_FORMAT=PNG\r\n"
              "// Ведомости : Формат файла [HTML;XML]\r\n"
              "REPORT_FILE_FORMAT=HTML\r\n");
}

TEST(OptionFile, DestructorWriteFailureIsLoggedNotThrown) {
    TempFolder folder;
    const std::wstring path = StringToWString(folder.File("gone/.calcoptions"));
    // The block holds the whole life of the set, so both the failed read and the failed write at
    // destruction happen inside the check. An exception leaving a destructor would normally end
    // the program.
    EXPECT_NO_THROW({ VSystemOptions set(path); });
    EXPECT_FALSE(boost::filesystem::exists(folder.File("gone")));
    GetLog().SetLevel(4);
    bool found = false;
    for (size_t i = 0; i < GetLog().GetRecordCount(); ++i) {
        const VLogRecord record = GetLog().GetRecord(i);
        // The text is matched by its beginning because the message goes on after the path. Level 1
        // marks it as an error.
        found = found || (record.GetLevel() == 1 &&
                          record.GetText().rfind(L"Не удалось записать файл конфигурации " + path, 0) == 0);
    }
    EXPECT_TRUE(found);
}

TEST(OptionFile, DataFileBlockAppliesOverCurrentValues) {
    VDetectOptions set;
    set.ResetLoadStatus();
    // The status holds this text until a load is done; a successful one empties it.
    EXPECT_EQ(set.GetLoadStatus(), L"Загрузка не производилась");
    set.GetOption(L"VPS").SetValue(L"kept");
    const std::string utf8 = "// x\r\nINSTRUCTION=ЦП-617\r\n";
    EXPECT_TRUE(set.LoadFromDataFile(utf8));
    EXPECT_EQ(set.GetLoadStatus(), L"");
    EXPECT_TRUE(set.IsCP617());
    // Options the block does not name keep their current values, so a block is applied on top and
    // does not reset the set first.
    EXPECT_EQ(set.GetOption(L"VPS").GetValue(), L"kept");
    // A second block in Windows-1251, with a NUL byte left over at its end.
    std::string cp1251 = "//\r\nCHIEF=" + WStringToCP1251(L"Петров") + "\r\n";
    // The NUL stands after the final line ending, as a leftover line without "=", and must neither
    // fail the load nor disturb the pair before it.
    cp1251.push_back('\0');
    EXPECT_TRUE(set.LoadFromDataFile(cp1251));
    EXPECT_EQ(set.GetOption(L"CHIEF").GetValue(), L"Петров");
    // The first block's choice outlasts the second, which names only CHIEF.
    EXPECT_TRUE(set.IsCP617());
}

TEST(OptionFile, ResetToDefaultsRestoresEveryValue) {
    VDetectOptions set;
    // Taken before any change, so the test needs no second list of the defaults.
    const auto defaults = Values(set);
    set.GetOption(L"INSTRUCTION").SetValue(L"ЦП-617");
    set.GetOption(L"VPS").SetValue(L"x");
    set.ResetToDefaults();
    EXPECT_EQ(Values(set), defaults);
    EXPECT_TRUE(set.IsCDI436());
}

}  // namespace
