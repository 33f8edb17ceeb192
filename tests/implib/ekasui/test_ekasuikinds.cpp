// The EKASUI kind table: the titles the import dialog lists, in the order of
// the import, and the role each kind has in the driver.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "implib/ekasui/ekasuikinds.h"

namespace {

// Kinds are compared position by position, so adding, moving or renaming one needs the same edit
// at the same place in the expected list.
TEST(EKASUIKinds, TitlesAndRolesInTheOrderOfTheImport) {
    using R = VEKASUIKindRole;
    const struct {
        const wchar_t* title;
        VEKASUIKindRole role;
    } expected[] = {
        {L"Нестандартные километры", R::Km},
        {L"Административная структура", R::Adm},
        {L"Искусственные сооружения", R::Counted},
        {L"Станции", R::Counted},
        {L"Стрелки", R::Counted},
        {L"Уравнительные приборы", R::Counted},
        {L"Скорости", R::Counted},
        {L"Тип шпал", R::Counted},
        {L"Контрольные участки", R::Counted},
        {L"Временные ограничения", R::Counted},
        {L"Участки с левой рихтовочной нитью", R::Counted},
        {L"Деформация земляного полотна", R::Counted},
        {L"Изолирующие стыковые зазоры", R::Counted},
        {L"Категория пути", R::Counted},
        {L"Тип скреплений", R::Counted},
        {L"Диаметр отверстий в рельсах", R::Counted},
        {L"Бесстыковой путь", R::Counted},
        {L"Тип рельсов", R::Counted},
        {L"Ремонты", R::Counted},
        {L"RFID-метки", R::Counted},
        {L"ГНСС", R::Counted},
        {L"Точки излома кривых", R::Counted},
        {L"Класс пути", R::Counted},
        {L"Идентификаторы путей ЕКАСУИ", R::Counted},
        {L"Кривые", R::Counted},
        {L"Класс линии", R::Uncounted},
        {L"Парки", R::Park},
    };
    const VEKASUIKindTable& kinds = EKASUIKinds();
    // Stops the test when the sizes differ, because the loop below would otherwise index past the
    // end of the shorter list.
    ASSERT_EQ(kinds.size(), std::size(expected));
    for (size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(i);
        // The expected title is a bare pointer. Wrapping the other side in std::wstring makes this
        // a comparison of text, where two pointers would be compared by address.
        EXPECT_EQ(std::wstring(kinds[i].title), expected[i].title);
        EXPECT_EQ(kinds[i].role, expected[i].role);
        // Checked on its own because the loop over the steps passes without a single check when a
        // kind has none.
        EXPECT_FALSE(kinds[i].steps.empty());
        for (const VEKASUIWorkerStep& step : kinds[i].steps) EXPECT_NE(step.worker, nullptr);
    }
}

// StepsTotal is asked with the role alone, so kinds that share a role share the answer. With the
// list above it holds for 25 of the 27 kinds.
TEST(EKASUIKinds, LineOneStepsAfterAllButTheLineClassesAndTheParks) {
    EXPECT_TRUE(StepsTotal(VEKASUIKindRole::Km));
    EXPECT_TRUE(StepsTotal(VEKASUIKindRole::Adm));
    EXPECT_TRUE(StepsTotal(VEKASUIKindRole::Counted));
    EXPECT_FALSE(StepsTotal(VEKASUIKindRole::Uncounted));
    EXPECT_FALSE(StepsTotal(VEKASUIKindRole::Park));
}

}  // namespace
