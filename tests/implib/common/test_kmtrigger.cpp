// The kilometre trigger switched while another connection holds it: the
// switch waits for the holder and is made once it lets go; one held past the
// patience is told in Russian and the trigger stays as the holder leaves it.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/letgo.h"
#include "dblib/dblib.h"
#include "implib/common/kmtrigger.h"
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
        // The other import switched the trigger off and commits once this
        // switch has met it.
        VIBTransaction held = other->StartTransaction();
        other->ExecuteImmediate(held, kKmTriggerOff);
        testing_support::LetGoOnceMet release([&] { other->Commit(held); });
        try {
            SwitchKmTrigger(*db_, true, std::chrono::minutes(3));
        } catch (const VException& e) {
            ADD_FAILURE() << WStringToUTF8(e.GetFullText());
        }
        EXPECT_TRUE(release.Join()) << "the switch never met the other's; the log:\n" << release.Seen();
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

}  // namespace
