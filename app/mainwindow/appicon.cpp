/*
 * Builds the window icon from an XPM picture compiled into the program, so no image file has to be
 * found at run time. The picture's header row gives 32 columns, 32 rows, 4 colours and one
 * character per pixel; an edit to the drawing must keep the rows and colours in step with it.
 */
#include "app/mainwindow/appicon.h"

#include <wx/bitmap.h>

namespace {

// The program's picture: two rails on their sleepers in a blue square.
static const char* const trelvik_xpm[] = {
"32 32 4 1",
". c None",
"b c #1F4E79",
"s c #8B5A2B",
"r c #D9D9D9",
"...bbbbbbbbbbbbbbbbbbbbbbbbbb...",
"..bbbbbbbbbbbbbbbbbbbbbbbbbbbb..",
".bbbbbbbbbbrrbbbbbbbrrbbbbbbbbb.",
"bbbbbbbbbbrrbbbbbbbbrrbbbbbbbbbb",
"bbbbbbbbbsrrssssssssrrsbbbbbbbbb",
"bbbbbbbbbsrrssssssssrrsbbbbbbbbb",
"bbbbbbbbbrrbbbbbbbbbbrrbbbbbbbbb",
"bbbbbbbbbrrbbbbbbbbbbrrbbbbbbbbb",
"bbbbbbbbsrrssssssssssrrsbbbbbbbb",
"bbbbbbbbsrrssssssssssrrsbbbbbbbb",
"bbbbbbbbrrbbbbbbbbbbbbrrbbbbbbbb",
"bbbbbbbbrrbbbbbbbbbbbbrrbbbbbbbb",
"bbbbbbbsrrssssssssssssrrsbbbbbbb",
"bbbbbbbsrrssssssssssssrrsbbbbbbb",
"bbbbbbbrrbbbbbbbbbbbbbbrrbbbbbbb",
"bbbbbbbrrbbbbbbbbbbbbbbrrbbbbbbb",
"bbbbbbsrrssssssssssssssrrsbbbbbb",
"bbbbbbsrrssssssssssssssrrsbbbbbb",
"bbbbbbrrbbbbbbbbbbbbbbbbrrbbbbbb",
"bbbbbbrrbbbbbbbbbbbbbbbbrrbbbbbb",
"bbbbbsrrssssssssssssssssrrsbbbbb",
"bbbbbsrrssssssssssssssssrrsbbbbb",
"bbbbbrrbbbbbbbbbbbbbbbbbbrrbbbbb",
"bbbbbrrbbbbbbbbbbbbbbbbbbrrbbbbb",
"bbbbsrrssssssssssssssssssrrsbbbb",
"bbbbsrrssssssssssssssssssrrsbbbb",
"bbbbrrbbbbbbbbbbbbbbbbbbbbrrbbbb",
"bbbbrrbbbbbbbbbbbbbbbbbbbbrrbbbb",
"bbbsrrssssssssssssssssssssrrsbbb",
".bbrrsssssssssssssssssssssrrsbb.",
"..bbbbbbbbbbbbbbbbbbbbbbbbbbbb..",
"...bbbbbbbbbbbbbbbbbbbbbbbbbb..."
};

}  // namespace

wxIcon GetProgramIcon() {
    wxIcon icon;
    // The icon is filled by way of a bitmap, whose mask keeps the "." corners, colour None,
    // transparent. Creating a wxBitmap needs the toolkit already initialised.
    icon.CopyFromBitmap(wxBitmap(trelvik_xpm));
    return icon;
}
