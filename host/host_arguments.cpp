#include "host_arguments.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>

namespace {

// UTF-16 to UTF-8, rejecting lone surrogates.
bool utf16ToUtf8(const std::u16string &in, std::string &out)
{
    QStringView view(in.data(), qsizetype(in.size()));
    for (qsizetype i = 0; i < view.size(); ++i) {
        const QChar c = view.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 >= view.size() || !view.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    out = view.toString().toStdString();
    return true;
}

} // namespace

std::vector<std::string> entryArgumentsFromUtf16(const std::vector<std::u16string> &argv)
{
    std::vector<std::string> out;
    for (size_t i = 1; i < argv.size(); ++i) {
        std::string utf8;
        out.push_back(utf16ToUtf8(argv[i], utf8) ? utf8 : std::string());
    }
    return out;
}

std::vector<std::string> entryArgumentsFromBytes(int argc, const char *const *argv)
{
    std::vector<std::string> out;
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) {
            out.emplace_back();
            continue;
        }
        const QByteArray bytes(argv[i]);
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(bytes);
        out.push_back(decoder.hasError() ? std::string() : text.toStdString());
    }
    return out;
}
