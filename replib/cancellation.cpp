/*
 * Tests for the user's cancel before stepping, so a cancelled run does not advance its progress
 * again.
 */
#include "replib/cancellation.h"

#include "baselib/exceptions.h"

const wchar_t* const kBuildCancelledText = L"Построение ведомости прервано пользователем";

void StepOrCancel(VProgressInterface* progress) {
    if (!progress) return;
    if (progress->IsCancelled()) throw VUserException(kBuildCancelledText);
    progress->Step(0);
}
