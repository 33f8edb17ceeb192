#pragma once
// Texts of the assessment of a track curve, addressed by position; the last
// entry of each list is its catch-all. Nothing in the program reads them yet.

// The status of a curve's model.
inline constexpr const wchar_t* CURVE_STATUS_TEXTS[] = {
    L"Не оценивалась",
    L"Соответствует паспорту",
    L"Требует выправочных работ",
    L"Не соответствует установленной скорости",
    L"Неизвестный статус модели",
};

// The cause noted in a curve's assessment.
inline constexpr const wchar_t* CURVE_REASON_TEXTS[] = {
    L"Избыточное возвышение",
    L"Не обеспечиваются требования по Анп",
    L"Недостаточное возвышение",
    L"Несовпадение отводов",
    L"Особые условия",
    L"Сложная кривая",
    L"Другое",
};
