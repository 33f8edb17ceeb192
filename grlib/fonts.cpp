/*
 * Turns a family, slant and weight into cairo font faces through fontconfig, and draws and
 * measures wide text with them. CreateFontFace tries MatchFontFace first and gives the caller a
 * reference to release, while the two shared getters call it once each and keep that reference
 * themselves. Text calls use whatever face and size the context holds, so SetFont has to come
 * before ShowText and GetTextExtents.
 */
#include "grlib/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include "baselib/text.h"

namespace {

int FontconfigSlant(int slant) {
    switch (slant) {
        case CAIRO_FONT_SLANT_ITALIC: return FC_SLANT_ITALIC;
        case CAIRO_FONT_SLANT_OBLIQUE: return FC_SLANT_OBLIQUE;
        default: return FC_SLANT_ROMAN;
    }
}

// The best installed font for the family, slant and weight; null when
// fontconfig finds none.
cairo_font_face_t* MatchFontFace(const std::wstring& family, int slant, int weight) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    const std::string name = WStringToUTF8(family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_SLANT, FontconfigSlant(slant));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    // Matching needs both substitutions first: the user's configuration rules, then defaults for
    // the properties still unset. The null config means the current one.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;
    // The face keeps a reference of its own to the pattern.
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    // cairo reports failure through an object in an error state, not through null, so the status
    // decides.
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        return nullptr;
    }
    return face;
}

// Owns one process-wide face.
struct VSharedFontFace {
    cairo_font_face_t* face;
    ~VSharedFontFace() { cairo_font_face_destroy(face); }
};

}  // namespace

cairo_font_face_t* CreateFontFace(const std::wstring& family, int slant, int bold) {
    if (cairo_font_face_t* face = MatchFontFace(family, slant, bold ? 700 : 400)) return face;
    // The requested family is given up here. The casts work because cairo numbers normal and bold
    // weight 0 and 1.
    return cairo_toy_font_face_create("Arial", static_cast<cairo_font_slant_t>(slant),
                                      static_cast<cairo_font_weight_t>(bold));
}

cairo_font_face_t* GetBoldFontFace() {
    // The local static is initialised once even with concurrent first calls. Callers borrow the
    // face and must not destroy it.
    static const VSharedFontFace shared{CreateFontFace(L"Arial", 0, 1)};
    return shared.face;
}

cairo_font_face_t* GetNormalFontFace() {
    static const VSharedFontFace shared{CreateFontFace(L"Arial", 0, 0)};
    return shared.face;
}

void SetFont(cairo_t* cr, cairo_font_face_t* face, double size) {
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, size);
}

void ShowText(cairo_t* cr, const std::wstring& text) { cairo_show_text(cr, WStringToUTF8(text).c_str()); }

void GetTextExtents(cairo_t* cr, const std::wstring& text, cairo_text_extents_t* extents) {
    cairo_text_extents(cr, WStringToUTF8(text).c_str(), extents);
}
