/*
 * Copies the chosen found files on its own thread. setRun stores the scanner, the folder and
 * copies of the nodes, and clears the stop flag before start(). run() then feeds each node to a
 * CardRecoverySession and passes its progress and closing texts on as signals. The session is also
 * handed m_stop, so it can see a stop request while a file is being copied.
 */
#include "card/CardRecoveryThread.h"

#include "card/CardRecovery.h"

CardRecoveryThread::CardRecoveryThread(QObject* parent) : QThread(parent) {}

CardRecoveryThread::~CardRecoveryThread() {
    requestStop();
    wait();
}

void CardRecoveryThread::setRun(IDiskScanner* scanner, const QString& recoverDir,
                                const QList<ZDQuickScanFileNode>& files) {
    m_scanner = scanner;
    m_recoverDir = recoverDir;
    m_files = files;
    m_stop = false;
}

void CardRecoveryThread::run() {
    CardRecoverySession session(m_recoverDir);
    session.setStopFlag(&m_stop);
    // The byte total is summed before any file is written, so every progress text can give the
    // whole run's size.
    quint64 bytes = 0;
    for (const ZDQuickScanFileNode& node : m_files)
        bytes += node.size;
    session.setPlan(m_files.size(), bytes);
    for (const ZDQuickScanFileNode& node : m_files) {
        if (m_stop) {
            session.noteStopped();
            break;
        }
        emit recoveryProgress(session.progressText());
        const CardRecoverySession::Outcome outcome = session.recover(
            m_scanner, node, [&](quint64 done) { emit recoveryProgress(session.progressText(done)); });
        if (outcome == CardRecoverySession::Stopped)
            break;
    }
    emit recoveryFinished(session.summaryText());
}
