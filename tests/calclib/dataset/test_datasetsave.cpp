// Unloading and saving the members of a ride data set, on generated rides.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <set>

#include "baselib/text.h"
#include "calclib/childprocess.h"
#include "calclib/dataset/corruptdata.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/history.h"
#include "calclib/dataset/marklists.h"
#include "calclib/dataset/sidewaylist.h"
#include "common/ridegenerator.h"
#include "common/ridewriter.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/oversteps/oversteplist.h"
#include "z7flib/parameterregistry.h"
#include "calclib/plan/plan.h"
#include "calclib/rideedits.h"
#include "calclib/profile/profilemarks.h"
#include "calclib/track/zazorlist.h"

using testing_support::GeneratedRide;

namespace {

// A generated ride of 3 km in a folder of the test's own.
struct SavedRide {
    // The file is written in the constructor's body, when folder and path are already built, so
    // path is valid here. Data is still closed at this point; a test opens it itself through Open,
    // after any change it wants to make to the file first.
    explicit SavedRide(double length = 3000) { testing_support::WriteGeneratedRide(path, length); }
    // The check is an EXPECT because gtest's ASSERT needs a function returning void. A failed open
    // is therefore reported with the error text and the test runs on. The reference returned is to
    // the member, so it must not outlive the SavedRide.
    VDataSet& Open(int mode = 1) {
        EXPECT_TRUE(data.Open(VFilePath(StringToWString(path)), mode)) << WStringToUTF8(data.GetErrorText());
        return data;
    }

    // The order of these members matters: path is made from folder, and on the way out data is
    // destroyed first and folder last, so the data set is gone before its folder.
    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

// Wraps a braced list for EXPECT_EQ: the parentheses of the call keep the commas of the list from
// splitting the macro's arguments, and Set({}) gives an empty set of the right type.
std::set<std::int32_t> Set(std::initializer_list<std::int32_t> codes) { return codes; }

using testing_support::Contains;

// --- Unloading ---------------------------------------------------------------

TEST(DataSetUnload, EachCodeTakesItsOwnStep) {
    SavedRide ride;
    VDataSet& data = ride.Open();
    for (std::int32_t code : {1, 2, 10, 14, 29, 57}) ASSERT_TRUE(data.Load(code)) << code;
    // Copied before the first Unload, and taken from the data set instead of listed here, so that
    // whatever the loads above put into the set is what the end of the test compares with.
    const std::set<std::int32_t> loaded = data.GetLoadedCodes();

    struct Case {
        std::int32_t code;
        std::set<std::int32_t> handled;
    };
    // Every code empties its own member; 24 is handled although nothing
    // was loaded.
    const Case cases[] = {{24, {24}}, {10, {10}}, {7, {7}}, {99, {99}}, {14, {14}}, {57, {57}}};
    // The cases run one after another on the same data set, so each Unload also has to leave the
    // members of the other cases alone. The value compared is the set of codes handled, which is
    // not the same as the codes that had been loaded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(data.Unload(c.code), c.handled);
    }
    // Codes 1 and 2 were loaded but no case names them, so the a-priori data must have outlived
    // all six unloads; the check of 29 below serves the same end.
    EXPECT_TRUE(data.GetAprinfo().IsLoaded());
    EXPECT_FALSE(data.GetUlongParameter(10).IsLoaded());
    EXPECT_FALSE(data.GetOpMarks().IsLoaded());
    // The status is back at the text for "no load was made", so the member is reset as a whole and
    // not just flagged as not loaded.
    EXPECT_EQ(data.GetOpMarks().GetStatus(), L"Загрузка не производилась");
    EXPECT_FALSE(data.GetDoubleParameter(57).IsLoaded());
    EXPECT_TRUE(data.GetParameter(29).IsLoaded());
    // What should remain is the earlier set less 10, 14 and 57. Nothing is erased for 7, 24 and
    // 99: they were handled without having been in the set.
    std::set<std::int32_t> expected = loaded;
    for (std::int32_t code : {10, 14, 57}) expected.erase(code);
    EXPECT_EQ(data.GetLoadedCodes(), expected);
    // The per-category map holds nothing afterwards.
    EXPECT_THROW(data.GetParameter(99, 0), VSimpleException);

    // 1 and 2 share the a-priori data: unloading either empties them and
    // takes both out of the loaded set.
    for (std::int32_t code : {1, 2}) {
        SCOPED_TRACE(code);
        // Both codes are loaded anew in each pass, since the pass before emptied the data they
        // share.
        ASSERT_TRUE(data.Load(1));
        ASSERT_TRUE(data.Load(2));
        // The result names just the code asked for, although the other one leaves the loaded set
        // with it, as the two IsLoaded checks below show.
        EXPECT_EQ(data.Unload(code), Set({code}));
        EXPECT_FALSE(data.GetAprinfo().IsLoaded());
        EXPECT_FALSE(data.IsLoaded(1));
        EXPECT_FALSE(data.IsLoaded(2));
    }
}

TEST(DataSetUnload, SpeedRightAfterOpen) {
    SavedRide ride;
    VDataSet& data = ride.Open();
    // Opening the ride does not load the speed, yet the direction is already known. Unload must
    // cope with that state and still report 7 as handled.
    EXPECT_FALSE(data.IsLoaded(7));
    EXPECT_EQ(data.GetDirection(), 1);
    EXPECT_EQ(data.Unload(7), Set({7}));
}

TEST(DataSetUnload, EveryCodeEmptiesItsMember) {
    SavedRide ride;
    VDataSet& data = ride.Open();
    // The results of these loads are not checked; the test needs some members filled, and the
    // assertion on 42 makes sure there is something to empty.
    for (std::int32_t code : {4, 6, 7, 8, 10, 13, 14, 18, 29, 42, 57, 237}) data.Load(code);
    ASSERT_TRUE(data.IsLoaded(42));
    const std::set<std::int32_t> handled = data.Unload(VDataSet::kAllCodes);
    // The codes are looked up one by one, so the test does not fix the whole set that Unload
    // returns. The list holds codes that were not asked for above, such as 1, 99 and 264: being
    // handled does not depend on a load.
    for (std::int32_t code : {4, 1, 2, 6, 7, 10, 25, 29, 26, 63, 240, 99, 147, 57, 60, 13, 42, 173, 22, 24, 109, 91,
                              9, 111, 126, 149, 166, 176, 184, 190, 191, 224, 228, 237, 264})
        EXPECT_EQ(handled.count(code), 1u) << code;
    // Codes that no code reads have no member to empty.
    for (std::int32_t code : {0, 5, 188}) EXPECT_EQ(handled.count(code), 0u) << code;
    // Even the coordinates of code 4 go, so after this call a caller has to load again whatever it
    // wants to read.
    EXPECT_EQ(data.GetLoadedCodes(), Set({}));
    EXPECT_FALSE(data.GetAbsCoord().IsLoaded());
    EXPECT_EQ(data.GetAbsCoord().GetCount(), 0u);
    EXPECT_FALSE(data.GetCorruptData().IsLoaded());
    EXPECT_FALSE(data.GetParameter(29).IsLoaded());
    EXPECT_EQ(data.GetParameter(29).GetCount(), 0u);
    EXPECT_FALSE(data.GetZazorList(42).IsLoaded());
    EXPECT_FALSE(data.GetStoredOversteps().IsLoaded());
    EXPECT_FALSE(data.GetUgonList(237).IsLoaded());
    EXPECT_FALSE(data.GetUlongParameter(10).IsLoaded());
    // The file stays open; what was unloaded loads again.
    EXPECT_TRUE(data.Load(29));
    // The count was 0 a few lines above, so the full number of samples can only come from a new
    // read of the file.
    EXPECT_EQ(data.GetParameter(29).GetCount(), GeneratedRide::SampleCount(3000));
}

// A changed member is not emptied: its edits would be lost to the next save.
TEST(DataSetUnload, AChangedMemberIsKeptAndLogged) {
    SavedRide ride;
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(29));
    // Writing to a member does not mark it; SetChanged is a step of its own, and it is the mark
    // that Unload goes by.
    data.GetParameter(29).At(0) = 42;
    data.SetChanged(29);
    // The shared a-priori data is marked through code 2 alone. Further down code 1 must be held
    // back as well, because emptying it would drop the same data.
    ASSERT_TRUE(data.Load(2));
    data.SetChanged(2);
    // The capture has to exist before the first Unload, as both calls below are expected to log.
    testing_support::LogCapture log;
    EXPECT_EQ(data.Unload(29), Set({}));
    const std::set<std::int32_t> all = data.Unload(VDataSet::kAllCodes);
    EXPECT_EQ(all.count(29), 0u);
    EXPECT_EQ(all.count(1), 0u);
    // One changed member does not stop the rest: the unchanged coordinates are still emptied by
    // the same call.
    EXPECT_EQ(all.count(4), 1u);
    EXPECT_TRUE(data.IsLoaded(29));
    EXPECT_EQ(data.GetParameter(29).At(0), 42);
    EXPECT_TRUE(data.GetAprinfo().IsLoaded());
    const std::wstring line = std::wstring(L"Параметр не выгружен, его изменения не сохранены: ") + GetParameterDescription(29);
    const std::vector<std::wstring> lines = log.Lines(1);
    // Two lines are due for 29, one from Unload(29) and one from the unload of all codes.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 2);
}

// The ideal plan is emptied like every other member, so that the next
// request computes it again from the plan as it is then.
TEST(DataSetUnload, TheIdealPlanIsEmptied) {
    // Both options are declared ahead of the ride, so they are set before the first load of 93,
    // still set for the second one, and outlive the data set.
    const calctest::DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    const calctest::CalcOption convergence(L"USE_CONVERGENCE", L"Нет");
    SavedRide ride;
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(93)) << WStringToUTF8(data.GetErrorText());
    // The number of points of the first computation is the measure for the second. It must be
    // above zero, or two empty plans would pass as equal at the end.
    const std::size_t points = data.GetIdealPlan(93).GetCount();
    ASSERT_GT(points, 0u);
    EXPECT_EQ(data.Unload(93), Set({93}));
    EXPECT_FALSE(data.GetIdealPlan(93).IsLoaded());
    EXPECT_EQ(data.GetIdealPlan(93).GetCount(), 0u);
    EXPECT_EQ(data.GetIdealPlan(93).GetStatus(), L"Загрузка не производилась");
    // The plan is empty by now, and the unload of all codes still counts 93 as handled.
    EXPECT_EQ(data.Unload(VDataSet::kAllCodes).count(93), 1u);
    ASSERT_TRUE(data.Load(93)) << WStringToUTF8(data.GetErrorText());
    EXPECT_EQ(data.GetIdealPlan(93).GetCount(), points);
}

// --- Saving ----------------------------------------------------------------

// The header of the file as a data set opened on it reads it.
VRideHeader HeaderOfFile(const std::string& path) {
    // A data set of its own is opened so that the header comes from the file and not from the
    // memory of the one that saved. The result of Open is not checked here; the callers'
    // comparisons have to show a failure. The header goes back by value because this data set ends
    // with the function.
    VDataSet data;
    data.Open(VFilePath(StringToWString(path)), 1);
    return data.GetHeader();
}

TEST(DataSetSave, AnEmptyChangedSetStillRefreshesTheHeader) {
    SavedRide ride(2500);
    {
        // A header that says nothing of the samples, the time or the way.
        VMainFile file;
        // Mode 2 opens the file for writing; the data sets in these tests are opened with 1, for
        // reading.
        file.Open(StringToWString(ride.path), 2);
        VRideHeader header;
        // The stored header is read first and just two fields are blanked, so the rest of it goes
        // back as it was.
        ASSERT_TRUE(header.CopyFrom(file));
        header.SetSampleCount(0);
        header.SetWaySection(VKmRange());
        ASSERT_TRUE(header.CopyTo(file));
        // Closed before the data set below opens the ride, so that the changed header is on file
        // and no second handle is in the way of the save.
        file.Close();
    }
    VDataSet& data = ride.Open();
    // The save time starts at year 0, which gives the later check of the year its meaning: a year
    // of 2020 or more can only come from this save.
    ASSERT_EQ(data.GetHeader().GetSaveTime().year, 0);
    EXPECT_TRUE(data.Save(L""));
    EXPECT_EQ(data.GetErrorText(), L"");
    // After a save the data set is open for reading again, as it was before.
    EXPECT_EQ(data.GetMode(), 1);
    const VRideHeader header = HeaderOfFile(ride.path);
    EXPECT_EQ(header.GetSampleCount(), GeneratedRide::SampleCount(2500));
    EXPECT_GE(header.GetSaveTime().year, 2020);
    const VKmRange section = header.GetWaySection();
    // The ride is 2500 m long and starts in kilometre kFirstKm: two full kilometres and 500 m
    // further on, the end lies in kFirstKm + 2 at metre 500.
    EXPECT_EQ(section.start.km, GeneratedRide::kFirstKm);
    EXPECT_EQ(section.end.km, GeneratedRide::kFirstKm + 2);
    EXPECT_NEAR(section.end.m, 500, 0.01);
}

// A ride its owner may not write is refused for its rights; the owner makes
// it writable (a change of its attributes alone, no change of the ride) and
// saves it again from the same data set. The owner is a clerk, not root:
// root writes through the permission bits.
TEST(DataSetSave, TargetFileFailures) {
    if (geteuid() != 0) GTEST_SKIP() << "the clerk's part needs root to become the clerk";
    constexpr uid_t kClerk = 65534;
    testing_support::TempFolder folder;
    // The clerk has to pass through this folder to reach his own, so it is opened to others for
    // reading and passing.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    const std::string place = folder.File("clerk");
    ASSERT_EQ(mkdir(place.c_str(), 0755), 0);
    // The clerk owns the folder of the ride, so the folder's rights do not stand in his way and
    // the refusal below comes from the file's own mode.
    ASSERT_EQ(chown(place.c_str(), kClerk, kClerk), 0);
    const std::string path = place + "/ride.z7f";
    testing_support::WriteGeneratedRide(path, 3000);
    ASSERT_EQ(chown(path.c_str(), kClerk, kClerk), 0);
    // Mode 0444 takes the right to write from the owner too, while as owner he keeps the right to
    // change the mode, which the child uses later.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // The body runs in a child process, where a failed gtest check would not reach this test. It
    // gathers the failures as text instead, and an empty string means that all held.
    const std::string seen = calctest::RunAs({kClerk, kClerk, {kClerk}}, [&] {
        std::string wrong;
        auto expect = [&wrong](bool holds, const std::string& what) {
            if (!holds) wrong += what + "; ";
        };
        VDataSet data;
        expect(data.Open(VFilePath(StringToWString(path)), 1), "not opened");
        expect(data.Load(29), "29 not loaded");
        data.GetParameter(29).At(0) = 42;
        data.SetChanged(29);
        expect(!data.Save(L""), "saved without the right");
        expect(data.GetErrorText() ==
                   L"Не удалось открыть файл для записи (" + StringToWString(path) + L"): нет прав доступа",
               "refused with " + WStringToUTF8(data.GetErrorText()));
        // Open for reading again, the change kept.
        expect(data.GetFile().IsOpen() && data.GetMode() == 1, "not open for reading");
        expect(data.IsChanged(29) && data.GetParameter(29).At(0) == 42, "the edit lost");
        // Loading a code that was not read before shows that the data set can still read the ride
        // after the refusal.
        expect(data.Load(30), "30 not loaded");
        expect(chmod(path.c_str(), 0644) == 0, "not made writable");
        expect(data.Save(L""), "not saved once writable: " + WStringToUTF8(data.GetErrorText()));
        expect(data.GetChangedCodes().empty(), "still changed");
        return wrong;
    });
    EXPECT_EQ(seen, "");
    // Read by the parent from the file itself: 42 is the value the child put into sample 0 before
    // the refused save.
    EXPECT_EQ(calctest::SavedLevel(path), 42);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The ride still belongs to the clerk and has the mode he gave it, 0644; the mask 07777 drops
    // the bits of st_mode that tell the file type.
    EXPECT_EQ(st.st_uid, kClerk);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // A data set never opened creates the file at the path.
    VDataSet fresh;
    // The folder "missing" is not created anywhere in the test, so the file cannot be created in
    // it.
    const std::wstring nowhere = StringToWString(folder.File("missing/ride.z7f"));
    EXPECT_FALSE(fresh.Save(nowhere));
    EXPECT_EQ(fresh.GetErrorText(), L"Не удалось создать файл(" + nowhere + L"): файл или папка не найдены");
}

TEST(DataSetSave, ADerivedCodeIsNotWrittenAndNamed) {
    SavedRide ride;
    VDataSet& data = ride.Open();
    // The speed is loaded just so that its absence after the save can show that the data set was
    // reopened.
    ASSERT_TRUE(data.Load(7));
    data.SetChanged(91);
    EXPECT_FALSE(data.Save(L""));
    EXPECT_EQ(data.GetErrorText(), L"Следующие параметры не были записаны:\nСтатистика");
    // A code that could not be written stays in the changed set, so the caller can still see what
    // was not saved.
    EXPECT_EQ(data.GetChangedCodes(), Set({91}));
    // The reopen unloads the speed.
    EXPECT_FALSE(data.IsLoaded(7));
    EXPECT_FALSE(data.GetParameter(7).IsLoaded());
}

// A code marked changed whose member never loaded would write an empty
// member over the file's block (or a new empty block): it is refused.
TEST(DataSetSave, AMemberThatIsNotLoadedIsNeverWritten) {
    SavedRide ride;
    VDataSet& data = ride.Open();
    data.SetChanged(29);   // in the file, not loaded
    data.SetChanged(40);   // not in the file
    data.SetChanged(111);  // leaves the changed set without a write
    data.SetChanged(159);  // a mask never loaded
    data.SetChanged(176);  // no joints: the list says why
    testing_support::LogCapture log;
    EXPECT_FALSE(data.Save(L""));
    // The names stand in ascending order of their codes: 29, 40, 159, 176. Code 111 is missing
    // from the text because it is dropped without a write and does not count as a failure.
    EXPECT_EQ(data.GetErrorText(), L"Следующие параметры не были записаны:\n" +
                                       std::wstring(GetParameterDescription(29)) + L"\n" + GetParameterDescription(40) +
                                       L"\nДополнительный блок ручных отбраковок\nКомплексная оценка стыка");
    const std::vector<std::wstring> lines = log.Lines(1);
    const std::wstring prefix = L"Не удалось записать в файл параметр: ";
    EXPECT_TRUE(Contains(lines, prefix + GetParameterDescription(29)));
    EXPECT_TRUE(Contains(lines, prefix + GetParameterDescription(40)));
    EXPECT_TRUE(Contains(lines, prefix + L"Дополнительный блок ручных отбраковок"));
    // The log adds the list's own reason in brackets, while the error text above gives the name
    // alone.
    EXPECT_TRUE(Contains(lines, prefix + L"Комплексная оценка стыка (Список стыков пуст)"));
    // The refusal must come before a block is made: 40 was not in the file and still is not.
    EXPECT_FALSE(data.HasBlock(40));
    VDataSet reread;
    reread.Open(VFilePath(StringToWString(ride.path)), 1);
    ASSERT_TRUE(reread.Load(29));
    // The block of 29 still has all its samples, so the empty member did not replace it.
    EXPECT_EQ(reread.GetParameter(29).GetCount(), GeneratedRide::SampleCount(3000));
}

TEST(DataSetSave, OnlyCode1UpdatesTheStoredAprinfoAndTheHeader) {
    for (std::int32_t code : {2, 1}) {
        SCOPED_TRACE(code);
        // Each pass starts from a new ride, since the save of the pass before changed its file.
        SavedRide ride;
        VDataSet& data = ride.Open();
        ASSERT_TRUE(data.Load(code));
        // Both codes lead to this one member, so the edit is the same in either pass and just the
        // code marked changed differs.
        data.GetAprinfo().wayName = L"5";
        data.SetChanged(code);
        EXPECT_TRUE(data.Save(L"")) << WStringToUTF8(data.GetErrorText());
        EXPECT_TRUE(data.GetChangedCodes().empty());
        const VRideHeader header = HeaderOfFile(ride.path);
        // The two bytes are read from the saved file: they are 1 after a save of code 1 and stay 0
        // after a save of code 2.
        EXPECT_EQ(header.GetBytes()[VRideHeader::kDirTypeSet], code == 1 ? 1 : 0);
        EXPECT_EQ(header.GetBytes()[VRideHeader::kDirType], code == 1 ? 1 : 0);
        // This is the copy held by the data set that saved. With code 2 it keeps the old "1"
        // although the file already holds "5", so it must not be taken for what is on file.
        EXPECT_EQ(data.GetStoredAprinfo().wayName, code == 1 ? L"5" : L"1");
        // Written either way: a fresh data set reads the new data.
        VDataSet reread;
        reread.Open(VFilePath(StringToWString(ride.path)), 1);
        EXPECT_EQ(reread.GetStoredAprinfo().wayName, L"5");
    }
}

// Every member the generated ride carries, changed, saved and read back by
// a second data set.
TEST(DataSetSave, SaveReopenAndReloadGiveEqualMembers) {
    SavedRide ride(1000);
    VDataSet& data = ride.Open();
    // Every array below gets n values, one for each sample of the ride.
    const std::size_t n = data.GetKadrCount();
    ASSERT_EQ(n, GeneratedRide::SampleCount(1000));

    // Floats, doubles and unsigned arrays: new values everywhere.
    for (std::int32_t code : VDataSet::kFloatCodes) {
        data.Load(code);
        std::vector<float> v(n);
        // The values are steps of 1/8 on top of the code, which a float holds exactly: for code 29
        // and i = 100, 100 % 97 is 3 and the value 29.375. The code in the sum makes a mix-up of
        // two members show.
        for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(code) + static_cast<float>(i % 97) / 8;
        data.GetParameter(code).SetValues(v);
        data.SetChanged(code);
    }
    for (std::int32_t code : VDataSet::kDoubleCodes) {
        std::vector<double> v(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = code * 1000.0 + static_cast<double>(i) / 3;
        // No Load comes before this: SetValues has to be enough for the member to count as filled,
        // since Save refuses a member that is not loaded.
        data.GetDoubleParameter(code).SetValues(v);
        data.SetChanged(code);
    }
    for (std::int32_t code : VDataSet::kUnsignedCodes) {
        std::vector<std::uint32_t> v(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint32_t>(code + i);
        data.GetUlongParameter(code).SetValues(v);
        data.SetChanged(code);
    }
    data.GetGpsStatus().SetValues(std::vector<std::uint16_t>(n, 3));
    data.SetChanged(178);
    ASSERT_TRUE(data.Load(10));
    // Here one value is changed in an array read from the file, so the comparison after the reload
    // also covers the samples left as they were.
    data.GetUlongParameter(10).At(5) = 77;
    data.SetChanged(10);
    ASSERT_TRUE(data.Load(7));
    data.GetParameter(7).At(5) = 33;
    data.SetChanged(7);

    // Lists: marks moved or added, gaps on every channel, a comment.
    ASSERT_TRUE(data.Load(14));
    VOpMark mark;
    mark.index = 7;
    mark.flags[3] = true;
    data.GetOpMarks().Add(mark);
    data.SetChanged(14);
    for (std::int32_t code : {16, 17, 237, 238, 239}) {
        data.Load(code);
        VUgonList& list = data.GetUgonList(code);
        // The two marks are added in the wrong order on purpose, the last sample before sample 3,
        // so that the sorting done by the save can be seen in the file.
        list.Add(VUgon{static_cast<std::int64_t>(n - 1), 1.5f, false});
        list.Add(VUgon{3, static_cast<float>(code), true});
        data.SetChanged(code);
    }
    ASSERT_TRUE(data.Load(18));
    data.GetSpalaMarkers().Add(VSpalaMarker{9, 12345});
    data.SetChanged(18);
    for (std::int32_t code : {42, 43, 44, 45, 242, 243, 257, 258, 172, 173}) {
        // The reference is taken before the load and used after it, so Load must fill this same
        // list and not put another in its place.
        VZazorList& gaps = data.GetZazorList(code);
        data.Load(code);
        gaps.SetFrameCount(static_cast<std::int64_t>(n));
        // The code serves as index and, divided by ten, as value: code 42 gives index 42 and 4.2,
        // so lists written under each other's codes would not match.
        gaps.Add(VZazor{static_cast<std::uint64_t>(code), static_cast<float>(code) / 10, false});
        data.SetChanged(code);
    }
    data.GetComment().SetText(L"Проверка записи");
    data.SetChanged(8);
    data.GetOptionsText().SetText(L"[Настройки]");
    data.SetChanged(9);
    data.GetMagZazor().Add(VMagZazor{11, true, false});
    data.SetChanged(15);
    data.GetSideways().Add(VSideway{20, 40, 1});
    data.SetChanged(20);
    VOperationRecord operation;
    operation.time = VTime(2026, 12, 12, 10, 30);
    operation.code = 4;
    operation.text = L"Разметка кривых";
    data.GetHistory().Add(operation);
    data.SetChanged(21);
    // Just the last coordinate moves, by 0.125, a step with an exact binary form; the whole array
    // is compared after the reload.
    data.GetAbsCoord().At(n - 1) += 0.125;
    data.SetChanged(4);
    ASSERT_TRUE(data.Load(1));
    data.GetAprinfo().dirName = L"Другое направление";
    data.SetChanged(1);

    // A single save writes every member marked above, so one that fails fails the whole test, and
    // the error text names it.
    ASSERT_TRUE(data.Save(L"")) << WStringToUTF8(data.GetErrorText());
    EXPECT_TRUE(data.GetChangedCodes().empty());

    VDataSet reread;
    ASSERT_TRUE(reread.Open(VFilePath(StringToWString(ride.path)), 1)) << WStringToUTF8(reread.GetErrorText());
    for (std::int32_t code : VDataSet::kFloatCodes) {
        // Written, but no code loads them.
        if (code == 259 || code == 260) continue;
        // The members of the first data set are the expected values. They are read after its save,
        // so the test also needs the save to leave them filled.
        ASSERT_TRUE(reread.Load(code)) << code << WStringToUTF8(reread.GetErrorText());
        EXPECT_EQ(reread.GetParameter(code).GetValues(), data.GetParameter(code).GetValues()) << code;
    }
    for (std::int32_t code : VDataSet::kDoubleCodes) {
        ASSERT_TRUE(reread.Load(code)) << code;
        EXPECT_EQ(reread.GetDoubleParameter(code).GetValues(), data.GetDoubleParameter(code).GetValues()) << code;
    }
    for (std::int32_t code : VDataSet::kUnsignedCodes) {
        ASSERT_TRUE(reread.Load(code)) << code;
        EXPECT_EQ(reread.GetUlongParameter(code).GetValues(), data.GetUlongParameter(code).GetValues()) << code;
    }
    ASSERT_TRUE(reread.Load(178));
    EXPECT_EQ(reread.GetGpsStatus().GetValues(), data.GetGpsStatus().GetValues());
    ASSERT_TRUE(reread.Load(10));
    EXPECT_EQ(reread.GetUlongParameter(10).GetValues(), data.GetUlongParameter(10).GetValues());
    ASSERT_TRUE(reread.Load(7));
    EXPECT_EQ(reread.GetParameter(7).At(5), 33);

    ASSERT_TRUE(reread.Load(14));
    ASSERT_EQ(reread.GetOpMarks().GetCount(), data.GetOpMarks().GetCount());
    for (std::size_t i = 0; i < data.GetOpMarks().GetCount(); ++i) {
        EXPECT_EQ(reread.GetOpMarks().At(i).index, data.GetOpMarks().At(i).index) << i;
        EXPECT_EQ(reread.GetOpMarks().At(i).flags, data.GetOpMarks().At(i).flags) << i;
    }
    for (std::int32_t code : {16, 17, 237, 238, 239}) {
        ASSERT_TRUE(reread.Load(code)) << code;
        const VUgonList& saved = data.GetUgonList(code);
        const VUgonList& read = reread.GetUgonList(code);
        ASSERT_EQ(read.GetCount(), saved.GetCount()) << code;
        // Sorted by sample index when written.
        EXPECT_EQ(read.At(0).index, 3) << code;
        for (std::size_t i = 0; i < saved.GetCount(); ++i) {
            // The saved list is compared place by place with the sorted one from the file, so it
            // must be in sorted order in memory too once the save is done.
            EXPECT_EQ(read.At(i).index, saved.At(i).index) << code;
            EXPECT_EQ(read.At(i).value, saved.At(i).value) << code;
            EXPECT_EQ(read.At(i).corrupt, saved.At(i).corrupt) << code;
        }
    }
    ASSERT_TRUE(reread.Load(18));
    ASSERT_EQ(reread.GetSpalaMarkers().GetCount(), data.GetSpalaMarkers().GetCount());
    EXPECT_EQ(reread.GetSpalaMarkers().GetItems().back().value, 12345);
    for (std::int32_t code : {42, 43, 44, 45, 242, 243, 257, 258, 172, 173}) {
        ASSERT_TRUE(reread.Load(code)) << code;
        const VZazorList& saved = data.GetZazorList(code);
        const VZazorList& read = reread.GetZazorList(code);
        ASSERT_EQ(read.GetCount(), saved.GetCount()) << code;
        for (std::size_t i = 0; i < saved.GetCount(); ++i) {
            EXPECT_EQ(read.At(i).index, saved.At(i).index) << code;
            EXPECT_EQ(read.At(i).value, saved.At(i).value) << code;
        }
    }
    ASSERT_TRUE(reread.Load(8));
    EXPECT_EQ(reread.GetComment().GetText(), L"Проверка записи");
    ASSERT_TRUE(reread.Load(9));
    EXPECT_EQ(reread.GetOptionsText().GetText(), L"[Настройки]");
    ASSERT_TRUE(reread.Load(15));
    // One entry was added and one comes back, so the ride had none of its own here; the same goes
    // for the sideways and the history below.
    ASSERT_EQ(reread.GetMagZazor().GetCount(), 1u);
    EXPECT_EQ(reread.GetMagZazor().At(0).index, 11u);
    EXPECT_TRUE(reread.GetMagZazor().At(0).flagA);
    ASSERT_TRUE(reread.Load(20));
    ASSERT_EQ(reread.GetSideways().GetCount(), 1u);
    EXPECT_EQ(reread.GetSideways().At(0).endIndex, 40u);
    ASSERT_TRUE(reread.Load(21));
    ASSERT_EQ(reread.GetHistory().GetCount(), 1u);
    EXPECT_EQ(reread.GetHistory().At(0).text, L"Разметка кривых");
    EXPECT_EQ(reread.GetHistory().At(0).code, 4);
    EXPECT_EQ(reread.GetAbsCoord().GetValues(), data.GetAbsCoord().GetValues());
    ASSERT_TRUE(reread.Load(1));
    EXPECT_EQ(reread.GetAprinfo().dirName, L"Другое направление");
    // The kilometre list was not edited. Its one record has to survive the rewrite of the a-priori
    // data it belongs to.
    EXPECT_EQ(reread.GetAprinfo().kmList.records.size(), 1u);
}

}  // namespace

namespace {

// The profile marks as the user edits them: a mark moved in height and
// made the start of a vertical curve, one added; saved, reopened by a new
// data set and read back as edited, in the order written.
TEST(DataSetSave, EditedProfileMarksReadBackAfterReopening) {
    // The curves of the ride read the instruction.
    const calctest::DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    testing_support::TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    testing_support::GeneratedRideContent content;
    // Asks the generator for the content of every code, so that there are profile marks to edit;
    // the count is asserted before they are used.
    content.everyCode = true;
    testing_support::WriteGeneratedRide(path, 3500, content);
    VDataSet data;
    ASSERT_TRUE(data.Open(VFilePath(StringToWString(path)), 1)) << WStringToUTF8(data.GetErrorText());
    ASSERT_TRUE(data.Load(24)) << WStringToUTF8(data.GetErrorText());
    VProfileMarkList& marks = data.GetProfileMarks();
    ASSERT_GE(marks.GetCount(), 3u);
    marks.At(1).value = 250.5;
    marks.At(1).isArc = true;
    // A copy, taken after the edit of the mark, so it starts with isArc set and the value 250.5;
    // both are replaced below. Being a copy, it is not touched by what Add does to the list.
    VProfileMark added = marks.At(1);
    added.index += 400;
    // The coordinate is looked up for the new index, so that index and coordinate of the added
    // mark still name the same place on the way.
    added.coord = data.GetAbsCoord().At(added.index);
    added.value = -3.25;
    added.isArc = false;
    marks.Add(added);
    // Copied before the save, so the reload is measured against the edits themselves and not
    // against what the save leaves in memory. The comparison covers the order of the marks as
    // well.
    const std::vector<VProfileMark> edited = marks.GetItems();
    data.SetChanged(24);
    ASSERT_TRUE(data.Save(L"")) << WStringToUTF8(data.GetErrorText());

    VDataSet reread;
    ASSERT_TRUE(reread.Open(VFilePath(StringToWString(path)), 1)) << WStringToUTF8(reread.GetErrorText());
    ASSERT_TRUE(reread.Load(24)) << WStringToUTF8(reread.GetErrorText());
    EXPECT_EQ(reread.GetProfileMarks().GetItems(), edited);
}

}  // namespace
