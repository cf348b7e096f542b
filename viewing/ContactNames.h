// Who a telephone number belongs to, by the address book: the name shown for a message or a call whose
// record holds only the number.
//
// Numbers are compared by their digits alone ("+44 7700 900101" and "07700900101" differ only in their
// prefix); when both have more than 8 digits only the last 8 count, so a national and an international
// form of one number match, while short numbers (service codes) must match whole.
#pragma once

#include "viewing/BackupRecords.h"

#include <QHash>
#include <QString>

class ContactNames {
  public:
    ContactNames() = default;
    explicit ContactNames(const QList<PRBlackBerryContactNode*>& contacts);

    // Adds the contact's numbers; a number already known keeps the contact that came first.
    void add(const PRBlackBerryContactNode& contact);
    // The matching contact's name, or empty.
    QString nameFor(const QString& number) const;
    bool isEmpty() const { return m_short.isEmpty() && m_long.isEmpty(); }

    // The name a contact is shown under: first and last name, else the stored name, else the company.
    static QString displayName(const PRBlackBerryContactNode& contact);

  private:
    QHash<QString, QString> m_short; // numbers of at most 8 digits, whole
    QHash<QString, QString> m_long;  // longer numbers, by their last 8 digits
};

// Fills contactName of every message and call of records from its address book.
void resolveContactNames(const BackupRecords& records);
