/*
 * Renders one text as a quoted JSON string through JsonLineWriter into memory.
 */
#include "tools/extract/NodeJson.h"

#include <QBuffer>

QByteArray jsonString(const QString& text) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    {
        JsonLineWriter json(&buffer);
        json.string(text);
    }
    return out;
}
