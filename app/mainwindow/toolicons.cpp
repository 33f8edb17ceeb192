/*
 * Turns two XPM pictures held as string arrays into toolbar bitmaps and derives a greyed bitmap
 * from a given one. In each array the first string gives width, height, number of colours and
 * characters per pixel; the colour lines follow, then one string per pixel row. An edit must keep
 * these counts in step with the strings.
 */
#include "app/mainwindow/toolicons.h"

#include <wx/image.h>

namespace {

// 22 by 22 pixels each; a blank is transparent.
// A diskette: near-black outline, light blue body, pale lilac shutter and label.
const char* const kSavePicture[] = {
    "22 22 6 1",
    "  c None",
    "# c #0C0000",
    "+ c #0F0000",
    "@ c #0F0100",
    ". c #51D7FF",
    "o c #E7E2FF",
    "                      ",
    " #################### ",
    " #...#oooooooooo#...# ",
    " #...#oooooo++oo#...# ",
    " #...#oooooo++oo#...# ",
    " #...#oooooo++oo#...# ",
    " #...#oooooo++oo#...# ",
    " #...#oooooooooo#...# ",
    " #...############...# ",
    " #..................# ",
    " #.################.# ",
    " #.#oooooooooooooo#.# ",
    " #.#oooooooooooooo#.# ",
    " #.#oo@@@@@@@@@@oo#.# ",
    " #.#oooooooooooooo#.# ",
    " #.#oo@@@@@@@@@@oo#.# ",
    " #.#oooooooooooooo#.# ",
    " #.#oo@@@@@@@@@@oo#.# ",
    " #.#oooooooooooooo#.# ",
    " #.#oooooooooooooo#.# ",
    " #################### ",
    "                      "
};

// A cross of two diagonal bars: dark red outline, orange-red fill.
const char* const kUndoPicture[] = {
    "22 22 3 1",
    "  c None",
    "# c #990000",
    ". c #FF3300",
    "                      ",
    " ####            #### ",
    " #...#          #...# ",
    " #....#        #....# ",
    " #.....#      #.....# ",
    "  #.....#    #.....#  ",
    "   #.....#  #.....#   ",
    "    #.....##.....#    ",
    "     #..........#     ",
    "      #........#      ",
    "       #......#       ",
    "       #......#       ",
    "      #........#      ",
    "     #..........#     ",
    "    #.....##.....#    ",
    "   #.....#  #.....#   ",
    "  #.....#    #.....#  ",
    " #.....#      #.....# ",
    " #....#        #....# ",
    " #...#          #...# ",
    " ####            #### ",
    "                      "
};

}  // namespace

// "22 22 6 1" calls for 1 + 6 + 22 = 29 strings, each pixel row 22 characters long.
wxBitmap GetSaveToolIcon() { return wxBitmap(kSavePicture); }

// With three colours the array holds 1 + 3 + 22 = 26 strings.
wxBitmap GetUndoToolIcon() { return wxBitmap(kUndoPicture); }

// The greying is done on a wxImage, and its result becomes a new bitmap, so the caller's icon
// keeps its colours.
wxBitmap GetDisabledToolIcon(const wxBitmap& icon) { return wxBitmap(icon.ConvertToImage().ConvertToDisabled(255)); }
