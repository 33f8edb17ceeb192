// The four option sets: their tables, special queries and process-wide instances.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "baselib/calcoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/exportoptions.h"
#include "baselib/folders.h"
#include "baselib/systemoptions.h"

namespace {

// What a set's table must add up to; folders counts the options of type OPTION_TYPE_FOLDER, and
// the remaining ones must be text.
struct TableShape {
    size_t options;
    size_t groups;
    size_t folders;
    const wchar_t* firstGroup;
    const wchar_t* lastGroup;
};

// Checks a freshly built set in one pass over its options. It relies on the values being
// untouched, since it compares each with its default.
void CheckTable(const VOptions& set, const TableShape& shape) {
    ASSERT_EQ(set.GetCount(), shape.options);
    // These two counts are asserted because the lines below index by them: with fewer groups than
    // expected, the lookup of the last group would be out of range. The assertion leaves only this
    // helper, so the caller goes on to the next set.
    ASSERT_EQ(set.GetGroupCount(), shape.groups);
    EXPECT_EQ(set.GetGroup(0), shape.firstGroup);
    EXPECT_EQ(set.GetGroup(shape.groups - 1), shape.lastGroup);
    size_t folders = 0;
    size_t group = 0;
    std::set<std::wstring> keys;
    for (size_t i = 0; i < set.GetCount(); ++i) {
        const VOptionRecord& option = set.GetOptionAt(i);
        // The second member returned by insert is false when the key was there already.
        EXPECT_TRUE(keys.insert(option.GetKey()).second) << "duplicate key";
        // Every key leads back to its own record.
        EXPECT_EQ(&set.GetOption(option.GetKey()), &option);
        EXPECT_EQ(option.GetValue(), option.GetDefault());
        // The groups stand together, in the declared order.
        while (group < set.GetGroupCount() && set.GetGroup(group) != option.GetGroup()) ++group;
        // The group index only moves forward. With groups G, H and options in G, H, G, the third
        // option starts the search at H, runs to the end at 2 and fails here; the index then stays
        // at the end, so the options after it fail too.
        EXPECT_LT(group, set.GetGroupCount()) << "group out of order at option " << i;
        if (option.GetType() == OPTION_TYPE_FOLDER) {
            ++folders;
        } else {
            EXPECT_EQ(option.GetType(), OPTION_TYPE_TEXT);
        }
        // Every default is one of the option's choices.
        if (option.GetChoiceCount()) {
            // A value found among the choices has an index below their count. The value still
            // equals the default here, so this checks the default.
            EXPECT_LT(option.GetValueIndex(), option.GetChoiceCount()) << i;
        }
    }
    EXPECT_EQ(folders, shape.folders);
}

TEST(OptionTables, CountsGroupsAndKeys) {
    CheckTable(VSystemOptions(), {7, 2, 1, L"Вид", L"Ведомости"});
    CheckTable(VExportOptions(), {38, 8, 2, L"Общие настройки", L"Экспорт в СДМИ"});
    CheckTable(VCalcOptions(), {87, 19, 4, L"План", L"Графики"});
    CheckTable(VDetectOptions(), {145, 11, 0, L"Режимы расшифровки", L"Экспериментальные"});
}

TEST(OptionTables, SoundnessCheckOfARowTable) {
    // Members left out at the end of a row take their defaults: a row without a choices text is a
    // free option. Rows B and C share group H side by side, which is allowed, while groupSplit
    // returns to G after H, which is not.
    constexpr VOptionRow sound[] = {{L"A", L"Нет", L"G", L"a", kYesNo}, {L"B", L"", L"H", L"b"}, {L"C", L"1", L"H", L"c"}};
    // Only the case of the first letter differs from the choice "Нет"; that is enough to make the
    // table unsound.
    constexpr VOptionRow defaultNotAChoice[] = {{L"A", L"нет", L"G", L"a", kYesNo}};
    constexpr VOptionRow lastChoice[] = {{L"A", L"авто", L"G", L"a", kYesNoAuto}};
    constexpr VOptionRow keyTwice[] = {{L"A", L"1", L"G", L"a"}, {L"A", L"2", L"G", L"b"}};
    constexpr VOptionRow groupSplit[] = {{L"A", L"1", L"G", L"a"}, {L"B", L"1", L"H", L"b"}, {L"C", L"1", L"G", L"c"}};
    // The same check must work in a constant expression, so that a bad table can stop the build;
    // the line after it runs it again at run time.
    static_assert(IsSoundOptionTable(sound));
    EXPECT_TRUE(IsSoundOptionTable(sound));
    EXPECT_TRUE(IsSoundOptionTable(lastChoice));
    EXPECT_FALSE(IsSoundOptionTable(defaultNotAChoice));
    EXPECT_FALSE(IsSoundOptionTable(keyTwice));
    EXPECT_FALSE(IsSoundOptionTable(groupSplit));
    // The walk: a group name wherever the group changes, choices split at ";".
    VOptions set;
    set.AddRows(sound);
    ASSERT_EQ(set.GetGroupCount(), 2u);
    EXPECT_EQ(set.GetGroup(1), L"H");
    EXPECT_EQ(set.GetOption(L"A").GetChoiceCount(), 2u);
    // A row without a choices text gives no choices at all, not a single empty one.
    EXPECT_EQ(set.GetOption(L"B").GetChoiceCount(), 0u);
    EXPECT_EQ(set.GetOption(L"C").GetType(), OPTION_TYPE_TEXT);
}

// Copies the choices out in order, so that a whole list can be compared at once, order included.
std::vector<std::wstring> Choices(const VOptionRecord& option) {
    std::vector<std::wstring> result;
    for (size_t i = 0; i < option.GetChoiceCount(); ++i) result.push_back(option.GetChoice(i));
    return result;
}

TEST(OptionTables, SampleRows) {
    VSystemOptions system;
    const auto& openMode = system.GetOption(L"OPEN_MODE");
    EXPECT_EQ(openMode.GetValueIndex(), 1u);
    EXPECT_EQ(openMode.GetDescription(), L"Открывать ведомости в ...");
    EXPECT_EQ(Choices(openMode), (std::vector<std::wstring>{L"Встроенный просмотр", L"Определяется ОС",
                                                            L"В Microsoft Internet Explorer", L"В Microsoft Word",
                                                            L"В Microsoft Excel", L"Произвольная команда"}));

    VExportOptions exportSet;
    EXPECT_EQ(Choices(exportSet.GetOption(L"SDMI_KAPS_RA_RAILGAP")), (std::vector<std::wstring>{L"Да", L"Нет"}));
    EXPECT_EQ(exportSet.GetOption(L"RAILS_FTP_USER").GetDefault(), L"KWTRUL7351");
    EXPECT_EQ(exportSet.GetOption(L"REALTIME_LOCAL_DIRECTORY").GetType(), OPTION_TYPE_FOLDER);
    // The open command can be asked of the export set too, and there it is empty.
    EXPECT_EQ(exportSet.GetOpenCommand(), L"");

    VCalcOptions calc;
    const auto& folder = calc.GetOption(L"RA_ZAZ_XML_FOLDER");
    EXPECT_EQ(folder.GetType(), OPTION_TYPE_FOLDER);
    EXPECT_EQ(folder.GetDefault(), L"D:\\EKASUI\\DATA\\ZAZOR\\");
    EXPECT_EQ(folder.GetDescription(), L"Путь к папке c XML (зазоры)");
    // "Путь к папке " fills indexes 0 to 12, so 13 is the lone letter. The Cyrillic letter looks
    // the same but has another code, and a retyped description would fail here.
    EXPECT_EQ(folder.GetDescription()[13], L'c') << "the Latin letter";
    EXPECT_EQ(calc.GetOption(L"JOINT_APR_COORD_PRORITY").GetGroup(), L"Комплексная оценка стыка");
    EXPECT_EQ(Choices(calc.GetOption(L"CURVE_IMAGE_FORMAT")), (std::vector<std::wstring>{L"SVG", L"PNG"}));
    EXPECT_EQ(calc.GetOption(L"MAX_DIFF_WIDTH").GetChoiceCount(), 12u);

    VDetectOptions detect;
    const auto& tplus = detect.GetOption(L"ENABLE_TPLUS");
    EXPECT_EQ(tplus.GetValueIndex(), 2u);
    EXPECT_EQ(tplus.GetValue(), L"авто");
    EXPECT_EQ(detect.GetOption(L"EXPRESS_WIDEN_THRESHOLD").GetValue(), L"1548.0");
    // Both sets carry this key, and their descriptions must stay equal.
    EXPECT_EQ(detect.GetOption(L"RA_COORD_OFFSET_POSITIVE_SPEED").GetDescription(),
              calc.GetOption(L"RA_COORD_OFFSET_POSITIVE_SPEED").GetDescription());
}

TEST(OptionTables, ChoiceFallbacks) {
    struct Case {
        // Points at a set local to the test; the sets are declared before the cases and so outlive
        // them.
        VOptions* set;
        const wchar_t* key;
        const wchar_t* text;
        const wchar_t* stored;
    };
    VSystemOptions system;
    VExportOptions exportSet;
    VCalcOptions calc;
    VDetectOptions detect;
    const Case cases[] = {
        {&system, L"OPEN_MODE", L"Firefox", L"Определяется ОС"},
        {&system, L"OPEN_COMMAND", L"", L""},
        {&exportSet, L"UPLOAD_PREVIEW", L"авто", L"авто"},
        {&exportSet, L"UPLOAD_PREVIEW", L"Авто", L"Да"},
        {&calc, L"MAX_DIFF_WIDTH", L"11", L"ЦДИ-436/р"},
        {&calc, L"MAX_DIFF_WIDTH", L"7", L"7"},
        {&detect, L"INSTRUCTION", L"ЦП-515", L"ЦДИ-436/р"},
        {&detect, L"SHOW_SECONDARY_WEAR", L"нет", L"по нерабочей грани"},
        {&detect, L"SHOW_SECONDARY_WEAR", L"Нет", L"Нет"},
        {&detect, L"SAVE_POLICY_GEOMETRY", L"Нет", L"все"},
        {&detect, L"SAVE_POLICY_GEOMETRY", L"нет", L"нет"},
    };
    // Cases on the same option run one after another on the same set, so their order matters:
    // UPLOAD_PREVIEW first takes "авто", and the refused "Авто" then has to bring it back to "Да".
    // The spelling belongs to each option: SHOW_SECONDARY_WEAR knows "Нет" and
    // SAVE_POLICY_GEOMETRY knows "нет", and each refuses the other form.
    for (const auto& c : cases) {
        c.set->GetOption(c.key).SetValue(c.text);
        EXPECT_EQ(c.set->GetOption(c.key).GetValue(), c.stored) << c.key << " " << c.text;
    }
}

TEST(OptionQueries, MinCurveAngle) {
    VCalcOptions calc;
    EXPECT_DOUBLE_EQ(calc.GetMinCurveAngle(true), 20);
    EXPECT_DOUBLE_EQ(calc.GetMinCurveAngle(false), 40);
    calc.GetOption(L"MIN_CURVE_ANGLE").SetValue(L"30,5");
    // The option is free text, so the decimal comma is stored without complaint; the error comes
    // only when the query reads the number.
    EXPECT_THROW(calc.GetMinCurveAngle(true), std::runtime_error);
}

TEST(OptionQueries, DetectionFlags) {
    VDetectOptions detect;
    EXPECT_TRUE(detect.IsCDI436());
    EXPECT_FALSE(detect.IsCP617());
    EXPECT_FALSE(detect.UseGPSCorrection());
    EXPECT_FALSE(detect.UseRFIDCorrection());
    // The queries read the current values, so changing the options is enough to turn the answers
    // over. Exactly one of the two instruction checks holds before and after, and switching GPS on
    // must leave RFID off.
    detect.GetOption(L"INSTRUCTION").SetValue(L"ЦП-617");
    detect.GetOption(L"COORDINATES_CORRECTION_GPS").SetValue(L"Да");
    EXPECT_TRUE(detect.IsCP617());
    EXPECT_FALSE(detect.IsCDI436());
    EXPECT_TRUE(detect.UseGPSCorrection());
    EXPECT_FALSE(detect.UseRFIDCorrection());
}

TEST(OptionQueries, OpenCommand) {
    struct Case {
        const wchar_t* mode;
        const wchar_t* command;
    } cases[] = {
        {L"Определяется ОС", L"xdg-open \"%f\""},
        {L"В Microsoft Internet Explorer", L"cmd /C start iexplore \"%f\""},
        {L"В Microsoft Word", L"cmd /C start winword /p\"%f\" \"%f\""},
        {L"В Microsoft Excel", L"cmd /C start excel \"%f\""},
        {L"Встроенный просмотр", L""},
        {L"Произвольная команда", L"my-viewer %f"},
    };
    VSystemOptions system;
    // Set once and kept for all modes. Because it is not empty, the empty answer for the built-in
    // viewer shows that the command is ignored there; only the last mode returns it. The "%f"
    // comes back unreplaced in each command.
    system.GetOption(L"OPEN_COMMAND").SetValue(L"my-viewer %f");
    for (const auto& c : cases) {
        system.GetOption(L"OPEN_MODE").SetValue(c.mode);
        EXPECT_EQ(system.GetOpenCommand(), c.command) << c.mode;
    }
}

TEST(OptionQueries, SaveFolder) {
    VSystemOptions system;
    // In the default mode the folder comes from VFolders and not from the SAVE_FOLDER option.
    EXPECT_EQ(system.GetSaveFolder(), VFolders::Instance().GetReportFolder().GetFullPath());
    for (const wchar_t* mode : {L"Спрашивать при сохранении", L"В произвольную папку"}) {
        system.GetOption(L"SAVE_MODE").SetValue(mode);
        EXPECT_EQ(system.GetSaveFolder(), L"");
        system.GetOption(L"SAVE_FOLDER").SetValue(L"/srv/отчёты");
        EXPECT_EQ(system.GetSaveFolder(), L"/srv/отчёты");
        // The folder text outlives a change of SAVE_MODE, so it is cleared for the second mode to
        // begin with an empty folder as well.
        system.GetOption(L"SAVE_FOLDER").SetValue(L"");
    }
}

TEST(ProcessWideOptions, OneInstanceFromConcurrentFirstCalls) {
    std::vector<std::thread> threads;
    // Sized before the threads start: each thread writes only its own element and the vector never
    // reallocates, so no lock is needed.
    std::vector<VDetectOptions*> seen(8);
    // The index is captured by value because the loop goes on changing it while the threads run.
    for (size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&seen, i] { seen[i] = &GetDetectOptions(); });
    // The joins make the threads' writes visible to the checks below.
    for (auto& t : threads) t.join();
    for (auto* p : seen) EXPECT_EQ(p, &GetDetectOptions());
    EXPECT_EQ(GetDetectOptions().GetCount(), 145u);
    EXPECT_TRUE(GetDetectOptions().GetFilePath().empty());
}

TEST(ProcessWideOptions, RequireInitialized) {
    // Usable with defaults, but not loaded: the check refuses it.
    EXPECT_EQ(GetExportOptions().GetCount(), 38u);
    try {
        RequireInitialized(GetExportOptions());
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // The message is matched letter for letter up to the source line number, which may move.
        EXPECT_EQ(std::string(e.what()).rfind("Object class VExportOptions is not initialaized. [options.h:", 0), 0u)
            << e.what();
    }
    // What the start-up does: a loaded temporary copied in, then the flag.
    EXPECT_THROW(RequireInitialized(GetCalcOptions()), std::runtime_error);
    VCalcOptions loaded;
    loaded.GetOption(L"MIN_CURVE_ANGLE").SetValue(L"45");
    // Assignment fills the existing instance and does not replace it, so references handed out
    // earlier stay valid and see the new values.
    GetCalcOptions() = loaded;
    // The flag is set by type and comes after the copy, so a set passes the check only once its
    // loaded values are in place.
    SetInitialized<VCalcOptions>();
    // The check hands back the very instance it was given, which allows the chained call below.
    EXPECT_EQ(&RequireInitialized(GetCalcOptions()), &GetCalcOptions());
    // 55 is 10 above the 45 set on the temporary, so the copied value is the one in use.
    EXPECT_DOUBLE_EQ(RequireInitialized(GetCalcOptions()).GetMinCurveAngle(false), 55);
}

}  // namespace
