// The card's second worker: writes the ticked found files into the recovery folder off the
// user-interface thread, reporting progress, and stops between chunks when asked.
#pragma once

#include "card/ZDQuickScanFileNode.h"

#include <QList>
#include <QString>
#include <QThread>
#include <atomic>

class IDiskScanner;

class CardRecoveryThread : public QThread {
    Q_OBJECT
  public:
    explicit CardRecoveryThread(QObject* parent = nullptr);
    ~CardRecoveryThread() override;

    // Set before start(). The nodes are copies: the window's lists may change meanwhile, the engine's
    // found files stay valid for the whole run.
    void setRun(IDiskScanner* scanner, const QString& recoverDir, const QList<ZDQuickScanFileNode>& files);
    // From the user-interface thread; the next start clears it.
    void requestStop() { m_stop = true; }

  signals:
    // "Recovering file 3 of 10 (1.20 MB of 5.00 MB)...", at the start of every file and after every chunk.
    void recoveryProgress(const QString& text);
    // The closing line: files written and failed, "Stopped. " first after a stop request.
    void recoveryFinished(const QString& summary);

  protected:
    void run() override;

  private:
    IDiskScanner* m_scanner = nullptr;
    QString m_recoverDir;
    QList<ZDQuickScanFileNode> m_files;
    std::atomic<bool> m_stop{false};
};
