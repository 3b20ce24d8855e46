/*
 * Builds one API reply as an ordered list of name and value pairs and turns it into XML. Values
 * are escaped when the XML is written; element names and the root name are inserted as they are.
 * The same name may be added more than once: value returns the first entry with that name, while
 * replace and remove act on all of them.
 */
#include "ApiReply.h"

ApiReply &ApiReply::add(const QString &name, const QString &value) {
    values_.append({name, value});
    return *this;
}

ApiReply &ApiReply::add(const QString &name, qint64 value) {
    // Numbers are stored as decimal text, so -5 becomes "-5".
    return add(name, QString::number(value));
}

QString ApiReply::value(const QString &name) const {
    for (const auto &[key, value] : values_) {
        if (key == name)
            return value;
    }
    return QString();
}

bool ApiReply::contains(const QString &name) const {
    for (const auto &entry : values_) {
        if (entry.first == name)
            return true;
    }
    return false;
}

ApiReply &ApiReply::replace(const QString &name, const QString &value) {
    for (auto &entry : values_) {
        if (entry.first == name)
            entry.second = value;
    }
    return *this;
}

ApiReply &ApiReply::remove(const QString &name) {
    values_.removeIf([&](const QPair<QString, QString> &entry) { return entry.first == name; });
    return *this;
}

QString ApiReply::escape(const QString &text) {
    QString out;
    // One eighth is reserved on top of the input size, for the longer entity forms.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        default:
            // Control characters other than tab, LF and CR are dropped rather than escaped, and so
            // are U+FFFE and U+FFFF. For example, "a\x01b" becomes "ab".
            if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
                break;
            if (u == 0xFFFE || u == 0xFFFF)
                break;
            out += c;
        }
    }
    return out;
}

QByteArray ApiReply::toXml(const QByteArray &root) const {
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") +
                  QString::fromLatin1(root) + QLatin1Char('>');
    for (const auto &v : values_)
        xml += QLatin1Char('<') + v.first + QLatin1Char('>') + escape(v.second) +
               QLatin1String("</") + v.first + QLatin1Char('>');
    xml += QLatin1String("</") + QString::fromLatin1(root) + QLatin1String(">\n");
    // The whole document is encoded as UTF-8 and ends with a newline after the closing root tag.
    return xml.toUtf8();
}
