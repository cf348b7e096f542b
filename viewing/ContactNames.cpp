/*
 * Names telephone numbers from the address book, then writes those names into every SMS message
 * and call of the records. Each contact's numbers are reduced to digits and stored under the
 * contact's display name, in one of two tables chosen by length. Numbers of more than eight digits
 * go into one table keyed by their last eight digits; shorter ones go whole into the other. A
 * lookup searches only the table of its own length, so a service code never matches the tail of a
 * long number.
 */
#include "viewing/ContactNames.h"

namespace {

// "+44 7700 900101" has 12 digits and "07700900101" has 11; both key as "00900101" in the long
// table.
constexpr int kTailDigits = 8;

QString digitsOf(const QString& number) {
    QString digits;
    digits.reserve(number.size());
    for (const QChar c : number) {
        // ASCII digits without the Unicode tables: nearly every number is written with them.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
        else if (c.unicode() >= 0x80 && c.isDigit())
            digits.append(QChar('0' + c.digitValue()));
    }
    return digits;
}

} // namespace

ContactNames::ContactNames(const QList<PRBlackBerryContactNode*>& contacts) {
    for (const PRBlackBerryContactNode* contact : contacts)
        add(*contact);
}

void ContactNames::add(const PRBlackBerryContactNode& contact) {
    const QString name = displayName(contact);
    if (name.isEmpty())
        return;
    for (const QString& number : contact.phoneNumbers) {
        const QString digits = digitsOf(number);
        if (digits.isEmpty())
            continue;
        // A number with no digits is skipped, so it never becomes an empty key.
        QHash<QString, QString>& table = digits.size() > kTailDigits ? m_long : m_short;
        const QString key = digits.right(kTailDigits);
        if (!table.contains(key))
            table.insert(key, name);
    }
}

QString ContactNames::nameFor(const QString& number) const {
    // A backup without an address book names nobody; no need to look at the number.
    if (m_short.isEmpty() && m_long.isEmpty())
        return QString("");
    const QString digits = digitsOf(number);
    if (digits.isEmpty())
        return QString("");
    const QHash<QString, QString>& table = digits.size() > kTailDigits ? m_long : m_short;
    return table.value(digits.right(kTailDigits), QString(""));
}

QString ContactNames::displayName(const PRBlackBerryContactNode& contact) {
    const QString parts = (contact.firstName + QLatin1Char(' ') + contact.lastName).trimmed();
    if (!parts.isEmpty())
        return parts;
    if (!contact.name.trimmed().isEmpty())
        return contact.name.trimmed();
    return contact.company.trimmed();
}

void resolveContactNames(const BackupRecords& records) {
    // Only the nodes the lists point to change, which the const reference allows.
    const ContactNames names(records.contactList);
    for (PRBlackBerrySMSMessageNode* message : records.smsList)
        message->contactName = names.nameFor(message->phoneNumber);
    for (PRBlackBerryCallNode* call : records.callLogList)
        call->contactName = names.nameFor(call->phoneNumber);
}
