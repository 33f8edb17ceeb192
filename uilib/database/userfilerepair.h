#pragma once
// The repair of a database file that the user chose, wherever it lies.
#include <string>

class VIBService;

// Repairs the damaged database into the repaired file through the local
// server (RepairDatabase): the temporary and the repaired file are the
// user's, written as he writes them, wherever he may write. A damaged file
// that is not a database (its header says so) is refused before anything
// starts. On failure the repaired file is not there, a temporary backup the
// server made is kept where the user chose it, and std::runtime_error says
// why in one sentence: "Исправление БД не выполнено, файл <damaged> не
// изменён: <why>", or "Исправление БД <damaged> не выполнено. <why>" where
// the server worked on the file itself.
void RepairUserDatabase(VIBService& service, const std::wstring& damaged, const std::wstring& temporary,
                        const std::wstring& repaired);
