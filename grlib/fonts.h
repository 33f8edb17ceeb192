#pragma once
// Font faces and text output.
#include <cairo.h>

#include <string>

// A new face of the family found through fontconfig, slant as cairo's code
// (0 upright, 1 italic, 2 oblique), weight 700 when bold is not 0, else 400.
// Without a match it is cairo's own "Arial" face. The caller releases it with
// cairo_font_face_destroy.
cairo_font_face_t* CreateFontFace(const std::wstring& family, int slant, int bold);
// The process-wide "Arial" faces, made on first use and kept until exit.
cairo_font_face_t* GetBoldFontFace();
cairo_font_face_t* GetNormalFontFace();

void SetFont(cairo_t* cr, cairo_font_face_t* face, double size);

// Wide text goes to cairo as UTF-8.
void ShowText(cairo_t* cr, const std::wstring& text);
void GetTextExtents(cairo_t* cr, const std::wstring& text, cairo_text_extents_t* extents);
