// Validation and repair through the service manager.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "common/test_support.h"
#include "dblib/backup.h"
#include "dblib/servicerequest.h"
#include "dblib/validation.h"
#include "progressrecorder.h"
#include "svcfixture.h"

namespace {

using testing_support::FromHex;

TEST(ErrorCountLine, TurnsCountLinesIntoResultLines) {
    const std::pair<std::string, std::string> cases[] = {
        {"\tNumber of record level errors\t: 3", "Количество ошибок record level : 3\n"},
        {"Number of index page errors: 12", "Количество ошибок index page : 12\n"},
        {"Summary of validation errors", ""},
        {"", ""},
        // Lines the server does not send: only what is there is used.
        {"Number of record level: 3", "Количество ошибок record level: 3\n"},
        {"Number of broken errors", "Количество ошибок broken \n"},
        {"Number of ", "Количество ошибок \n"},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(ErrorCountLine(line), expected) << line;
}

TEST(MaintenanceRequests, BlocksByteForByte) {
    const std::string db = FromHex("6A 06 00") + "/d.fdb";
    const std::string bkp = FromHex("05 06 00") + "/t.fbk";
    EXPECT_EQ(MakeShutdownRequest("/d.fdb").Bytes(), FromHex("08") + db + FromHex("07 00 00 00 00"));
    EXPECT_EQ(MakeOnlineRequest("/d.fdb").Bytes(), FromHex("08") + db + FromHex("6C 00 02 00 00"));
    EXPECT_EQ(MakeValidateRequest("/d.fdb").Bytes(), FromHex("03") + db + FromHex("6C 11 00 00 00"));
    EXPECT_EQ(MakeMendRequest("/d.fdb").Bytes(), FromHex("03") + db + FromHex("6C 04 00 00 00"));
    EXPECT_EQ(MakeDamagedBackupRequest("/d.fdb", "/t.fbk").Bytes(), FromHex("01") + db + bkp + FromHex("6B 6C 09 00 00 00"));
    EXPECT_EQ(MakeRestoreRequest("/t.fbk", "/d.fdb", false, 0x1800).Bytes(),
              FromHex("02") + bkp + db + FromHex("6C 00 18 00 00 6B"));
    // 1 + 3 + 5 bytes around the path.
    EXPECT_NO_THROW(MakeValidateRequest(std::string(247, 'd')));
    EXPECT_THROW(MakeValidateRequest(std::string(248, 'd')), std::out_of_range);
    EXPECT_EQ(MakeDamagedBackupRequest(std::string(120, 'd'), std::string(123, 'b')).Size(), 256u);
    EXPECT_THROW(MakeDamagedBackupRequest(std::string(120, 'd'), std::string(124, 'b')), std::out_of_range);
}

bool Exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

using LocalMaintenance = dbtest::RoutesDatabase;

// Gives the data pages of the relation another relation's number, which the
// validation counts as data page errors. Returns the pages changed.
int SpoilDataPages(const std::string& path, int relation) {
    std::string bytes = testing_support::ReadBytes(path);
    const auto word = [&bytes](size_t at) { return int(static_cast<unsigned char>(bytes[at])) | (int(static_cast<unsigned char>(bytes[at + 1])) << 8); };
    const size_t pageSize = size_t(word(16));
    int changed = 0;
    for (size_t page = 0; pageSize > 0 && (page + 1) * pageSize <= bytes.size(); ++page) {
        const size_t at = page * pageSize;
        if (bytes[at] == 5 && word(at + 20) == relation) {
            bytes[at + 20] = char((relation + 77) & 0xFF);
            ++changed;
        }
    }
    testing_support::WriteBytes(path, bytes);
    return changed;
}

int RelationId(const std::string& path, const char* name) {
    auto db = dbtest::AttachDatabase("localhost", path);
    VIBTransaction t = db->StartTransaction();
    VIBDataHandlerParameter rows;
    db->Query(t, (std::string("select RDB$RELATION_ID from RDB$RELATIONS where RDB$RELATION_NAME = '") + name + "'").c_str(), rows);
    const int id = int(rows.GetValue(0, 0).AsInt64());
    db->Commit(t);
    db->Disconnect();
    return id;
}

TEST_F(LocalMaintenance, HealthyDatabaseValidatesCleanAndStaysOnline) {
    for (bool withoutShutdown : {false, true}) {
        dbtest::ProgressRecorder recorder;
        dbtest::LogCapture log;
        std::string result = "earlier text\n";
        ValidateDatabase(service_, source_, result, withoutShutdown);
        EXPECT_EQ(result, "earlier text\n") << withoutShutdown;
        ASSERT_EQ(recorder.Windows().size(), 1u);
        const auto& window = *recorder.Windows()[0];
        EXPECT_EQ(window.title, L"Проверка БД");
        EXPECT_GE(window.updates, 1);
        EXPECT_TRUE(window.deleted);
        EXPECT_EQ(size_t(window.pulses) + 1, log.Lines(4).size()) << withoutShutdown;
        EXPECT_EQ(dbtest::ShutdownMode(source_), 0) << withoutShutdown;
        EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
    }
}

TEST_F(LocalMaintenance, DamagedDatabaseGivesErrorCounts) {
    const int relation = RelationId(source_, "ROUTES");
    ASSERT_EQ(SpoilDataPages(source_, relation), 1);
    dbtest::LogCapture log;
    std::string result;
    ValidateDatabase(service_, source_, result, false);
    EXPECT_EQ(result, "Количество ошибок data page : 1\n");
    EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
}

TEST_F(LocalMaintenance, MissingDatabaseFailsTheValidation) {
    for (bool withoutShutdown : {false, true}) {
        dbtest::ProgressRecorder recorder;
        std::string result;
        EXPECT_THROW(ValidateDatabase(service_, folder_->File("нет.fdb"), result, withoutShutdown), std::runtime_error)
            << withoutShutdown;
        EXPECT_EQ(result, "");
        ASSERT_EQ(recorder.Windows().size(), 1u);
        EXPECT_TRUE(recorder.Windows()[0]->deleted);
    }
    // The attachment is still usable afterwards.
    std::string result;
    ValidateDatabase(service_, source_, result, true);
    EXPECT_EQ(result, "");
}

TEST_F(LocalMaintenance, RepairRebuildsIntoANewFile) {
    dbtest::ProgressRecorder recorder;
    dbtest::LogCapture log;
    const std::string temporary = folder_->File("временная.fbk");
    const std::string rebuilt = folder_->File("исправленная.fdb");
    RepairDatabase(service_, source_, temporary, rebuilt);
    EXPECT_EQ(dbtest::Routes(rebuilt), dbtest::ExpectedRoutes());
    EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
    EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
    EXPECT_FALSE(Exists(temporary));
    ASSERT_EQ(recorder.Windows().size(), 1u);
    EXPECT_EQ(recorder.Windows()[0]->title, L"Исправление БД");
    EXPECT_TRUE(recorder.Windows()[0]->deleted);
    EXPECT_GT(recorder.Windows()[0]->pulses, 0);
    const auto lines = log.Lines(4);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"Restore: one_at_a_time"), 0);
}

TEST_F(LocalMaintenance, RepairRefusesAnExistingTarget) {
    const std::string temporary = folder_->File("временная.fbk");
    const std::string rebuilt = folder_->File("занято.fdb");
    testing_support::WriteBytes(rebuilt, "somebody's file");
    EXPECT_THROW(RepairDatabase(service_, source_, temporary, rebuilt), std::runtime_error);
    EXPECT_EQ(testing_support::ReadBytes(rebuilt), "somebody's file");
    EXPECT_FALSE(Exists(temporary));
    EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
}

TEST_F(LocalMaintenance, FailedRepairKeepsTheBackupAndBringsTheDatabaseOnline) {
    dbtest::LogCapture log;
    const std::string temporary = folder_->File("временная.fbk");
    // Neither restore can create a file in a folder that does not exist.
    const std::string rebuilt = folder_->File("нет/исправленная.fdb");
    EXPECT_THROW(RepairDatabase(service_, source_, temporary, rebuilt), std::runtime_error);
    EXPECT_EQ(GetBackupVersionClass(temporary.c_str()), SV_30);
    EXPECT_EQ(dbtest::ShutdownMode(source_), 0);
    EXPECT_EQ(dbtest::Routes(source_), dbtest::ExpectedRoutes());
    const auto lines = log.Lines(4);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"Restore: one_at_a_time"), 1);
}

}  // namespace
