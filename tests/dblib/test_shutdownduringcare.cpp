// The watch of a database in maintenance.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "dblib/client/ibapi.h"
#include "dblib/services/databasefile.h"
#include "dblib/services/service.h"
#include "dblib/services/servicerequest.h"

namespace {

// A service manager across a slow network: each answer comes `late` after
// its question by a clock of its own, which a pause moves on too, so that
// nothing waits. Its list of the databases in use names the database from
// the answer `seenFrom` on (never where it is 0).
class LateServiceManager : public VServiceCalls {
public:
    LateServiceManager(std::string database, std::chrono::milliseconds late, int seenFrom)
        : database_(std::move(database)), late_(late), seenFrom_(seenFrom) {
        previous_ = SetServiceCalls(this);
    }
    ~LateServiceManager() override { SetServiceCalls(previous_); }

    void Start(VIBService&, const std::string&, std::intptr_t*) override { ADD_FAILURE() << "a request started"; }
    void Query(VIBService&, char item, char* answer, unsigned short size, std::intptr_t*) override {
        EXPECT_EQ(item, char(isc_info_svc_svr_db_info));
        now_ += late_;
        ++answers;
        const bool seen = seenFrom_ > 0 && answers >= seenFrom_;
        VServiceRequest list(isc_info_svc_svr_db_info);
        list.AddNumber(isc_spb_num_att, seen ? 2 : 1).AddNumber(isc_spb_num_db, seen ? 2 : 1);
        list.AddText(isc_spb_dbname, "/another/database.fdb");
        if (seen) list.AddText(isc_spb_dbname, database_);
        const std::string bytes = list.Bytes() + char(isc_info_flag_end);
        ASSERT_LE(bytes.size(), size_t(size));
        std::copy(bytes.begin(), bytes.end(), answer);
    }
    void Pause(std::chrono::milliseconds length) override { now_ += length; }
    std::chrono::steady_clock::time_point Now() override { return now_; }

    // The answers given, and the time from the start of the watch.
    int answers = 0;
    std::chrono::steady_clock::duration Elapsed() const { return now_ - std::chrono::steady_clock::time_point(); }

private:
    std::string database_;
    std::chrono::milliseconds late_;
    int seenFrom_;
    std::chrono::steady_clock::time_point now_;
    VServiceCalls* previous_ = nullptr;
};

// The watch of whether the server works on a database lasts two seconds by
// the clock, however late each answer of the service manager comes: it asks
// as often as the answers let it (one after each, kWorkWatchPause apart),
// at least once, and stops at the first answer that names the database.
TEST(WorkWatch, LastsTwoSecondsByTheClockHoweverLateTheServerAnswers) {
    using std::chrono::milliseconds;
    const std::string database = "/data/в обслуживании.fdb";
    const struct {
        const char* name;
        milliseconds late;
        int seenFrom;
        int answers;
        bool works;
    } cases[] = {
        // An answer every 10 ms: at 0, 10, ..., 2000 ms.
        {"answers at once", milliseconds(0), 0, 201, false},
        // An answer every 60 ms: the 34th ends at 2030 ms.
        {"each answer 50 ms late", milliseconds(50), 0, 34, false},
        {"one answer later than the watch", milliseconds(3000), 0, 1, false},
        {"each answer 50 ms late, the database in use from the fifth", milliseconds(50), 5, 5, true},
        {"each answer 500 ms late, the database in use from the fourth", milliseconds(500), 4, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LateServiceManager server(database, c.late, c.seenFrom);
        EXPECT_EQ(ServerWorksOn(LocalServer, database, database), c.works);
        EXPECT_EQ(server.answers, c.answers);
        if (!c.works) {
            // Watched to its end and no longer: the last answer came after it.
            EXPECT_GE(server.Elapsed(), kWorkWatch);
            EXPECT_LT(server.Elapsed(), kWorkWatch + c.late + kWorkWatchPause);
        }
    }
}

}  // namespace
