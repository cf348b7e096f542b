/*
 * Renders each image of the skin bundle in code with QPainter, at fixed pixel sizes. Every picture
 * starts from a transparent premultiplied canvas and a painter set up by the helpers below. Shapes
 * get a soft drop shadow: the shape is painted into a separate full-size layer, the layer is
 * box-blurred and composited first, and then the shape itself is painted on top. Icons come from
 * Glyph paths laid out on a 24-unit grid, scaled into a box and drawn in three brush layers.
 * allImages calls each drawing function with the bundle's sizes and flags and pairs each result
 * with its file name.
 */
#include "tools/skin/SkinArtwork.h"

#include "tools/skin/SkinPalette.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRadialGradient>

#include <algorithm>
#include <vector>

namespace {

// Every image starts fully transparent, so anything left unpainted stays see-through. The
// premultiplied format is what the blur relies on when it averages channels directly.
QImage canvas(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Set on every painter, shadow-layer painters included, so edges, scaled images and text are all
// smoothed.
void prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::TextAntialiasing);
}

// One pass of a box blur along rows (or columns) of a premultiplied image; three passes approach a Gaussian.
void boxBlurPass(QImage& image, int radius, bool horizontal) {
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    // The line is copied first because the pass writes its results in place, and averaging must
    // read neighbours' unblurred values even after they have been overwritten.
    std::vector<QRgb> buffer(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        // Maps position i along the current line to its pixel: along scan line l for horizontal
        // passes, down column l otherwise.
        auto at = [&](int i) -> QRgb& {
            return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i]
                              : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
        };
        for (int i = 0; i < length; ++i)
            buffer[static_cast<size_t>(i)] = at(i);
        // The sum is always divided by the full window, so near an end, where fewer pixels fall
        // inside, the missing samples count as transparent and the result fades. With radius 2,
        // the first pixel sums 3 real pixels but divides by 5.
        const int window = 2 * radius + 1;
        for (int i = 0; i < length; ++i) {
            int a = 0, r = 0, g = 0, b = 0;
            for (int k = i - radius; k <= i + radius; ++k) {
                if (k < 0 || k >= length)
                    continue;
                const QRgb c = buffer[static_cast<size_t>(k)];
                a += qAlpha(c);
                r += qRed(c);
                g += qGreen(c);
                b += qBlue(c);
            }
            // All four channels are averaged alike, which stays consistent because the image is
            // premultiplied: the averaged colour never exceeds the averaged alpha.
            at(i) = qRgba(r / window, g / window, b / window, a / window);
        }
    }
}

// The image is taken by value, so the caller's layer is untouched. A radius of zero or less
// returns it unchanged.
QImage blurred(QImage image, int radius) {
    if (radius <= 0)
        return image;
    // Three rounds of horizontal then vertical passes. Each pass widens the spread by radius, so
    // radius 2 spreads a hard edge 6 pixels each way.
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurPass(image, radius, true);
        boxBlurPass(image, radius, false);
    }
    return image;
}

// A soft shadow of a shape, cast onto the canvas before the shape itself is painted.
void castShadow(QPainter& p, const QPainterPath& shape, QPointF offset, int radius, const QColor& colour) {
    // The layer covers the whole target device, so it can be drawn back at the origin with no
    // offset. With no device it is an empty image. The blur cost follows the canvas size, not the
    // size of the shape.
    const QSize size = p.device() ? QSize(p.device()->width(), p.device()->height()) : QSize();
    QImage layer = canvas(size);
    {
        QPainter lp(&layer);
        prepare(lp);
        lp.setPen(Qt::NoPen);
        lp.setBrush(colour);
        // The shape is filled with the shadow colour at its offset. The layer painter ends with
        // the block, so the layer is finished before it is blurred.
        lp.drawPath(shape.translated(offset));
    }
    // Drawn before the caller paints the shape, so the shape covers the shadow except where the
    // offset and blur push it out.
    p.drawImage(0, 0, blurred(layer, radius));
}

// Maps the 24 by 24 glyph grid onto box. A 36 by 36 box scales by 1.5, so grid point (12, 12)
// lands 18 pixels right of and below the box's top left.
QTransform glyphTransform(const QRectF& box) {
    QTransform t;
    t.translate(box.left(), box.top());
    t.scale(box.width() / 24.0, box.height() / 24.0);
    return t;
}

// Paints the glyph layers in a fixed order, secondary under primary under accent, each filled
// without an outline. Passing Qt::NoBrush for a layer leaves that layer unpainted.
void drawGlyph(QPainter& p, const Glyph& glyph, const QRectF& box, const QBrush& primary,
               const QBrush& secondary, const QBrush& accent) {
    const QTransform t = glyphTransform(box);
    p.setPen(Qt::NoPen);
    p.setBrush(secondary);
    p.drawPath(t.map(glyph.secondary));
    p.setBrush(primary);
    p.drawPath(t.map(glyph.primary));
    p.setBrush(accent);
    p.drawPath(t.map(glyph.accent));
}

QLinearGradient vertical(const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

// Runs from the top left corner to the bottom right corner, so the colour changes along the
// diagonal of r.
QLinearGradient diagonal(const QRectF& r, const QColor& from, const QColor& to) {
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

QPainterPath rounded(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

// The pixel size is rounded to whole pixels: 12.5 becomes 13 and 11 stays 11. Hinting is turned
// off.
QFont buttonFont(qreal pixelSize) {
    QFont font("DejaVu Sans");
    font.setPixelSize(qRound(pixelSize));
    font.setBold(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

// A plain fill of the page colour at 849 by 452. entryCard paints its lower part in the same
// colour.
QImage SkinArtwork::pageBackground() {
    QImage image = canvas(QSize(849, 452));
    image.fill(SkinPalette::page());
    return image;
}

QImage SkinArtwork::categoryTile(const Glyph& glyph, int height, bool highlighted) {
    // Tiles are always 91 pixels wide. The height comes from the caller; allImages passes 65 or
    // 79.
    QImage image = canvas(QSize(91, height));
    QPainter p(&image);
    prepare(p);
    // The tall buttons stand 10 pixels higher than the short ones in the same row: their tile is drawn
    // lower so that all tiles of a row line up.
    const qreal top = height > 65 ? 14.0 : 4.0;
    // The half-pixel offsets put the 1-pixel border on pixel centres. For height 65 the tile spans
    // rows 4.5 to 60.5; for 79 it spans 14.5 to 70.5.
    const QRectF tile(4.5, top + 0.5, 82, 56);
    const QPainterPath shape = rounded(tile, 12);
    castShadow(p, shape, QPointF(0, 1.5), 2, SkinPalette::shadow(highlighted ? 90 : 55));

    if (highlighted) {
        p.setPen(QPen(SkinPalette::deepTeal().darker(120), 1));
        p.setBrush(vertical(tile, SkinPalette::brightTeal(), SkinPalette::deepTeal()));
        p.drawPath(shape);
        // A soft sheen over the upper half.
        p.setPen(Qt::NoPen);
        // The sheen is inset by a pixel on three sides and stops at the middle of the tile. Its
        // radius, 11, is one less than the tile's 12, so its corners sit inside the tile's
        // corners.
        const QRectF sheen = tile.adjusted(1, 1, -1, -tile.height() / 2);
        p.setBrush(vertical(sheen, QColor(255, 255, 255, 70), QColor(255, 255, 255, 0)));
        p.drawPath(rounded(sheen, 11));
        // The marker of the chosen view.
        p.setBrush(SkinPalette::accent());
        p.drawRoundedRect(QRectF(tile.center().x() - 14, tile.bottom() - 6.5, 28, 3), 1.5, 1.5);
        // The highlighted glyph box starts 6 rows below the tile top, 2 rows higher than in the
        // plain tile. The marker bar sits between the glyph and the tile bottom.
        const QRectF box(tile.center().x() - 18, tile.top() + 6, 36, 36);
        drawGlyph(p, glyph, box, Qt::white, QColor(255, 255, 255, 150), SkinPalette::accentLight());
    } else {
        p.setPen(QPen(SkinPalette::tileBorder(), 1));
        p.setBrush(vertical(tile, SkinPalette::tileTop(), SkinPalette::tileBottom()));
        p.drawPath(shape);
        const QRectF box(tile.center().x() - 18, tile.top() + 8, 36, 36);
        // The plain glyph's primary layer is filled with a teal-to-navy gradient across its box
        // rather than a flat colour.
        drawGlyph(p, glyph, box, vertical(box, SkinPalette::teal(), SkinPalette::navy()),
                  withAlpha(SkinPalette::teal(), 110), SkinPalette::accent());
    }
    return image;
}

QImage SkinArtwork::entryCard(bool highlighted) {
    QImage image = canvas(QSize(264, 203));
    QPainter p(&image);
    prepare(p);
    // The card edges sit on half pixels for a crisp outline. This leaves 8.5 pixels of margin
    // left, right and below for the blurred shadow.
    const QRectF card(8.5, 6.5, 247, 188);
    const QPainterPath shape = rounded(card, 16);
    // The shadow stays inside the image: a clipped blur would end in a hard edge below the card.
    castShadow(p, shape, QPointF(0, 2), 3, SkinPalette::shadow(highlighted ? 110 : 70));

    // The lower part carries the two text labels, which repaint the page colour behind themselves: it is
    // the page colour exactly, so the labels sit on it without a seam.
    p.setPen(Qt::NoPen);
    p.setBrush(SkinPalette::page());
    p.drawPath(shape);

    const QRectF header(card.left(), card.top(), card.width(), 95);
    // Intersecting the card shape with the top 95 rows keeps the rounded top corners and gives the
    // header a straight bottom edge.
    QPainterPath headerShape = shape.intersected(QPainterPath([&] {
        QPainterPath r;
        r.addRect(header);
        return r;
    }()));
    p.setBrush(highlighted ? diagonal(header, SkinPalette::teal(), SkinPalette::brightTeal())
                           : diagonal(header, SkinPalette::navy(), SkinPalette::deepTeal()));
    p.drawPath(headerShape);

    // Quiet rings on the right of the header give it depth without competing with the picture.
    p.save();
    // The rings are clipped to the header, so they stay off the page-coloured lower part. save and
    // restore drop the clip afterwards.
    p.setClipPath(headerShape);
    p.setBrush(Qt::NoBrush);
    // Three rings with a 10-pixel pen around a point near the top right corner, with radii 40, 66
    // and 92 and alpha falling 22, 17, 12.
    for (int i = 0; i < 3; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 22 - i * 5), 10));
        p.drawEllipse(QPointF(card.right() - 20, card.top() + 10), 40.0 + i * 26, 40.0 + i * 26);
    }
    p.restore();

    // A chevron says the card leads somewhere.
    QPainterPath chevron(QPointF(header.right() - 34, header.center().y() - 11));
    // The chevron's tip is 11 pixels right of its two ends and centred vertically in the header.
    // Round caps and joins soften its 4-pixel stroke.
    chevron.lineTo(header.right() - 23, header.center().y());
    chevron.lineTo(header.right() - 34, header.center().y() + 11);
    p.setPen(QPen(highlighted ? SkinPalette::accentLight() : QColor(255, 255, 255, 170), 4, Qt::SolidLine,
                  Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);

    // A thin accent rule under the header.
    p.setPen(Qt::NoPen);
    p.setBrush(highlighted ? SkinPalette::accent() : withAlpha(SkinPalette::teal(), 200));
    // Covers the bottom 3 rows of the header across the full card width.
    p.drawRect(QRectF(card.left(), header.bottom() - 3, card.width(), 3));

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(highlighted ? SkinPalette::accent() : SkinPalette::tileBorder(), highlighted ? 2 : 1));
    // The highlighted outline is 2 pixels wide, so its path is pulled in half a pixel with radius
    // 15.5, keeping the stroke's outer edge where the 1-pixel outline's would be. The plain
    // outline reuses the card shape.
    p.drawPath(highlighted ? rounded(card.adjusted(0.5, 0.5, -0.5, -0.5), 15.5) : shape);
    return image;
}

QImage SkinArtwork::backupPicture() {
    QImage image = canvas(QSize(69, 80));
    QPainter p(&image);
    prepare(p);
    // A backup file: a page with a folded corner ...
    QPainterPath page;
    // The outline runs clockwise from the top left and cuts the top right corner diagonally from
    // (38, 4) to (52, 18), where the fold is drawn.
    page.moveTo(10, 8);
    page.quadTo(10, 4, 14, 4);
    page.lineTo(38, 4);
    page.lineTo(52, 18);
    page.lineTo(52, 60);
    page.quadTo(52, 64, 48, 64);
    page.lineTo(14, 64);
    page.quadTo(10, 64, 10, 60);
    page.closeSubpath();
    castShadow(p, page, QPointF(0, 2), 2, QColor(0, 0, 0, 70));
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(page.boundingRect(), QColor(255, 255, 255), QColor(0xE2, 0xEA, 0xF1)));
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(38, 4);
    fold.lineTo(38, 14);
    fold.quadTo(38, 18, 42, 18);
    fold.lineTo(52, 18);
    fold.closeSubpath();
    p.setBrush(QColor(0xB9, 0xCA, 0xD8));
    p.drawPath(fold);
    p.setBrush(withAlpha(SkinPalette::navy(), 150));
    // Four text lines, 7 pixels apart; the widths come out as 16, 16, 22 and 16.
    for (int i = 0; i < 4; ++i)
        p.drawRoundedRect(QRectF(16, 24 + i * 7, i == 0 ? 16 : 22 - (i % 2) * 6, 3), 1.5, 1.5);

    // ... holding the data of a handset with a keyboard.
    const QRectF phone(32, 36, 27, 41);
    const QPainterPath body = rounded(phone, 6);
    // The handset overlaps the page's lower right and casts its own shadow onto the page, so it
    // must be painted after the page.
    castShadow(p, body, QPointF(0, 2), 2, QColor(0, 0, 0, 90));
    p.setBrush(vertical(phone, QColor(0x24, 0x3B, 0x55), QColor(0x0C, 0x19, 0x29)));
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.4));
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    const QRectF screen(phone.left() + 4, phone.top() + 5, phone.width() - 8, 14);
    p.setBrush(diagonal(screen, SkinPalette::brightTeal(), SkinPalette::teal()));
    p.drawRoundedRect(screen, 2, 2);
    p.setBrush(QColor(0xD6, 0xE2, 0xEC));
    // A 3 by 4 grid of key dots, 5 pixels apart across and 4.5 pixels apart down, below the
    // screen.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawEllipse(QPointF(phone.left() + 6 + col * 5, phone.top() + 24 + row * 4.5), 1.4, 1.4);
    p.setBrush(SkinPalette::accent());
    p.drawEllipse(QPointF(phone.center().x(), phone.bottom() - 4), 1.6, 1.6);
    return image;
}

QImage SkinArtwork::memoryCardPicture() {
    QImage image = canvas(QSize(69, 80));
    QPainter p(&image);
    prepare(p);
    // A memory card standing upright, its corner cut as on every SD card.
    QPainterPath card;
    // The top left corner is cut diagonally from (8, 14) to (16, 6). Below row 26 the left edge
    // steps in from x 8 to x 12.
    card.moveTo(16, 6);
    card.lineTo(50, 6);
    card.quadTo(56, 6, 56, 12);
    card.lineTo(56, 70);
    card.quadTo(56, 76, 50, 76);
    card.lineTo(18, 76);
    card.quadTo(12, 76, 12, 70);
    card.lineTo(12, 30);
    card.lineTo(8, 26);
    card.lineTo(8, 14);
    card.closeSubpath();
    castShadow(p, card, QPointF(0, 2), 2, QColor(0, 0, 0, 80));
    p.setPen(QPen(QColor(255, 255, 255, 210), 1.4));
    p.setBrush(vertical(card.boundingRect(), QColor(0x2A, 0x43, 0x5E), QColor(0x10, 0x1F, 0x31)));
    p.drawPath(card);
    p.setPen(Qt::NoPen);
    // Gold contacts along the top edge.
    QLinearGradient gold(QPointF(0, 9), QPointF(0, 22));
    gold.setColorAt(0, SkinPalette::accentLight());
    gold.setColorAt(1, QColor(0xC9, 0x83, 0x12));
    p.setBrush(gold);
    // Six contacts at a 5.8-pixel pitch, running from x 19 to x 51.6.
    for (int i = 0; i < 6; ++i)
        p.drawRoundedRect(QRectF(19 + i * 5.8, 10, 3.6, 12), 1.2, 1.2);
    // The label.
    const QRectF label(17, 32, 34, 38);
    p.setBrush(vertical(label, QColor(0xF7, 0xFA, 0xFC), QColor(0xD9, 0xE4, 0xEC)));
    p.drawRoundedRect(label, 4, 4);
    // A recovery arrow on the label: an arc that comes back on itself.
    const QPointF c = label.center();
    QPainterPath arc;
    // The arc starts at 120 degrees and sweeps 290 degrees clockwise, since negative sweeps go
    // clockwise in Qt. This leaves a 70-degree gap.
    arc.arcMoveTo(QRectF(c.x() - 9, c.y() - 9, 18, 18), 120);
    arc.arcTo(QRectF(c.x() - 9, c.y() - 9, 18, 18), 120, -290);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(SkinPalette::teal(), 3.4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(arc);
    // The arrowhead goes at the arc's start point, which is read back from the path, so the head
    // follows any change to the arc.
    const QPointF tip = arc.pointAtPercent(0);
    QPainterPath head;
    head.moveTo(tip + QPointF(-6.5, -2.5));
    head.lineTo(tip + QPointF(3.5, -4.0));
    head.lineTo(tip + QPointF(-0.5, 5.5));
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(SkinPalette::teal());
    p.drawPath(head);
    return image;
}

QImage SkinArtwork::logo(int size) {
    QImage image = canvas(QSize(size, size));
    QPainter p(&image);
    prepare(p);
    // Every measure is a fraction of size, so logo(256) and logo(128) are the same drawing at two
    // scales.
    const qreal s = size;
    const QRectF tile(s * 0.07, s * 0.06, s * 0.86, s * 0.86);
    const QPainterPath shape = rounded(tile, s * 0.2);
    // The blur radius scales with the size but never drops below 1: 256 gives 5 and 128 gives 2.
    castShadow(p, shape, QPointF(0, s * 0.02), qMax(1, size / 48), SkinPalette::shadow(110));
    p.setPen(Qt::NoPen);
    p.setBrush(diagonal(tile, SkinPalette::navy(), SkinPalette::teal()));
    p.drawPath(shape);
    // A white glow, centred up and to the left, fades to clear over 0.8 of the tile width. It is
    // painted over the gradient with the same shape.
    QRadialGradient glow(QPointF(tile.left() + tile.width() * 0.3, tile.top() + tile.height() * 0.2),
                         tile.width() * 0.8);
    glow.setColorAt(0, QColor(255, 255, 255, 55));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(glow);
    p.drawPath(shape);

    // The Q: a ring with an amber tail.
    const QPointF centre(s * 0.49, s * 0.47);
    const qreal radius = s * 0.24;
    const qreal width = s * 0.085;
    p.setBrush(Qt::NoBrush);
    // The ring uses a flat cap. The tail uses a round cap and runs along the diagonal from about
    // 0.78 to 1.77 radii from the centre, crossing the ring at its lower right.
    p.setPen(QPen(Qt::white, width, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(SkinPalette::accent(), width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(radius * 0.55, radius * 0.55),
               centre + QPointF(radius * 1.25, radius * 1.25));

    // Inside the ring, the upward arrow of data brought back.
    p.setPen(Qt::NoPen);
    p.setBrush(SkinPalette::brightTeal().lighter(115));
    QPainterPath arrow;
    // The arrow has seven points: a head whose tip is 1.05a above the centre and whose wings reach
    // 0.95a each side, and a shaft 0.7a wide reaching 0.95a below the centre.
    const qreal a = s * 0.1;
    arrow.moveTo(centre.x(), centre.y() - a * 1.05);
    arrow.lineTo(centre.x() + a * 0.95, centre.y() + a * 0.05);
    arrow.lineTo(centre.x() + a * 0.35, centre.y() + a * 0.05);
    arrow.lineTo(centre.x() + a * 0.35, centre.y() + a * 0.95);
    arrow.lineTo(centre.x() - a * 0.35, centre.y() + a * 0.95);
    arrow.lineTo(centre.x() - a * 0.35, centre.y() + a * 0.05);
    arrow.lineTo(centre.x() - a * 0.95, centre.y() + a * 0.05);
    arrow.closeSubpath();
    p.drawPath(arrow);
    return image;
}

QImage SkinArtwork::contactPicture() {
    QImage image = canvas(QSize(128, 128));
    QPainter p(&image);
    prepare(p);
    // The contact view shows this picture unscaled in a label 101 pixels high, centred: the disc keeps
    // within the middle 100 rows so that it is never cut.
    const QRectF disc(16, 16, 96, 96);
    QPainterPath round;
    round.addEllipse(disc);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(disc, QColor(0xE4, 0xF2, 0xF5), QColor(0xC2, 0xDD, 0xE6)));
    p.drawPath(round);
    p.save();
    p.setClipPath(round);
    const Glyph person = SkinGlyphs::person();
    // The glyph box reaches below the disc. The clip set above trims it to the disc, so the figure
    // is cut off at the disc's bottom edge.
    const QRectF box(22, 28, 84, 92);
    drawGlyph(p, person, box, vertical(box, SkinPalette::teal(), SkinPalette::navy()), Qt::NoBrush,
              Qt::NoBrush);
    p.restore();
    p.setBrush(Qt::NoBrush);
    // A 3-pixel white ring just inside the disc edge, then a 1-pixel border just outside it.
    p.setPen(QPen(QColor(255, 255, 255, 220), 3));
    p.drawEllipse(disc.adjusted(1.5, 1.5, -1.5, -1.5));
    p.setPen(QPen(SkinPalette::tileBorder(), 1));
    p.drawEllipse(disc.adjusted(-0.5, -0.5, 0.5, 0.5));
    return image;
}

QImage SkinArtwork::documentPicture() {
    QImage image = canvas(QSize(128, 128));
    QPainter p(&image);
    prepare(p);
    QPainterPath page;
    page.moveTo(24, 14);
    page.quadTo(24, 8, 30, 8);
    page.lineTo(78, 8);
    page.lineTo(106, 36);
    page.lineTo(106, 114);
    page.quadTo(106, 120, 100, 120);
    page.lineTo(30, 120);
    page.quadTo(24, 120, 24, 114);
    page.closeSubpath();
    // The shadow is cast before the page is painted, so the page covers all of it except the
    // offset, blurred rim.
    castShadow(p, page, QPointF(0, 3), 3, SkinPalette::shadow(80));
    p.setPen(QPen(SkinPalette::tileBorder(), 1.2));
    p.setBrush(vertical(page.boundingRect(), Qt::white, QColor(0xEC, 0xF1, 0xF5)));
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(78, 8);
    fold.lineTo(78, 30);
    fold.quadTo(78, 36, 84, 36);
    fold.lineTo(106, 36);
    fold.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(diagonal(fold.boundingRect(), SkinPalette::brightTeal(), SkinPalette::teal()));
    p.drawPath(fold);
    p.setBrush(SkinPalette::navy());
    p.drawRoundedRect(QRectF(36, 26, 30, 6), 3, 3);
    p.setBrush(withAlpha(SkinPalette::navy(), 90));
    // Five body lines, 11 pixels apart from row 50, below a heading bar at row 26. They end with a
    // short accent bar at row 106.
    const qreal widths[] = {58, 58, 46, 58, 36};
    for (int i = 0; i < 5; ++i)
        p.drawRoundedRect(QRectF(36, 50 + i * 11, widths[i], 4.5), 2.25, 2.25);
    p.setBrush(SkinPalette::accent());
    p.drawRoundedRect(QRectF(36, 106, 20, 4.5), 2.25, 2.25);
    return image;
}

QImage SkinArtwork::pillButton(PillKind kind, QSize size) {
    QImage image = canvas(size);
    QPainter p(&image);
    prepare(p);
    Glyph glyph;
    QString word;
    // ink colours the glyph's primary layer and the word; mark colours the accent layer. ink stays
    // white except for SaveDown, which also sets mark to navy. Save and Scan set mark to
    // accentLight.
    QColor top, bottom, ink = Qt::white, mark = Qt::white;
    switch (kind) {
    case PillKind::Home:
        glyph = SkinGlyphs::house();
        word = "Home";
        top = QColor(0x2A, 0x4E, 0x72);
        bottom = SkinPalette::navy();
        break;
    case PillKind::Save:
        glyph = SkinGlyphs::download();
        word = "Save";
        top = SkinPalette::teal();
        bottom = SkinPalette::deepTeal();
        mark = SkinPalette::accentLight();
        break;
    // Same glyph and word as Save, with a light-to-accent gradient and navy ink.
    case PillKind::SaveDown:
        glyph = SkinGlyphs::download();
        word = "Save";
        top = SkinPalette::accentLight();
        bottom = SkinPalette::accent();
        ink = SkinPalette::navy();
        mark = SkinPalette::navy();
        break;
    case PillKind::Scan:
        glyph = SkinGlyphs::magnifier();
        word = "Scan";
        top = SkinPalette::teal();
        bottom = SkinPalette::deepTeal();
        mark = SkinPalette::accentLight();
        break;
    case PillKind::Stop:
        glyph = SkinGlyphs::stopSquare();
        word = "Stop";
        top = QColor(0xE8, 0x63, 0x55);
        bottom = SkinPalette::alert();
        break;
    }
    // The scan button is shown one pixel shorter than its image: the last row stays empty.
    const qreal h = kind == PillKind::Scan ? size.height() - 1 : size.height();
    const QRectF pill(0.5, 0.5, size.width() - 1, h - 1);
    // A corner radius of half the height makes both ends semicircles.
    const QPainterPath shape = rounded(pill, pill.height() / 2);
    p.setPen(QPen(bottom.darker(125), 1));
    p.setBrush(vertical(pill, top, bottom));
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    const QRectF sheen = pill.adjusted(2, 1, -2, -pill.height() / 2);
    p.setBrush(vertical(sheen, QColor(255, 255, 255, 80), QColor(255, 255, 255, 0)));
    p.drawPath(rounded(sheen, sheen.height() / 2));

    // The stop button is squeezed to 51 x 21 when shown, so its word is drawn larger.
    const QFont font = buttonFont(kind == PillKind::Stop ? 12.5 : 11);
    const QFontMetricsF metrics(font);
    // The icon is 9 pixels shorter than the pill, or 7 for Stop. A 26-high image gives a 25-high
    // pill, so the icon is 16, or 18 for Stop.
    const qreal iconSize = pill.height() - (kind == PillKind::Stop ? 7 : 9);
    const qreal gap = 3;
    // The icon, gap and word are measured as one run and centred on the pill. For example, if the
    // word advances 30 pixels on the 77-wide Home pill, total is 49 and the run starts at 38.5 -
    // 24.5 = 14.
    const qreal total = iconSize + gap + metrics.horizontalAdvance(word);
    const qreal left = pill.center().x() - total / 2;
    const QRectF box(left, pill.center().y() - iconSize / 2, iconSize, iconSize);
    drawGlyph(p, glyph, box, ink, withAlpha(ink, 150), mark);
    p.setFont(font);
    p.setPen(ink);
    // The text box starts right after the gap and is as tall as the pill, so the word is centred
    // vertically. The box is wider than the word needs, so left alignment places the word. The box
    // is raised half a pixel.
    const QRectF text(box.right() + gap, pill.top(), total, pill.height());
    p.drawText(text.translated(0, -0.5), Qt::AlignLeft | Qt::AlignVCenter, word);
    return image;
}

QVector<SkinImage> SkinArtwork::allImages() {
    using namespace SkinGlyphs;
    // Each category pairs a normal and a highlighted file name with its glyph and tile height: 65
    // for the first eight and 79 for the last five.
    struct TileSpec {
        const char* normal;
        const char* highlighted;
        Glyph glyph;
        int height;
    };
    const TileSpec tiles[] = {
        {"contentStoreNom.png", "contentStoreOn.png", storeBox(), 65},
        {"contactNom.png", "contactOn.png", person(), 65},
        {"messageNom.png", "messageOn.png", speechBubble(), 65},
        {"noteNom.png", "noteOn.png", memoPad(), 65},
        {"CalendarReminderNom.png", "CalendarReminderOn.png", calendar(), 65},
        {"callNom.png", "callOn.png", handset(), 65},
        {"mailNom.png", "mailOn.png", envelope(), 65},
        {"taskNom.png", "taskOn.png", checklist(), 65},
        {"MMSMessageBtn.png", "MMSMessageBtnDown.png", pictureMessage(), 79},
        {"imageButton.png", "imageButtonDown.png", picture(), 79},
        {"videoBtn.png", "videoBtnDown.png", film(), 79},
        {"audioBtn.png", "audioBtnDown.png", musicNote(), 79},
        {"DocumentBtn.png", "DocumentBtnDown.png", document(), 79},
    };
    // Forty images in all: seven single pictures, 26 tiles, five pills and two more pictures.
    // Every image is drawn afresh on each call.
    QVector<SkinImage> images;
    images.append({"MainImage.png", pageBackground()});
    images.append({"firstBtn.png", entryCard(false)});
    images.append({"firstBtnDown.png", entryCard(true)});
    images.append({"ipdBtn.png", backupPicture()});
    images.append({"cardBtn.png", memoryCardPicture()});
    // The two logos are one drawing at 256 and 128 pixels.
    images.append({"bigLog.png", logo(256)});
    images.append({"smallog.png", logo(128)});
    for (const TileSpec& tile : tiles) {
        // Both states of a category use the same glyph and height and differ only in the
        // highlighted flag.
        images.append({tile.normal, categoryTile(tile.glyph, tile.height, false)});
        images.append({tile.highlighted, categoryTile(tile.glyph, tile.height, true)});
    }
    // Save and SaveDown share the same 61 by 26 size. Scan is 89 by 25, and pillButton leaves its
    // last row empty.
    images.append({"homeNom.png", pillButton(PillKind::Home, QSize(77, 26))});
    images.append({"saveNom.png", pillButton(PillKind::Save, QSize(61, 26))});
    images.append({"saveDown.png", pillButton(PillKind::SaveDown, QSize(61, 26))});
    images.append({"scanbtn.png", pillButton(PillKind::Scan, QSize(89, 25))});
    images.append({"stopbtn.png", pillButton(PillKind::Stop, QSize(61, 26))});
    images.append({"contact.png", contactPicture()});
    images.append({"documentImg.png", documentPicture()});
    return images;
}
