// The kilometre trigger switched while another connection holds it: the
// switch waits for the holder and is made once it lets go; one held past the
// patience is told in Russian and the trigger stays as the holder leaves it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/kmtrigger.h"
#include "common/waits.h"
#include "implib/importfixture.h"

namespace {

class KmTriggerSwitch : public implibtest::ImportTest {
protected:
    void Switches();
    std::wstring Inactive() {
        return Value(L"select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = 'TRG_AFTERINS_NON_STD_KM'");
    }
};

TEST_F(KmTriggerSwitch, AHolderIsWaitedForAndOneHeldPastThePatienceIsToldInRussian) {
    try {
        Switches();
    } catch (const VException& e) {
        ADD_FAILURE() << WStringToUTF8(e.GetFullText());
    }
}

void KmTriggerSwitch::Switches() {
    const auto other = OtherConnection();
    {
        // The other import switched the trigger off and commits a moment later.
        VIBTransaction held = other->StartTransaction();
        other->ExecuteImmediate(held, kKmTriggerOff);
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::seconds(5));
            other->Commit(held);
        });
        try {
            SwitchKmTrigger(*db_, true, std::chrono::minutes(3));
        } catch (const VException& e) {
            ADD_FAILURE() << WStringToUTF8(e.GetFullText());
        }
        release.join();
        EXPECT_EQ(Inactive(), L"0") << "switched on after the holder's switch off";
    }
    {
        VIBTransaction held = other->StartTransaction();
        other->ExecuteImmediate(held, kKmTriggerOff);
        std::wstring told;
        try {
            SwitchKmTrigger(*db_, true, std::chrono::seconds(1));
        } catch (const VException& e) {
            told = e.GetDescription();
        }
        other->Rollback(held);
        EXPECT_EQ(told, L"Триггер нестандартных километров TRG_AFTERINS_NON_STD_KM не включён: его дольше 1 с держит "
                        L"другой пользователь (другой импорт).");
        EXPECT_EQ(Inactive(), L"0");
    }
    other->Disconnect();
}

// The lock of a road's kilometre loads holds another load of the same road
// alone: another road's load, a clerk who edits the road's row and has not
// saved, and rows that refer to the road written meanwhile all go on.
TEST_F(KmTriggerSwitch, ALoadsLockHoldsOnlyAnotherLoadOfTheSameRoad) {
    Exec(L"insert into ADM_ROAD(CODE, NAME) values('17', 'Дорога 17')");
    const std::wstring road = Value(L"select ID from ADM_ROAD where CODE = '17'");
    const auto other = OtherConnection();
    try {
        VKmLoadLock load;
        ASSERT_TRUE(load.Take(db_, L"17", std::chrono::seconds(1)));
        {
            VKmLoadLock second;
            EXPECT_FALSE(second.Take(other, L"17", std::chrono::seconds(1))) << "the same road's second load";
            EXPECT_TRUE(second.Take(other, L"18", std::chrono::seconds(1))) << "another road's load";
        }
        // What a clerk writes meanwhile: the road's own row and a row that
        // refers to it, each in a transaction left open as a window leaves it.
        const struct {
            const char* name;
            std::wstring sql;
        } writes[] = {
            {"the road renamed", L"update ADM_ROAD set NAME = 'Дорога семнадцать' where CODE = '17'"},
            {"a node of the road", L"insert into ADM_NOD(ADM_ROAD_ID, CODE, NAME) values(" + road + L", '1', 'Узел')"},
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
            // A writer still waiting goes on once the load lets go.
            if (!wroteAtOnce) load.Release();
            writer.join();
            other->Rollback(clerk);
            ASSERT_TRUE(wroteAtOnce) << write.name << " waited for the kilometre load";
        }
        load.Release();
        // The clerk's edit, open, does not hold the road's next load.
        for (const auto& write : writes) {
            VIBTransaction clerk = other->StartTransaction();
            other->ExecuteImmediate(clerk, write.sql);
            VKmLoadLock next;
            EXPECT_TRUE(next.Take(db_, L"17", std::chrono::seconds(1))) << write.name;
            next.Release();
            other->Rollback(clerk);
        }
        VKmLoadLock after;
        EXPECT_TRUE(after.Take(other, L"17", std::chrono::seconds(1))) << "the road's load once the first ended";
        after.Release();
    } catch (const VException& e) {
        ADD_FAILURE() << WStringToUTF8(e.GetFullText());
    }
    other->Disconnect();
}

}  // namespace
