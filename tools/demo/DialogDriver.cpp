#include "tools/demo/DialogDriver.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

void acceptNextFileDialog(const QString& path) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, path] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->accept();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        const QString folder = QFileInfo(path).absolutePath();
        if (QFileInfo(dialog->directory().path()) != QFileInfo(folder)) {
            dialog->setDirectory(folder);
            return;
        }
        // Typed into the dialog's name field, relative to its folder, as a user would; works for files and
        // folders alike.
        auto* nameField = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!nameField)
            return;
        nameField->setText(QFileInfo(path).fileName());
        // accept() is protected in QFileDialog and public in QDialog.
        static_cast<QDialog*>(dialog)->accept();
        if (!dialog->isVisible()) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}
