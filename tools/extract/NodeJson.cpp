#include "tools/extract/NodeJson.h"

#include "backup/PRBlackBerryCalenderNode.h"
#include "backup/PRBlackBerryCallNode.h"
#include "backup/PRBlackBerryContactNode.h"
#include "backup/PRBlackBerryContentNode.h"
#include "backup/PRBlackBerryMMSMessageNode.h"
#include "backup/PRBlackBerryNoteNode.h"
#include "backup/PRBlackBerrySMSMessageNode.h"

#include <QCryptographicHash>
#include <QImage>

namespace {

// Builds one object with its keys in the order they are added.
class JsonObject {
  public:
    explicit JsonObject(const char* category) { text("category", QString::fromLatin1(category)); }

    JsonObject& text(const char* key, const QString& value) { return raw(key, jsonString(value)); }
    JsonObject& number(const char* key, qint64 value) { return raw(key, QByteArray::number(value)); }
    JsonObject& bytes(const char* key, const QByteArray& value) {
        return raw(key, "{\"size\": " + QByteArray::number(value.size()) + ", \"sha256\": \"" +
                            QCryptographicHash::hash(value, QCryptographicHash::Sha256).toHex() + "\"}");
    }
    JsonObject& photo(const char* key, const QImage& value) {
        if (value.isNull())
            return raw(key, "null");
        return raw(key, "{\"width\": " + QByteArray::number(value.width()) +
                            ", \"height\": " + QByteArray::number(value.height()) + "}");
    }
    QByteArray done() const { return m_out + '}'; }

  private:
    JsonObject& raw(const char* key, const QByteArray& value) {
        m_out += m_out.isEmpty() ? "{" : ", ";
        m_out += '"';
        m_out += key;
        m_out += "\": ";
        m_out += value;
        return *this;
    }
    QByteArray m_out;
};

} // namespace

QByteArray jsonString(const QString& text) {
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        const uchar u = uchar(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7f) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

QByteArray nodeJson(const PRBlackBerryCallNode& n) {
    return JsonObject("call")
        .text("name", n.getName())
        .text("phoneNumber", n.getPhoneNumber())
        .text("callType", n.getCallType())
        .text("duration", n.getDuration())
        .done();
}

QByteArray nodeJson(const PRBlackBerryContactNode& n) {
    return JsonObject("contact")
        .text("name", n.getName())
        .text("company", n.getCompany())
        .text("title", n.getTitle())
        .photo("photo", n.getPhoto())
        .text("email", n.getEmail())
        .text("phoneNumber", n.getPhoneNumber())
        .text("workPhone", n.getWorkPhone())
        .text("homePhone", n.getHomePhone())
        .text("mobilePhone", n.getMobilePhone())
        .text("pinNumber", n.getPinNumber())
        .text("address", n.getAddress())
        .text("address2", n.getAddress2())
        .text("address3", n.getAddress3())
        .text("address4", n.getAddress4())
        .text("address5", n.getAddress5())
        .text("birthday", n.getBirthday())
        .text("homePage", n.getHomePage())
        .text("note", n.getNote())
        .done();
}

QByteArray nodeJson(const PRBlackBerrySMSMessageNode& n) {
    return JsonObject("sms")
        .text("content", n.getContent())
        .text("phoneNumber", n.getPhoneNumber())
        .text("messageType", n.getMessageType())
        .done();
}

QByteArray nodeJson(const PRBlackBerryMMSMessageNode& n) {
    return JsonObject("mms")
        .text("number", n.getNumber())
        .text("phoneNumber", n.getPhoneNumber())
        .text("contentDataName", n.getContentDataName())
        .text("contentType", n.getContentType())
        .bytes("contentData", n.getContentData())
        .done();
}

QByteArray nodeJson(const PRBlackBerryNoteNode& n) {
    return JsonObject("memo").text("title", n.getTitle()).text("content", n.getContent()).done();
}

QByteArray nodeJson(const PRBlackBerryCalenderNode& n) {
    return JsonObject("calendar")
        .text("subject", n.getSubject())
        .text("information", n.getInformation())
        .done();
}

QByteArray nodeJson(const PRBlackBerryContentNode& n) {
    return JsonObject("content")
        .text("fileName", n.getFileName())
        .bytes("data", n.getData())
        .text("fileSizeText", n.getFileSizeText())
        .number("fileSize", n.getFileSize())
        .done();
}
