// Draws every image of the window's skin bundle, each at the pixel size its widget expects.
#pragma once

#include "tools/skin/SkinGlyphs.h"

#include <QImage>
#include <QString>
#include <QVector>

struct SkinImage {
    QString name;
    QImage image;
};

class SkinArtwork {
  public:
    // Every PNG of the bundle, in name order of no importance; the icon file is made from smallog.png.
    static QVector<SkinImage> allImages();

    static QImage pageBackground();
    static QImage categoryTile(const Glyph& glyph, int height, bool highlighted);
    static QImage entryCard(bool highlighted);
    static QImage backupPicture();
    static QImage memoryCardPicture();
    static QImage logo(int size);
    static QImage contactPicture();
    static QImage documentPicture();

    enum class PillKind { Home, Save, SaveDown, Scan, Stop };
    static QImage pillButton(PillKind kind, QSize size);
};
