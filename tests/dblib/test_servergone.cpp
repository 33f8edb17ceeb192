// A restore or a creation whose server goes away: told in Russian, and the
// half-made file removed, or named with what the clerk can do. The way to
// the server is cut (ServerRelay); the server itself serves on.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "common/childprogram.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "common/waits.h"
#include "dblib/services/backup.h"
#include "serverrelay.h"
#include "svcfixture.h"

namespace servergone_test {

namespace fs = boost::filesystem;
using testing_support::ChildProgram;
using ServerGone = dbtest::RoutesDatabase;

// Waits until the file is there and larger than the bytes given.
bool GrowsPast(const std::string& path, std::uintmax_t bytes) {
    return testing_support::WaitUntil([&] {
        boost::system::error_code error;
        return fs::file_size(path, error) > bytes && !error;
    });
}

// The rows of the routes table, filled up to that many.
void FillRoutes(const std::string& path, int rows) {
    auto db = dbtest::AttachDatabase("localhost", path);
    VIBTransaction t = db->StartTransaction();
    db->ExecuteImmediate(t, L"execute block as declare i integer = 4; begin while (i <= " + std::to_wstring(rows) +
                                L") do begin insert into ROUTES values (:i, 'путь ' || :i); i = i + 1; end end");
    db->Commit(t);
    db->Disconnect();
}

// A restore whose way to the server breaks while the server writes the new
// database: the failure leads with the server's going away, and the file is
// gone, or named with what to do once the server is back.
TEST_F(ServerGone, ARestoreIsToldAndItsHalfMadeFileRemovedOrNamed) {
    FillRoutes(source_, 400000);
    const std::string backup = folder_->File("копия.fbk");
    BackupDatabaseToClient(service_, source_, backup);
    dbtest::ServerRelay relay;
    const std::string target = folder_->File("новая.fdb");
    ChildProgram restore(testing_support::ProgramBesideThisOne("dblib_clerk"),
                         {"restore", backup, target, relay.Server()});
    // Past the size of an empty database: the restore writes its rows.
    ASSERT_TRUE(GrowsPast(target, 4 << 20)) << restore.Output();
    relay.Cut();
    ASSERT_EQ(restore.WaitForExit(), 1) << restore.Output();
    const std::string text = restore.Output();
    EXPECT_EQ(text.rfind("Сервер Firebird прекратил работу во время восстановления БД " + target + ".", 0), 0u)
        << text;
    if (fs::exists(target)) {
        EXPECT_NE(text.find("\nФайл " + target + " "), std::string::npos) << text;
        EXPECT_NE(text.find("Когда сервер снова заработает, проверьте этот файл и удалите его"), std::string::npos)
            << text;
    }
}

// A creation whose way to the server breaks while the creation scripts run
// (an empty database is made at 1.4 MB; the scripts take it past 4 MB):
// told in Russian, and the half-made file removed.
TEST_F(ServerGone, ACreationIsToldAndItsHalfMadeFileRemoved) {
    dbtest::ServerRelay relay;
    const std::string target = folder_->File("созданная.fdb");
    ChildProgram create(testing_support::ProgramBesideThisOne("dblib_clerk"),
                        {"create", relay.Server(), target, dbtest::SqlFolder()});
    ASSERT_TRUE(GrowsPast(target, 4 << 20)) << create.Output();
    relay.Cut();
    ASSERT_EQ(create.WaitForExit(), 1) << create.Output();
    const std::string text = create.Output();
    EXPECT_EQ(text.rfind("Не удалось создать БД " + relay.Server() + ":" + target +
                             ". Сервер Firebird прекратил работу во время создания БД. ",
                         0),
              0u)
        << text;
    EXPECT_FALSE(fs::exists(target)) << text;
}

}  // namespace servergone_test
