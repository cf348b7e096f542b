// The few colours the whole skin is drawn with, so that every image reads as one product.
#pragma once

#include <QColor>

namespace SkinPalette {

// The calm page colour. Labels repaint the top-left corner of the frame image behind their text, so
// every surface that carries a text label is exactly this colour.
inline QColor page() {
    return QColor(0xF3, 0xF6, 0xF9);
}
inline QColor hairline() {
    return QColor(0xD5, 0xDE, 0xE7);
}

inline QColor navy() {
    return QColor(0x13, 0x2F, 0x4C);
}
inline QColor deepTeal() {
    return QColor(0x0B, 0x6E, 0x7F);
}
inline QColor teal() {
    return QColor(0x12, 0x9C, 0xA6);
}
inline QColor brightTeal() {
    return QColor(0x2C, 0xC4, 0xC4);
}
inline QColor accent() {
    return QColor(0xF6, 0xA8, 0x23);
}
inline QColor accentLight() {
    return QColor(0xFF, 0xC8, 0x5C);
}
inline QColor alert() {
    return QColor(0xD9, 0x4A, 0x3D);
}

inline QColor tileTop() {
    return QColor(0xFF, 0xFF, 0xFF);
}
inline QColor tileBottom() {
    return QColor(0xEA, 0xF0, 0xF5);
}
inline QColor tileBorder() {
    return QColor(0xC3, 0xD0, 0xDC);
}
inline QColor shadow(int alpha) {
    return QColor(0x0A, 0x22, 0x3A, alpha);
}

} // namespace SkinPalette
