#pragma once
// The pictures of the two toolbar tools, "Сохранить" and "Отменить".
#include <wx/bitmap.h>

wxBitmap GetSaveToolIcon();
wxBitmap GetUndoToolIcon();
// The picture of a disabled tool, as the toolkit greys an icon (brightness 255).
wxBitmap GetDisabledToolIcon(const wxBitmap& icon);
