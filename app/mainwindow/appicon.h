#pragma once
// The program's window icon, drawn into the program itself.
#include <wx/icon.h>

wxIcon GetProgramIcon();
