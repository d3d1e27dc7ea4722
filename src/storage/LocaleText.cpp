#include "storage/LocaleText.h"

#include <langinfo.h>
#include <stdlib.h>
#include <locale.h>

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool validWide(const std::wstring& text)
{
    for (const wchar_t c : text) {
        const auto u = static_cast<uint32_t>(c);
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
            return false;
    }
    return true;
}

// Qt's own UTF-8 converter, without a look-up by name.
bool isUtf8(const std::string& codeset)
{
    return codeset == "UTF-8" || codeset == "utf-8" || codeset == "UTF8" || codeset == "utf8";
}

bool encode(const QString& text, std::string& out)
{
    const std::string codeset = CLocaleText::Codeset();
    QStringEncoder encoder = isUtf8(codeset) ? QStringEncoder(QStringConverter::Utf8) : QStringEncoder(codeset.c_str());
    if (!encoder.isValid())
        return false;
    const QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return false;
    out.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

bool decode(const std::string& text, QString& out)
{
    const std::string codeset = CLocaleText::Codeset();
    QStringDecoder decoder = isUtf8(codeset) ? QStringDecoder(QStringConverter::Utf8) : QStringDecoder(codeset.c_str());
    if (!decoder.isValid())
        return false;
    out = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError();
}

bool fromUtf8(const std::string& text, QString& out)
{
    QStringDecoder decoder(QStringConverter::Utf8);
    out = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    return !decoder.hasError();
}

std::string lookUpCodeset();

}  // namespace

std::string CLocaleText::Codeset()
{
    // The environment's locale is looked up again only when the variables
    // that name it change.
    std::string key;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"}) {
        const char* value = ::getenv(name);
        key += value != nullptr ? value : "";
        key += '\n';
    }
    static thread_local std::string lastKey = "\x01";
    static thread_local std::string lastCodeset;
    if (key == lastKey)
        return lastCodeset;
    lastKey = key;
    lastCodeset = lookUpCodeset();
    return lastCodeset;
}

namespace {

std::string lookUpCodeset()
{
    locale_t environment = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (environment == static_cast<locale_t>(nullptr))
        environment = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    if (environment == static_cast<locale_t>(nullptr))
        return "ANSI_X3.4-1968";
    const char* name = nl_langinfo_l(CODESET, environment);
    std::string codeset = name != nullptr && *name != '\0' ? name : "ANSI_X3.4-1968";
    freelocale(environment);
    return codeset;
}

}  // namespace

bool CLocaleText::WideToLocal(const std::wstring& text, std::string& out)
{
    out.clear();
    if (!validWide(text))
        return false;
    return encode(QString::fromStdWString(text), out);
}

bool CLocaleText::LocalToWide(const std::string& text, std::wstring& out)
{
    out.clear();
    QString decoded;
    if (!decode(text, decoded))
        return false;
    out = decoded.toStdWString();
    return true;
}

bool CLocaleText::Utf8ToLocal(const std::string& text, std::string& out)
{
    out.clear();
    QString decoded;
    if (!fromUtf8(text, decoded))
        return false;
    return encode(decoded, out);
}

bool CLocaleText::LocalToUtf8(const std::string& text, std::string& out)
{
    out.clear();
    QString decoded;
    if (!decode(text, decoded))
        return false;
    const QByteArray bytes = decoded.toUtf8();
    out.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}
