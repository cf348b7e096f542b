/*
 * Builds each pictogram from Qt path geometry on the 24 x 24 grid. Small helpers make rounded
 * rectangles, circles, closed polygons and stroked lines as filled areas. Each glyph function then
 * cuts holes with subtracted() and joins parts with united(), and stores the result in up to three
 * layers. Because strokes are turned into outlines first, they take part in these set operations
 * like any other shape. The functions share no state, can be called in any order, and each returns
 * a new Glyph whose unused layers stay empty paths.
 */
#include "tools/skin/SkinGlyphs.h"

#include <QPainterPathStroker>
#include <QPolygonF>
#include <QtMath>

namespace {

QPainterPath roundedRect(qreal x, qreal y, qreal w, qreal h, qreal r) {
    QPainterPath p;
    p.addRoundedRect(QRectF(x, y, w, h), r, r);
    return p;
}

QPainterPath circle(qreal cx, qreal cy, qreal r) {
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), r, r);
    return p;
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath p;
    p.addPolygon(QPolygonF(QVector<QPointF>(points)));
    // addPolygon leaves the figure open, so it is closed here to give a proper boundary for
    // filling and for the set operations.
    p.closeSubpath();
    return p;
}

// A line drawn with a round pen, as a filled outline so that it can be cut and united like any shape.
QPainterPath stroke(const QPainterPath& centre, qreal width, Qt::PenCapStyle cap = Qt::RoundCap) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // simplified() merges the overlapping pieces the stroker emits at joins into one outline, so
    // later unions and cuts see a single area.
    return stroker.createStroke(centre).simplified();
}

QPainterPath line(QPointF from, QPointF to, qreal width, Qt::PenCapStyle cap = Qt::RoundCap) {
    QPainterPath p(from);
    p.lineTo(to);
    return stroke(p, width, cap);
}

QPainterPath bubbleOutline() {
    QPainterPath bubble = roundedRect(2.5, 3.5, 19, 13.5, 4.2);
    // The tail's top corners at y 15.0 and 16.4 lie inside the body, whose bottom edge is at 3.5 +
    // 13.5 = 17.0, so the union has no seam.
    bubble = bubble.united(polygon({{6.5, 15.0}, {5.2, 21.2}, {12.0, 16.4}}));
    return bubble;
}

} // namespace

namespace SkinGlyphs {

Glyph person() {
    Glyph g;
    g.primary = circle(12, 7.6, 4.4);
    QPainterPath body;
    body.moveTo(3.6, 21.2);
    // The two cubics trace the shoulders from (3.6, 21.2) up to (12, 13.4) and back down to (20.4,
    // 21.2), mirror images about x = 12. closeSubpath draws the flat base.
    body.cubicTo(3.6, 15.6, 7.4, 13.4, 12, 13.4);
    body.cubicTo(16.6, 13.4, 20.4, 15.6, 20.4, 21.2);
    body.closeSubpath();
    g.primary = g.primary.united(body);
    return g;
}

Glyph speechBubble() {
    Glyph g;
    g.primary = bubbleOutline();
    // The three dots are 4.4 apart and centred on x = 12. They are cut out, so they show as holes
    // in the bubble.
    for (qreal x : {7.6, 12.0, 16.4})
        g.primary = g.primary.subtracted(circle(x, 10.2, 1.45));
    return g;
}

Glyph memoPad() {
    Glyph g;
    QPainterPath pad = roundedRect(4.5, 4.0, 15, 17.5, 2.2);
    for (qreal y : {9.6, 12.8, 16.0})
        pad = pad.subtracted(roundedRect(7.2, y, y < 15 ? 9.6 : 6.0, 1.5, 0.75));
    g.primary = pad;
    for (qreal x : {8.0, 12.0, 16.0})
        g.accent = g.accent.united(roundedRect(x - 0.9, 2.2, 1.8, 4.4, 0.9));
    return g;
}

Glyph calendar() {
    Glyph g;
    QPainterPath body = roundedRect(3.0, 4.6, 18, 16.6, 2.6);
    // The slit between the coloured header and the page of days.
    body = body.subtracted(roundedRect(3.0, 8.9, 18, 1.2, 0));
    // Six day cells, in two rows of three, are cut out: 4.7 apart across and 4.4 apart down.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            body = body.subtracted(roundedRect(5.6 + col * 4.7, 11.6 + row * 4.4, 3.0, 2.8, 0.6));
    g.primary = body;
    // This is exactly the hole at row 1, column 2 (x 15.0, y 16.0), so the secondary layer fills
    // that one cell.
    g.secondary = roundedRect(5.6 + 2 * 4.7, 11.6 + 4.4, 3.0, 2.8, 0.6);
    g.accent = roundedRect(6.6, 2.4, 2.0, 4.6, 1.0).united(roundedRect(15.4, 2.4, 2.0, 4.6, 1.0));
    return g;
}

Glyph pictureMessage() {
    Glyph g;
    QPainterPath bubble = bubbleOutline();
    // The picture window is cut out of the bubble, leaving a border around it.
    bubble = bubble.subtracted(roundedRect(5.6, 6.2, 12.8, 8.2, 1.2));
    // The mountain outline is added back inside the window, its base on the window's bottom edge
    // at y 14.4.
    bubble = bubble.united(polygon({{5.6, 14.4}, {9.6, 9.4}, {12.6, 12.6}, {14.6, 10.8}, {18.4, 14.4}}));
    g.primary = bubble;
    g.accent = circle(15.6, 8.4, 1.3);
    return g;
}

Glyph handset() {
    Glyph g;
    // A quarter ring around the top-right corner: thick pads at both ends (ear and mouth piece) joined by a
    // thinner handle along the outer edge.
    const QPointF centre(21.0, 3.0);
    const qreal outer = 17.6;
    auto inner = [](qreal degrees) {
        // fromEnd is the angle to the nearer end of the 90 to 180 range. t rises from 0 at 17
        // degrees to 1 at 26 degrees. The smoothstep t*t*(3-2t) blends the inner radius from 11.2
        // (pads 6.4 thick) to 14.2 (handle 3.4 thick). At 110 degrees, fromEnd is 20, t is 1/3 and
        // the blend is 0.259, so the inner radius is about 11.98.
        const qreal fromEnd = qMin(degrees - 90.0, 180.0 - degrees);
        const qreal t = qBound(0.0, (fromEnd - 17.0) / 9.0, 1.0);
        return 11.2 + (14.2 - 11.2) * t * t * (3 - 2 * t);
    };
    // Screen y grows downward, so 90 degrees lies straight below the centre at (21, 20.6) and 180
    // degrees lies to its left at (3.4, 3).
    auto at = [&](qreal degrees, qreal radius) {
        const qreal a = qDegreesToRadians(degrees);
        return centre + QPointF(radius * qCos(a), radius * qSin(a));
    };
    // The outer edge is traced from 180 down to 90 degrees in 2-degree steps, then the inner edge
    // back up from 90 to 180. This gives one closed loop.
    QPainterPath shape(at(180, outer));
    for (qreal d = 178; d >= 90; d -= 2)
        shape.lineTo(at(d, outer));
    for (qreal d = 90; d <= 180; d += 2)
        shape.lineTo(at(d, inner(d)));
    shape.closeSubpath();
    // Soften the corners of the pads.
    g.primary = shape.united(stroke(shape, 2.0)).simplified();
    return g;
}

Glyph storeBox() {
    Glyph g;
    // A small tab at the top left joined to the larger body forms the back piece in the secondary
    // layer.
    QPainterPath back = roundedRect(2.6, 4.2, 8.6, 4.0, 1.4).united(roundedRect(2.6, 6.0, 18.8, 14.2, 2.0));
    g.secondary = back;
    QPainterPath front;
    front.moveTo(4.6, 9.6);
    front.lineTo(21.8, 9.6);
    front.lineTo(20.0, 20.2);
    front.lineTo(2.6, 20.2);
    front.closeSubpath();
    // Uniting the trapezoid with its own 1.2-wide round stroke rounds its corners and grows it by
    // 0.6 on every side.
    g.primary = stroke(front, 1.2).united(front);
    g.accent = roundedRect(10.0, 12.4, 5.0, 1.6, 0.8);
    // The handle is cut out of the front, so the accent sits in its own hole rather than over the
    // primary fill.
    g.primary = g.primary.subtracted(g.accent);
    return g;
}

Glyph picture() {
    Glyph g;
    // The inner rectangle is inset by 2.0 on each side, so the frame is a ring 2.0 wide.
    QPainterPath frame = roundedRect(2.5, 4.0, 19, 16, 2.4).subtracted(roundedRect(4.5, 6.0, 15, 12, 0.8));
    QPainterPath hills = polygon({{4.5, 18.0}, {9.6, 10.6}, {13.4, 15.0}, {15.6, 12.6}, {19.5, 18.0}});
    g.primary = frame.united(hills);
    g.accent = circle(15.6, 9.2, 1.7);
    return g;
}

Glyph film() {
    Glyph g;
    QPainterPath strip = roundedRect(2.5, 4.5, 19, 15, 2.6);
    for (int i = 0; i < 5; ++i) {
        // Five holes sit along each edge, 3.4 apart. The last spans x 17.8 to 19.8, inside the
        // strip's right edge at 21.5.
        strip = strip.subtracted(roundedRect(4.2 + i * 3.4, 5.9, 2.0, 1.7, 0.4));
        strip = strip.subtracted(roundedRect(4.2 + i * 3.4, 16.4, 2.0, 1.7, 0.4));
    }
    QPainterPath play = polygon({{9.8, 8.9}, {15.6, 12.0}, {9.8, 15.1}});
    // Cutting the triangle's 2.6-wide stroke leaves a hole 1.3 larger than the triangle all round.
    // The accent triangle sits in it with a 1.3 gap.
    g.primary = strip.subtracted(stroke(play, 2.6));
    g.accent = play;
    return g;
}

Glyph musicNote() {
    Glyph g;
    // Flat caps keep the stem ends square where they meet the beam.
    QPainterPath notes = line({9.4, 6.2}, {9.4, 17.2}, 1.7, Qt::FlatCap);
    notes = notes.united(line({18.6, 4.0}, {18.6, 15.0}, 1.7, Qt::FlatCap));
    // The beam spans x 8.55 to 19.45, which is each stem's centre plus or minus half its 1.7
    // width, so it is flush with the stems' outer edges.
    notes = notes.united(polygon({{8.55, 5.2}, {19.45, 2.6}, {19.45, 6.2}, {8.55, 8.8}}));
    QPainterPath head;
    head.addEllipse(QPointF(0, 0), 3.0, 2.2);
    // Calling translate and then rotate maps a point by rotating it about the origin first and
    // then moving it. So each head tilts about its own centre before it is placed at a stem's
    // foot.
    QTransform left;
    left.translate(6.9, 17.6);
    left.rotate(-22);
    QTransform right;
    right.translate(16.1, 15.4);
    right.rotate(-22);
    notes = notes.united(left.map(head)).united(right.map(head));
    g.primary = notes;
    return g;
}

Glyph document() {
    Glyph g;
    QPainterPath page;
    page.moveTo(5.0, 4.4);
    page.quadTo(5.0, 2.6, 6.8, 2.6);
    page.lineTo(14.2, 2.6);
    page.lineTo(19.4, 7.8);
    page.lineTo(19.4, 19.6);
    page.quadTo(19.4, 21.4, 17.6, 21.4);
    page.lineTo(6.8, 21.4);
    page.quadTo(5.0, 21.4, 5.0, 19.6);
    page.closeSubpath();
    QPainterPath fold = polygon({{14.2, 2.6}, {14.2, 7.8}, {19.4, 7.8}});
    // Removes a square reaching 0.6 beyond the cut corner on each side, leaving a notch at the top
    // right.
    page = page.subtracted(polygon({{13.6, 2.0}, {13.6, 8.4}, {20.0, 8.4}, {20.0, 2.0}}))
               .united(polygon({{14.2, 2.6}, {19.4, 7.8}, {14.2, 7.8}}).subtracted(fold));
    // Four text slots are cut out, 2.7 apart starting at y 10.2. The fourth (i == 3) is only 5.6
    // wide.
    for (int i = 0; i < 4; ++i)
        page = page.subtracted(roundedRect(7.6, 10.2 + i * 2.7, i == 3 ? 5.6 : 9.2, 1.3, 0.65));
    g.primary = page;
    // The folded corner lies in the notch, 1.2 clear of the notch's left edge at 13.6 and its
    // bottom edge at 8.4.
    g.secondary = polygon({{14.8, 2.6}, {14.8, 7.2}, {19.4, 7.2}});
    return g;
}

Glyph house() {
    Glyph g;
    // The roof is a chevron band whose outer edge peaks at y 3.0 and inner edge at 5.8.
    QPainterPath roof =
        polygon({{12.0, 3.0}, {22.0, 11.8}, {19.0, 11.8}, {12.0, 5.8}, {5.0, 11.8}, {2.0, 11.8}});
    // The body's apex at y 6.8 sits 1.0 below the roof's inner peak, leaving a gap under the
    // ridge.
    QPainterPath body = polygon({{12.0, 6.8}, {18.6, 12.4}, {18.6, 20.6}, {5.4, 20.6}, {5.4, 12.4}});
    // The door runs down to y 20.8, past the body's bottom at 20.6, so it opens through the base.
    body = body.subtracted(roundedRect(10.2, 14.2, 3.6, 6.6, 0.8));
    g.primary = roof.united(body);
    return g;
}

Glyph download() {
    Glyph g;
    QPainterPath arrow = roundedRect(10.7, 2.6, 2.6, 9.4, 1.0);
    arrow = arrow.united(polygon({{6.6, 10.4}, {17.4, 10.4}, {12.0, 16.2}}));
    g.accent = arrow;
    // The tray is an open U made of three segments. stroke() turns it into a filled band 2.4 wide
    // with round ends.
    QPainterPath tray(QPointF(3.8, 14.0));
    tray.lineTo(3.8, 20.0);
    tray.lineTo(20.2, 20.0);
    tray.lineTo(20.2, 14.0);
    g.primary = stroke(tray, 2.4);
    return g;
}

Glyph magnifier() {
    Glyph g;
    QPainterPath ring;
    ring.addEllipse(QPointF(10.0, 10.0), 6.2, 6.2);
    // The point (14.8, 14.8) is about 6.79 from the ring's centre, inside the band of radii 4.9 to
    // 7.5. So the handle overlaps the ring and unites with it.
    g.primary = stroke(ring, 2.6).united(line({14.8, 14.8}, {20.4, 20.4}, 3.4));
    g.accent = circle(10.0, 10.0, 2.2);
    return g;
}

Glyph stopSquare() {
    Glyph g;
    g.primary = roundedRect(5.5, 5.5, 13, 13, 2.4);
    return g;
}

Glyph envelope() {
    Glyph g;
    QPainterPath body = roundedRect(2.5, 5.5, 19, 13.5, 2.0);
    // The flap's two edges cut into the body, meeting below its middle.
    QPainterPath flap =
        polygon({{3.4, 6.4}, {12.0, 13.2}, {20.6, 6.4}, {20.6, 8.2}, {12.0, 15.0}, {3.4, 8.2}});
    // The flap band ends at x 3.4 and 20.6, short of the body's sides at 2.5 and 21.5. So the part
    // above the cut stays joined to the rest.
    g.primary = body.subtracted(flap);
    g.accent = roundedRect(15.5, 15.0, 4.2, 2.2, 1.1);
    return g;
}

Glyph checklist() {
    Glyph g;
    QPainterPath list;
    for (int row = 0; row < 3; ++row) {
        // Rows start at y 4.6 and are 5.6 apart: 4.6, 10.2 and 15.8.
        const qreal y = 4.6 + row * 5.6;
        list = list.united(
            roundedRect(3.5, y, 4.2, 4.2, 1.0).subtracted(roundedRect(4.6, y + 1.1, 2.0, 2.0, 0.4)));
        list = list.united(roundedRect(9.6, y + 1.3, 11.0, 1.6, 0.8));
    }
    g.primary = list;
    // A tick in the first box.
    g.accent = polygon({{3.0, 6.2}, {4.4, 4.9}, {5.6, 6.4}, {8.8, 2.6}, {10.2, 3.8}, {5.6, 9.0}});
    return g;
}

} // namespace SkinGlyphs
