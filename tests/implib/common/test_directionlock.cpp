// The lock an import holds on the directions it writes: another import of the
// same direction waits and, past its patience or when the clerk cancels the
// wait, is told who holds it; the window's transaction holds its directions
// until the clerk saves or cancels; a transaction older than another import's
// end of the direction begins anew or is told to save first; a clerk without
// the right to the lock rows is told so in Russian.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbsupport.h"
#include "common/waits.h"
#include "dblib/dblib.h"
#include "implib/common/directionlock.h"
#include "implib/importfixture.h"

namespace {

using namespace std::chrono_literals;

class DirectionLocks : public implibtest::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_DIRECTION(CODE, NAME) values('24810', 'Направление 24810')");
    }
    // A package import's lock of the direction on the connection, as another
    // clerk's program takes it.
    static std::unique_ptr<VPackageDirectionLock> PackageLock(const std::shared_ptr<VIBDatabase>& database,
                                                              const std::wstring& direction,
                                                         std::chrono::milliseconds patience = 1s) {
        auto lock =
            std::make_unique<VPackageDirectionLock>(database, VDirectionHolder{L"импорт пакета ЕКАСУИ bpd_17_1.zip"}, patience);
        const std::optional<VDirectionRefusal> refusal = lock->Take({direction});
        EXPECT_FALSE(refusal.has_value()) << (refusal ? WStringToUTF8(refusal->Sentence()) : "");
        return lock;
    }
    static std::string Utf8(const std::optional<VDirectionRefusal>& refusal) {
        return refusal ? WStringToUTF8(refusal->Sentence()) : std::string("(none)");
    }
};

// Another import of the same direction waits and then is told who holds it;
// another direction's import, a clerk who edits the direction's row, and rows
// that refer to the direction all go on.
TEST_F(DirectionLocks, AnImportsLockHoldsOnlyAnotherImportOfTheSameDirection) {
    const std::wstring direction = Value(L"select ID from ADM_DIRECTION where CODE = '24810'");
    const auto other = OtherConnection();
    {
        const auto load = PackageLock(db_, L"24810");
        {
            std::vector<std::wstring> waited;
            VPackageDirectionLock second(other, {L"импорт пакета КВЛП kvlp"}, 1s,
                                    [&](const std::wstring& text) {
                                          waited.push_back(text);
                                          return true;
                                      });
            const std::optional<VDirectionRefusal> refused = second.Take({L"24810"});
            ASSERT_TRUE(refused.has_value()) << "the same direction's second import";
            const std::string sentence = Utf8(refused);
            EXPECT_EQ(sentence.rfind("Направление 24810 не загружено: его дольше 1 с загружает импорт пакета ЕКАСУИ "
                                     "bpd_17_1.zip пользователя ",
                                     0),
                      0u)
                << sentence;
            EXPECT_EQ(sentence.substr(sentence.size() -
                                      std::string("; повторите импорт, когда тот закончится.").size()),
                      "; повторите импорт, когда тот закончится.");
            ASSERT_FALSE(waited.empty()) << "the waiting import shows whom it waits for";
            EXPECT_EQ(WStringToUTF8(waited.front()).rfind("Направление 24810 загружает импорт пакета ЕКАСУИ bpd_17_1.zip", 0),
                      0u)
                << WStringToUTF8(waited.front());
            EXPECT_FALSE(second.Take({L"24811"}).has_value()) << "another direction's import";
        }
        // What a clerk writes meanwhile: the direction's own row and a row that
        // refers to it, each in a transaction left open as a window leaves it.
        const struct {
            const char* name;
            std::wstring sql;
        } writes[] = {
            {"the direction renamed", L"update ADM_DIRECTION set NAME = 'Другое имя' where CODE = '24810'"},
            {"a way of the direction", L"insert into ADM_WAY(ADM_DIRECTION_ID, CODE) values(" + direction + L", '1')"},
        };
        for (const auto& write : writes) {
            VIBTransaction clerk = other->StartTransaction();
            std::atomic<bool> done{false};
            std::thread writer([&] {
                try {
                    other->ExecuteImmediate(clerk, write.sql);
                } catch (const VException& e) {
                    ADD_FAILURE() << write.name << ": " << WStringToUTF8(e.GetFullText());
                }
                done = true;
            });
            const bool wroteAtOnce = testing_support::WaitUntil([&] { return done.load(); });
            // A writer still waiting goes on once the import lets go.
            if (!wroteAtOnce) load->Release();
            writer.join();
            other->Rollback(clerk);
            ASSERT_TRUE(wroteAtOnce) << write.name << " waited for the import";
        }
        load->Release();
        // The clerk's edit, open, does not hold the direction's next import.
        for (const auto& write : writes) {
            VIBTransaction clerk = other->StartTransaction();
            other->ExecuteImmediate(clerk, write.sql);
            PackageLock(db_, L"24810")->Release();
            other->Rollback(clerk);
        }
    }
    PackageLock(other, L"24810")->Release();
    other->Disconnect();
}

// Two imports of a direction that has no lock row yet, at once: the second waits
// for the row the first made and takes the direction when the first ends (as
// soon as the second waits); the direction ends with one row.
TEST_F(DirectionLocks, TwoImportsOfADirectionWithoutItsRowTakeItInTurn) {
    const auto other = OtherConnection();
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "the second in the window's transaction" : "two package imports");
        Exec(L"delete from SRV_COMPLETE_FILL");
        auto first = PackageLock(other, L"24810");
        int waits = 0;
        const VDirectionWaiting endTheFirst = [&](const std::wstring&) {
            if (waits++ == 0) first->Release();
            return true;
        };
        if (window) {
            db_->Commit(*ui_);
            *ui_ = db_->StartTransaction();
            bool renewed = false;
            const auto refused =
                LockDirectionsInTransaction(db_, *ui_, {L"24810"},
                                            {L"импорт паспортных данных КВЛП (CSV)", VDirectionsHeld::UntilSaved}, 3min,
                                            endTheFirst, &renewed);
            EXPECT_TRUE(refused.empty()) << WStringToUTF8(refused.begin()->second.Sentence());
            EXPECT_TRUE(renewed) << "begun anew to see the row the first import saved";
            db_->Rollback(*ui_);
            *ui_ = db_->StartTransaction();
        } else {
            VPackageDirectionLock second(db_, {L"импорт пакета ЕКАСУИ bpd_17_1.zip"}, 3min, endTheFirst);
            const std::optional<VDirectionRefusal> refused = second.Take({L"24810"});
            EXPECT_FALSE(refused.has_value()) << Utf8(refused);
            second.Release();
        }
        EXPECT_GE(waits, 1) << "the second did not wait for the first";
        first->Release();
        EXPECT_EQ(Value(L"select count(*) from SRV_COMPLETE_FILL where TABLE_NAME = 'ADM_DIRECTION 24810'"), L"1");
    }
    other->Disconnect();
}

// The window's import holds its directions in the window's transaction: another
// import waits, names it as unsaved, and takes the direction once the clerk
// cancels or saves.
TEST_F(DirectionLocks, TheWindowsImportHoldsItsDirectionsUntilTheClerkSavesOrCancels) {
    const auto other = OtherConnection();
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        const auto refused = LockDirectionsInTransaction(db_, *ui_, {L"24810"},
                                                    {L"импорт паспортных данных КВЛП (CSV)", VDirectionsHeld::UntilSaved},
                                                    1s);
        ASSERT_TRUE(refused.empty()) << WStringToUTF8(refused.begin()->second.Sentence());
        EXPECT_FALSE(ui_->changed) << "the lock row made is none of the clerk's changes";

        std::vector<std::wstring> waited;
        VPackageDirectionLock package(other, {L"импорт пакета ЕКАСУИ bpd_17_1.zip"}, 2s,
                                 [&](const std::wstring& text) {
                                          waited.push_back(text);
                                          return true;
                                      });
        const std::optional<VDirectionRefusal> held = package.Take({L"24810"});
        ASSERT_TRUE(held.has_value());
        const std::string sentence = Utf8(held);
        EXPECT_EQ(sentence.rfind("Направление 24810 не загружено: его дольше 2 с держит импорт паспортных данных КВЛП (CSV) "
                                 "пользователя ",
                                 0),
                  0u)
            << sentence;
        EXPECT_NE(sentence.find(", загруженный в окне программы и не сохранённый; повторите импорт, когда тот "
                                "сохранят или отменят."),
                  std::string::npos)
            << sentence;
        ASSERT_FALSE(waited.empty());
        EXPECT_NE(WStringToUTF8(waited.back())
                      .find(", не сохранённый в окне программы; ожидание, пока его сохранят или "
                            "отменят"),
                  std::string::npos)
            << WStringToUTF8(waited.back());

        // The clerk ends the window's work once the import waits for it.
        int waits = 0;
        VPackageDirectionLock after(other, {L"импорт пакета ЕКАСУИ bpd_17_1.zip"}, 3min, [&](const std::wstring&) {
            if (waits++ > 0) return true;
            if (save)
                db_->Commit(*ui_);
            else
                db_->Rollback(*ui_);
            return true;
        });
        const std::optional<VDirectionRefusal> waitedFor = after.Take({L"24810"});
        EXPECT_FALSE(waitedFor.has_value()) << Utf8(waitedFor);
        EXPECT_GE(waits, 1) << "the import did not wait for the window";
        after.Release();
        *ui_ = db_->StartTransaction();
    }
    other->Disconnect();
}

// A package imported from the window whose unsaved import holds the direction
// (the same connection) would wait for a save the clerk cannot make while it
// waits: it is refused at once, told to save or cancel that import first;
// another connection's package waits for it as before.
TEST_F(DirectionLocks, APackageFromTheWindowThatHoldsItsDirectionIsRefusedAtOnce) {
    const auto refused = LockDirectionsInTransaction(db_, *ui_, {L"24810"},
                                                {L"импорт паспортных данных КВЛП (CSV)", VDirectionsHeld::UntilSaved}, 1s);
    ASSERT_TRUE(refused.empty()) << WStringToUTF8(refused.begin()->second.Sentence());
    std::vector<std::wstring> waited;
    VPackageDirectionLock fromWindow(db_, {L"импорт пакета ЕКАСУИ bpd_17_1.zip"}, 3min,
                                [&](const std::wstring& text) {
                                          waited.push_back(text);
                                          return true;
                                      });
    const std::optional<VDirectionRefusal> held = fromWindow.Take({L"24810"});
    ASSERT_TRUE(held.has_value());
    const std::string sentence = Utf8(held);
    EXPECT_EQ(sentence.rfind("Направление 24810 не загружено: его держит импорт паспортных данных КВЛП (CSV) пользователя ", 0),
              0u)
        << sentence;
    EXPECT_NE(sentence.find(", загруженный в этом окне программы и не сохранённый; сохраните или отмените его и "
                            "повторите импорт."),
              std::string::npos)
        << sentence;
    EXPECT_TRUE(waited.empty()) << WStringToUTF8(waited.front());

    const auto other = OtherConnection();
    const std::optional<VDirectionRefusal> elsewhere =
        VPackageDirectionLock(other, {L"импорт пакета ЕКАСУИ bpd_17_2.zip"}, 2s).Take({L"24810"});
    other->Disconnect();
    ASSERT_TRUE(elsewhere.has_value());
    EXPECT_NE(Utf8(elsewhere).find("его дольше 2 с держит импорт паспортных данных КВЛП (CSV)"), std::string::npos)
        << Utf8(elsewhere);
    db_->Rollback(*ui_);
    *ui_ = db_->StartTransaction();
    EXPECT_FALSE(VPackageDirectionLock(db_, {L"импорт пакета ЕКАСУИ bpd_17_1.zip"}, 2s).Take({L"24810"}).has_value())
        << "cancelled, the direction is the package's";
}

// A window's transaction begun before another import of the direction ended
// cannot see what that import stored: without changes of the clerk's it
// begins anew and takes the direction; with them the direction is refused and the
// clerk told to save or cancel first, the changes kept.
TEST_F(DirectionLocks, AWindowsTransactionOlderThanAnotherImportsEndBeginsAnewOrIsToldToSaveFirst) {
    const auto other = OtherConnection();
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "with an unsaved edit" : "without changes");
        db_->Commit(*ui_);
        *ui_ = db_->StartTransaction();
        if (edited) db_->ExecuteImmediate(*ui_, L"update ADM_DIRECTION set NAME = 'Правка' where CODE = '24810'");
        const std::uint64_t began = ui_->GetStartNumber();
        PackageLock(other, L"24810")->Release();

        bool renewed = false;
        const auto refused = LockDirectionsInTransaction(db_, *ui_, {L"24810"},
                                                    {L"импорт паспортных данных КВЛП (CSV)", VDirectionsHeld::UntilSaved},
                                                    1s, nullptr, &renewed);
        if (!edited) {
            EXPECT_TRUE(refused.empty()) << WStringToUTF8(refused.begin()->second.Sentence());
            EXPECT_TRUE(renewed);
            EXPECT_NE(ui_->GetStartNumber(), began);
        } else {
            ASSERT_EQ(refused.size(), 1u);
            EXPECT_EQ(
                WStringToUTF8(refused.at(L"24810").Sentence()),
                "Направление 24810 не загружено: другой импорт загрузил и сохранил его после того, как началась эта работа "
                "с базой; сохраните или отмените изменения и повторите импорт.");
            EXPECT_FALSE(renewed);
            EXPECT_EQ(ui_->GetStartNumber(), began);
            VIBDataHandlerParameter name;
            db_->Query(*ui_, L"select NAME from ADM_DIRECTION where CODE = '24810'", name);
            EXPECT_EQ(WStringToUTF8(name.GetValue(0, 0).AsString()), "Правка") << "the clerk's edit kept";
        }
        db_->Rollback(*ui_);
        *ui_ = db_->StartTransaction();
    }
    other->Disconnect();
}

// The clerk cancels the wait (the waiting answers false): it ends at once,
// long before the patience, and the import is refused with the holder named;
// in the caller's transaction every direction of the import is refused, the
// free one taken before the wait too, so that nothing of the import loads.
TEST_F(DirectionLocks, ACancelledWaitEndsTheImportWithNothingLoaded) {
    const auto other = OtherConnection();
    {
        const auto load = PackageLock(db_, L"24810");
        int asked = 0;
        const VDirectionWaiting cancelled = [&](const std::wstring&) { return ++asked < 2; };
        VPackageDirectionLock package(other, {L"импорт пакета КВЛП kvlp"}, 3min, cancelled);
        const std::optional<VDirectionRefusal> refusal = package.Take({L"24810", L"24800"});
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->GetKind(), VDirectionRefusal::Kind::Cancelled);
        EXPECT_EQ(refusal->Direction(), L"24810");
        EXPECT_EQ(Utf8(refusal).rfind("Направление 24810 не загружено: его держит импорт пакета ЕКАСУИ bpd_17_1.zip "
                                      "пользователя ",
                                      0),
                  0u)
            << Utf8(refusal);
        EXPECT_NE(Utf8(refusal).find("; ожидание его конца отменено."), std::string::npos) << Utf8(refusal);
        EXPECT_EQ(asked, 2);

        asked = 0;
        VIBTransaction window = other->StartTransaction();
        const auto refused = LockDirectionsInTransaction(
            other, window, {L"24810", L"24800"}, {L"импорт паспортных данных КВЛП (CSV)", VDirectionsHeld::UntilSaved},
            3min, cancelled);
        ASSERT_EQ(refused.size(), 2u);
        for (const auto& [code, refusal] : refused)
            EXPECT_EQ(refusal.GetKind(), VDirectionRefusal::Kind::Cancelled) << WStringToUTF8(code);
        EXPECT_EQ(WStringToUTF8(refused.at(L"24800").Sentence()),
                  "Направление 24800 не загружено: импорт отменён, пока ждал конца другого импорта.");
        EXPECT_NE(WStringToUTF8(refused.at(L"24810").Reason())
                      .find("направление 24810 держит импорт пакета ЕКАСУИ bpd_17_1.zip"),
                  std::string::npos);
        other->Rollback(window);
    }
    // The holder gone, a wait nobody cancels takes the direction.
    PackageLock(other, L"24810")->Release();
    other->Disconnect();
}

// The database through the server, where users and their rights are.
class DirectionLockRights : public DirectionLocks {
protected:
    void SetUp() override {
        folder_ = std::make_unique<dbtest::ServerFolder>();
        db_ = dbtest::NewPassportDatabase("localhost", folder_->File("passport.fdb"));
        ui_ = std::make_shared<VIBTransaction>(db_->StartTransaction());
    }
};

// A clerk who may only read SRV_COMPLETE_FILL, with the direction's row there or
// not: told in one Russian sentence, the server's words left to the log.
TEST_F(DirectionLockRights, AClerkWithoutTheRightToTheLockRowsIsToldInRussian) {
    const dbtest::ServerUserName reader("TRELVIK_DLREAD");
    Exec(L"create user " + reader.WName() + L" password 'reader'");
    Exec(L"grant select on SRV_COMPLETE_FILL to user " + reader.WName());
    const std::string told =
        "Направление 24810 не загружено: у пользователя нет права изменять и добавлять строки таблицы SRV_COMPLETE_FILL, где "
        "импорт держит блокировку загружаемого направления; попросите администратора базы дать это право.";
    for (const bool rowThere : {false, true}) {
        SCOPED_TRACE(rowThere ? "the direction's row there" : "no row yet");
        Exec(L"delete from SRV_COMPLETE_FILL");
        if (rowThere) Exec(L"insert into SRV_COMPLETE_FILL(TABLE_NAME) values('ADM_DIRECTION 24810')");
        auto clerk = std::make_shared<VIBDatabase>(db_->GetServer().c_str(), db_->GetDatabasePath().c_str(),
                                                   reader.Name().c_str(), "reader");
        clerk->Attach(true);
        {
            VPackageDirectionLock package(clerk, {L"импорт пакета ЕКАСУИ bpd_17_1.zip"}, 1s);
            EXPECT_EQ(Utf8(package.Take({L"24810"})), told);
        }
        VIBTransaction window = clerk->StartTransaction();
        const auto refused =
            LockDirectionsInTransaction(clerk, window, {L"24810"}, {L"импорт паспортных данных КВЛП (CSV)"}, 1s);
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(WStringToUTF8(refused.at(L"24810").Sentence()), told);
        clerk->Rollback(window);
        clerk->Disconnect();
    }
}

}  // namespace
