// The keys of the imports' lock besides the directions: a road's stations
// with their parks and its administrative structure, held by the kinds that
// write them; and the direction codes no lock row may name.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/directionlock.h"
#include "implib/common/importprompt.h"
#include "implib/ekasui/ekasuidriver.h"
#include "implib/kvlp/kvlpdriver.h"
#include "implib/kvlp/kvlpkinds.h"
#include "implib/kvlpconvert/kvlpconvertadmin.h"
#include "implib/kvlpconvertfixture.h"
#include "implib/kvlpfixture.h"
#include "implib/progresslog.h"

namespace lockkeys {

using implibtest::PackageFileXml;
using implibtest::Timeless;
using namespace std::chrono_literals;
using Table = std::vector<std::vector<std::wstring>>;

class Boxes : public VImportPrompt {
public:
    void ShowError(const std::wstring& text) override { seen.push_back("error: " + WStringToUTF8(text)); }
    void ShowInformation(const std::wstring& text, const std::wstring& caption) override {
        seen.push_back("info " + WStringToUTF8(caption) + ": " + WStringToUTF8(text));
    }
    bool Ask(const std::wstring&, const std::wstring&, bool) override { return true; }

    std::vector<std::string> seen;
};

class LockKeys : public implibtest::KvlpImportTest {
protected:
    // Another clerk's import that holds the key, as a package takes it.
    std::unique_ptr<VPackageDirectionLock> Hold(VLockKey key) {
        if (!other_) other_ = OtherConnection();
        auto lock =
            std::make_unique<VPackageDirectionLock>(other_, VDirectionHolder{L"импорт пакета ЕКАСУИ bpd_17_1.zip"});
        const std::optional<VDirectionRefusal> refusal = lock->TakeKeys({std::move(key)});
        EXPECT_FALSE(refusal.has_value()) << WStringToUTF8(refusal->Sentence());
        return lock;
    }
    void TearDown() override {
        if (other_) other_->Disconnect();
        KvlpImportTest::TearDown();
    }
    // An EKASUI package of direction 1001 of road 17 with these kinds chosen.
    std::string RunEkasui(const std::vector<const wchar_t*>& titles) {
        auto context = MakeContext(L"bpd_17_1001.zip");
        std::fill(context->m_dataKinds.begin(), context->m_dataKinds.end(), false);
        for (const wchar_t* title : titles) {
            const auto kind = std::find_if(EKASUIKinds().begin(), EKASUIKinds().end(),
                                           [&](const VEKASUIKind& k) { return k.title == std::wstring(title); });
            context->m_dataKinds[size_t(kind - EKASUIKinds().begin())] = true;
        }
        context->m_heldPatience = 1s;
        Boxes boxes;
        ImportEKASUIPackage(*context, boxes);
        EXPECT_EQ(boxes.seen.size(), 1u) << testing::PrintToString(boxes.seen);
        return boxes.seen.empty() ? "" : Timeless(boxes.seen.back());
    }

    std::shared_ptr<VIBDatabase> other_;
};

// Another import holds the stations and parks of road 17: an EKASUI package
// of the road whose station bounds or parks are chosen waits for it and then
// loads nothing, saying who holds what and why the package writes there;
// the same package with its kilometres only goes on.
TEST_F(LockKeys, TheRoadsStationsAnotherImportHoldsKeepOutOnlyAPackageThatWritesThem) {
    const auto row = [](implibtest::PackageRow given) { return implibtest::Merged({{"SITEID", "17"}}, given); };
    WriteFile("UP", {row({{"UP_NOM", "1001"}, {"NAME", "Москва - Тверь"}, {"TYPE", "Направление"}})});
    WriteFile("WAY", {row({{"UP_NOM", "1001"}, {"NOM", "1"}})});
    WriteFile("KM", {row({{"KMID", "1"},
                          {"UP_NOM", "1001"},
                          {"PUT_NOM", "1"},
                          {"KM", "5"},
                          {"LENGTH", "1000"},
                          {"BEGIN_M", "0"},
                          {"END_M", "1000"},
                          {"ROWSTAMP", "1"}})});
    WriteFile("STANKM", {row({{"STANKMID", "1"},
                              {"CODE", "123456"},
                              {"UP_NOM", "1001"},
                              {"PUT_NOM", "1"},
                              {"KM", "5"},
                              {"M", "500"},
                              {"ROWSTAMP", "2"}})});
    const auto holder = Hold({VLockKey::Kind::RoadStations, L"17", L""});
    for (const wchar_t* kind : {L"Станции", L"Парки"}) {
        SCOPED_TRACE(WStringToUTF8(kind));
        const std::string box = RunEkasui({L"Нестандартные километры", kind});
        EXPECT_EQ(box.rfind("info Результаты импорта: Импортировано:\n\n • Пакет не загружен, ничего из него не "
                            "записано: станции дороги 17 и их парки дольше 1 с загружает импорт пакета ЕКАСУИ "
                            "bpd_17_1.zip пользователя ",
                            0),
                  0u)
            << box;
        EXPECT_NE(box.find("; повторите импорт, когда тот закончится. Пакет загружает " +
                           std::string(kind == std::wstring(L"Парки")
                                           ? "парки станций дороги 17, фиктивный парк каждой её станции тоже"
                                           : "станции дороги 17") +
                           ".\n\n\nИмпорт выполнен за ЧЧ:ММ:СС"),
                  std::string::npos)
            << box;
        EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM"), L"0");
    }
    EXPECT_EQ(RunEkasui({L"Нестандартные километры"}),
              "info Результаты импорта: Импортировано:\n\n • нестандартных километров: 1 из 1\n\n\n"
              "Импорт выполнен за ЧЧ:ММ:СС");
}

// Another import holds the administrative structure of road 17: a KVL-P
// package of the road whose structure is chosen, in any way mode, waits and
// loads nothing; the same package without it goes on.
TEST_F(LockKeys, TheRoadsStructureAnotherImportHoldsKeepsOutAKvlpStructureInEveryMode) {
    WriteTable("UP", {{{"up_nom", "1001"}, {"type", "Направление"}, {"name", "Москва - Тверь"}}});
    WriteTable("WAY", {{{"up_nom", "1001"}, {"nom", "1"}}});
    WriteUnits("1001");
    const auto holder = Hold({VLockKey::Kind::RoadUnits, L"17", L""});
    for (const VWayMode mode : {ALL_WAYS, MAIN_WAYS}) {
        SCOPED_TRACE(int(mode));
        auto context = MakeKvlpContext();
        std::fill(context->m_dataKinds.begin(), context->m_dataKinds.end(), false);
        context->m_dataKinds[kKVLPDirectionKind] = context->m_dataKinds[1] = context->m_dataKinds[kKVLPAdmKind] = true;
        context->m_wayMode = mode;
        context->m_heldPatience = 1s;
        Boxes boxes;
        KVLP_ImportPackage(*context, boxes);
        ASSERT_EQ(boxes.seen.size(), 1u) << testing::PrintToString(boxes.seen);
        const std::string box = Timeless(boxes.seen[0]);
        EXPECT_NE(box.find(" • Пакет не загружен, ничего из него не записано: административную структуру дороги 17 "
                           "дольше 1 с загружает импорт пакета ЕКАСУИ bpd_17_1.zip пользователя "),
                  std::string::npos)
            << box;
        EXPECT_NE(box.find(". Пакет загружает административную структуру дороги 17.\n"), std::string::npos) << box;
        EXPECT_EQ(Value(L"select count(*) from ADM_DIRECTION"), L"0");
    }
    auto context = MakeKvlpContext();
    std::fill(context->m_dataKinds.begin(), context->m_dataKinds.end(), false);
    context->m_dataKinds[kKVLPDirectionKind] = context->m_dataKinds[1] = true;
    context->m_heldPatience = 1s;
    Boxes boxes;
    KVLP_ImportPackage(*context, boxes);
    EXPECT_EQ(Timeless(boxes.seen), std::vector<std::string>{"info Результаты импорта: Импортировано:\n\n • "
                                                             "направлений: 1 из 1\n • путей: 1 из 1\n\n\nИмпорт "
                                                             "выполнен за ЧЧ:ММ:СС"});
}

// The KVL-P administrative structure load of road 17 deletes the road's
// ПЧУ units, and with them their sections on every way: it holds the road's
// structure and the directions whose ways have sections of its units (3003
// here) besides those of its own ways. Another import that holds either
// keeps it out past its patience: nothing changes and the clerk is told
// why; once let go, the load goes on.
TEST_F(LockKeys, TheKvlpStructureLoadHoldsTheRoadsStructureAndTheDirectionsOfItsSections) {
    AddRoadSection(L"17", L"3003", L"1");
    Exec(L"insert into ADM_PCHU(adm_distantion_id, code) select id, 'old' from ADM_DISTANTION");
    AddWay(L"30320", L"1");
    package_.Write(
        "kv_putgl.xml",
        implibtest::RowsetXml({{{"PUTGL_ID", "100"}, {"NHAPR", "30320"}, {"NPUT", "1"}, {"H_PUT_TYPE", "Главный"}}}));
    package_.Write("kv_podr.xml", implibtest::RowsetXml({{{"H_ID_TYPE", "1"}, {"NPCH", "99"}, {"MEX", "1"}}}));
    const auto load = [&] {
        db_->Commit(*ui_);
        *ui_ = db_->StartTransaction();
        VKVLPAdminContext context{package_.WFolder(), db_, ui_, L"17 - Московская"};
        KVLP_ConvertAdminSections(context, VDirectionsHeld::ToTheEnd, 1s);
        db_->Commit(*ui_);
        *ui_ = db_->StartTransaction();
    };
    const std::wstring units = L"select code from ADM_PCHU order by 1";
    for (const auto& [key, told] :
         {std::pair{VLockKey{VLockKey::Kind::RoadUnits, L"17", L""}, "административную структуру дороги 17"},
          std::pair{DirectionKey(L"3003"), "направление 3003"}}) {
        SCOPED_TRACE(told);
        const auto holder = Hold(key);
        try {
            load();
            ADD_FAILURE() << "the load went on beside the holder";
        } catch (const VException& e) {
            EXPECT_EQ(WStringToUTF8(e.GetDescription())
                          .rfind("Административная структура дороги 17 не загружена: " + std::string(told) +
                                     " дольше 1 с загружает импорт пакета ЕКАСУИ bpd_17_1.zip пользователя ",
                                 0),
                      0u)
                << WStringToUTF8(e.GetDescription());
        }
        if (ui_->IsActive()) db_->Rollback(*ui_);
        *ui_ = db_->StartTransaction();
        EXPECT_EQ(Rows(units), (Table{{L"old"}})) << "nothing changed";
    }
    other_->Disconnect();
    other_.reset();
    ASSERT_NO_VEXCEPTION(load());
    EXPECT_EQ(Rows(units), (Table{{L"1"}}));
}

// The codes no lock row may name: longer than ADM_DIRECTION.CODE holds, or
// altered by the database's code page. The window's import of such a
// direction and a sound one refuses that direction alone, saying why, and
// holds the other.
TEST_F(LockKeys, ADirectionCodeNoLockRowMayNameIsRefusedAlone) {
    const struct {
        std::wstring code;
        const char* why;  // nullptr: usable
    } cases[] = {
        {L"24810", nullptr},
        {std::wstring(20, L'7'), nullptr},
        {std::wstring(21, L'7'),
         "Поле «код направления»: значение «777777777777777777777» длиннее допустимого: 21 знаков при допустимых 20"},
        {L"248中10", "Поле «код направления»: значение «248中10» не записано: в базе данных оно стало бы «248?10»"},
    };
    for (const auto& c : cases) {
        const std::optional<std::wstring> why = UnusableDirectionCode(c.code);
        if (!c.why) {
            EXPECT_FALSE(why.has_value()) << WStringToUTF8(c.code);
            continue;
        }
        ASSERT_TRUE(why.has_value()) << WStringToUTF8(c.code);
        EXPECT_EQ(WStringToUTF8(*why).rfind(c.why, 0), 0u) << WStringToUTF8(*why);
    }
    const auto refused =
        LockDirectionsInTransaction(db_, *ui_, {std::wstring(21, L'7'), L"24810"},
                                    {L"импорт паспортных данных КВЛП (CSV)", VDirectionsHeld::ToTheEnd});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(WStringToUTF8(refused.begin()->second.Sentence()),
              "Направление 777777777777777777777 не загружено: Поле «код направления»: значение "
              "«777777777777777777777» длиннее допустимого: 21 знаков при допустимых 20.");
    const auto other = OtherConnection();
    VPackageDirectionLock next(other, {L"импорт пакета ЕКАСУИ bpd_17_2.zip"}, 1s);
    const std::optional<VDirectionRefusal> held = next.Take({L"24810"});
    ASSERT_TRUE(held.has_value()) << "24810 is held by the window";
    EXPECT_EQ(held->GetKind(), VDirectionRefusal::Kind::Held);
    next.Release();
    other->Disconnect();
}

}  // namespace lockkeys
