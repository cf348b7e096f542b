// Vector pictograms for the skin, each drawn on a 24 x 24 grid and scaled to where it is painted.
#pragma once

#include <QPainterPath>

// One pictogram in up to three layers: the main shape, a lighter second shape behind or beside it, and a
// small part in the accent colour.
struct Glyph {
    QPainterPath primary;
    QPainterPath secondary;
    QPainterPath accent;
};

namespace SkinGlyphs {

Glyph person();
Glyph speechBubble();
Glyph memoPad();
Glyph calendar();
Glyph pictureMessage();
Glyph handset();
Glyph storeBox();
Glyph picture();
Glyph film();
Glyph musicNote();
Glyph document();
Glyph house();
Glyph download();
Glyph magnifier();
Glyph stopSquare();
Glyph envelope();
Glyph checklist();

} // namespace SkinGlyphs
