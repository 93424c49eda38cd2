/*
 * Asks fontconfig for one monospace family, takes the match only when its family and weight are
 * the ones asked for, and hands it to cairo as a font face. A second function empties the caches
 * of both libraries after the last drawing.
 */
#include "tools/fonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

namespace volan::tools {

cairo_font_face_t* monospace_face(bool bold, std::string& error) {
  const char* family = "DejaVu Sans Mono";
  FcPattern* want = FcPatternCreate();
  FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(want, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(want, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, want, FcMatchPattern);
  FcDefaultSubstitute(want);
  FcResult result;
  FcPattern* found = FcFontMatch(nullptr, want, &result);
  FcPatternDestroy(want);

  // fontconfig offers some other font where the one asked for is missing;
  // the pages would then be set in a face of another width.
  FcChar8* got = nullptr;
  int weight = 0;
  // A regular face has weight 80 and passes only for book; a bold one has 200 and passes only for
  // bold.
  bool right = found && FcPatternGetString(found, FC_FAMILY, 0, &got) == FcResultMatch &&
               std::string(reinterpret_cast<char*>(got)) == family &&
               FcPatternGetInteger(found, FC_WEIGHT, 0, &weight) == FcResultMatch &&
               (weight >= FC_WEIGHT_BOLD) == bold;
  if (!right) {
    if (found) FcPatternDestroy(found);
    error = std::string("the font ") + family + (bold ? " Bold" : "") +
            " is not installed (apt-get install fonts-dejavu-core)";
    return nullptr;
  }
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(found);
  FcPatternDestroy(found);
  return face;
}

void release_fonts() {
  // cairo goes first: its cached faces can still hold fontconfig patterns.
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace volan::tools
