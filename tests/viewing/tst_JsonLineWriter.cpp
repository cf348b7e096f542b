#include "viewing/JsonLineWriter.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// The dump's strings are escaped by hand, short ones inline and long ones eight plain characters at a
// time; whatever the length and the position of a character that needs escaping or encoding, the line
// must parse back to the text it was given.
class tst_JsonLineWriter : public QObject {
    Q_OBJECT

  private slots:
    void stringsParseBackAtEveryPosition_data();
    void stringsParseBackAtEveryPosition();
};

void tst_JsonLineWriter::stringsParseBackAtEveryPosition_data() {
    QTest::addColumn<QString>("special");
    QTest::newRow("quote") << QString("\"");
    QTest::newRow("backslash") << QString("\\");
    QTest::newRow("line feed") << QString("\n");
    QTest::newRow("control") << QString(QChar(0x01));
    QTest::newRow("delete") << QString(QChar(0x7f));
    QTest::newRow("blank and tilde, the plain range's ends") << QString(" ~");
    QTest::newRow("two-byte UTF-8") << QString::fromUtf8("é");
    QTest::newRow("three-byte UTF-8") << QString::fromUtf8("€");
    QTest::newRow("past the Basic Multilingual Plane") << QString::fromUtf8("😀");
    QTest::newRow("high byte that packs to 0xff") << QString(QChar(0x1ff));
}

void tst_JsonLineWriter::stringsParseBackAtEveryPosition() {
    QFETCH(QString, special);
    // Short texts take the inline path, longer ones the one that checks eight characters at a time.
    for (const int length : {10, 24, 40}) {
        for (int before = 0; before < length; ++before) {
            const QString text = QString(before, 'a') + special + QString(length - before, 'b');
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            {
                JsonLineWriter json(&out);
                json.beginObject();
                json.key("text");
                json.string(text);
                json.endObject();
            }
            QJsonParseError error;
            const QJsonDocument parsed = QJsonDocument::fromJson(out.data(), &error);
            QVERIFY2(error.error == QJsonParseError::NoError,
                     qPrintable(error.errorString() + ": " + out.data()));
            QCOMPARE(parsed.object().value("text").toString(), text);
        }
    }
}

QTEST_GUILESS_MAIN(tst_JsonLineWriter)
#include "tst_JsonLineWriter.moc"
