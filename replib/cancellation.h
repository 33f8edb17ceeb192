#pragma once
// The progress step of report builds and command files, and their answer to
// the user's cancel.
#include "baselib/progress.h"

// "Построение ведомости прервано пользователем".
extern const wchar_t* const kBuildCancelledText;

// Without a progress object nothing. Otherwise throws VUserException with
// the cancel text when the user has cancelled, else advances line 0 by one.
void StepOrCancel(VProgressInterface* progress);
