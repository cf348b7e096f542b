// The window without a usable recovery library. Built twice: into a folder holding no library
// (QUORVANE_LIBRARY_FILE_PRESENT 0) and into a folder whose library lacks the entry function (1).
#include "app/Quorvane.h"

#include <QFile>
#include <QtTest>

class tst_QuorvaneNoLibrary : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase();
    void windowStartsWithAnEmptyPartitionTable();
    void partitionPageListsNothing();
};

void tst_QuorvaneNoLibrary::initTestCase() {
    Q_INIT_RESOURCE(quorvane);
    const bool present = QFile::exists(QCoreApplication::applicationDirPath() + "/libZDDataRecoveryLib.so");
    QCOMPARE(present, bool(QUORVANE_LIBRARY_FILE_PRESENT));
}

void tst_QuorvaneNoLibrary::windowStartsWithAnEmptyPartitionTable() {
    Quorvane window;
    QVERIFY(window.m_recoveryLib == nullptr);
    for (IDiskPartition* partition : window.m_partitionTable)
        QVERIFY(partition == nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.ui.Welcomeframe->isVisible());
    QCOMPARE(window.size(), QSize(849, 452));
}

void tst_QuorvaneNoLibrary::partitionPageListsNothing() {
    Quorvane window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.ui.cardButton, Qt::LeftButton);
    QVERIFY(window.partitionList->isEmpty());
    QCOMPARE(window.ui.deletediskTableWidget->rowCount(), 0);
    // Back on the start page the window is whole.
    window.ClickdiskHomeAction();
    QVERIFY(window.ui.Welcomeframe->isVisible());
}

QTEST_MAIN(tst_QuorvaneNoLibrary)
#include "tst_QuorvaneNoLibrary.moc"
