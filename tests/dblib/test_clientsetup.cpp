// The client library's set-up made early: handlers of SIGINT and SIGTERM
// installed after it stay in place when attachments follow.
#include <gtest/gtest.h>
#include <signal.h>

#include <memory>

#include "common/dbfixture.h"
#include "dblib/client/clientsetup.h"

namespace {

void ProgramHandler(int) {}

bool HasProgramHandler(int signal) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return !(current.sa_flags & SA_SIGINFO) && current.sa_handler == ProgramHandler;
}

TEST(ClientSetUp, HandlersInstalledAfterItOutliveLaterAttachments) {
    const int signals[] = {SIGINT, SIGTERM};
    PrepareClientLibrary();
    struct sigaction client[2];
    for (int i = 0; i < 2; ++i) {
        sigaction(signals[i], nullptr, &client[i]);
        // The client's own handler, although nothing was attached.
        EXPECT_NE(client[i].sa_handler, SIG_DFL) << signals[i];
        struct sigaction mine {};
        mine.sa_handler = ProgramHandler;
        sigemptyset(&mine.sa_mask);
        sigaction(signals[i], &mine, nullptr);
    }

    // The first attachments of this process through the embedded engine and
    // through the local server.
    dbtest::ServerFolder folder;
    dbtest::CreateEmptyDatabase(folder.File("embedded.fdb"));
    dbtest::CreateEmptyDatabase("localhost:" + folder.File("server.fdb"));
    std::unique_ptr<VIBDatabase> db = dbtest::AttachDatabase("localhost", folder.File("server.fdb"));
    EXPECT_TRUE(db->IsConnected());
    db.reset();

    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(HasProgramHandler(signals[i])) << signals[i];
        sigaction(signals[i], &client[i], nullptr);
    }
}

}  // namespace
