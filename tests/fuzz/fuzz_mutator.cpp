#include "fuzz_mutator.h"

#include <utility>

namespace {
// Numbers and separators that parsers of line-and-field outputs trip over.
const char* const kGeneric[] = {"\n", "\r", "\t", " ", ":", "=", "%", ".", "-", "/", "\0", "0", "-1",
                                "99999999999999999999999", "1e309", "nan", "0x1F", "\xc3\xa9", "\xff\xfe",
                                "\xe2\x80\xa8", "\xf0\x9f\x93\xb1", "package:", "\n\n\n"};
} // namespace

FuzzMutator::FuzzMutator(quint32 seed, QStringList corpus, QStringList tokens) : rng_(seed)
{
    for (const QString& c : corpus)
        corpus_ << c.toUtf8();
    for (const char* g : kGeneric)
        tokens_ << QByteArray(g, qsizetype(std::char_traits<char>::length(g)) + (*g ? 0 : 1));
    for (const QString& t : tokens)
        tokens_ << t.toUtf8();
}

QByteArray FuzzMutator::token()
{
    return tokens_[pick(tokens_.size())];
}

QByteArray FuzzMutator::mutate_once(QByteArray text)
{
    const qsizetype at = pick(text.size() + 1);
    const qsizetype len = 1 + pick(std::min<qsizetype>(64, text.size() - at + 1));
    switch (rng_() % 8) {
    case 0: // one byte changed to any value
        if (!text.isEmpty())
            text[pick(text.size())] = char(rng_() & 0xff);
        break;
    case 1:
        text.remove(at, len);
        break;
    case 2: // a stretch repeated
        text.insert(at, text.mid(at, len));
        break;
    case 3:
        text.insert(at, token());
        break;
    case 4:
        text.replace(at, len, token());
        break;
    case 5:
        text.truncate(at);
        break;
    case 6: { // a line of another recorded output spliced in
        const QList<QByteArray> lines = corpus_[pick(corpus_.size())].split('\n');
        text.insert(at, lines[pick(lines.size())] + '\n');
        break;
    }
    default: { // two lines swapped
        QList<QByteArray> lines = text.split('\n');
        if (lines.size() > 1)
            std::swap(lines[pick(lines.size())], lines[pick(lines.size())]);
        text = lines.join('\n');
        break;
    }
    }
    return text;
}

QString FuzzMutator::next()
{
    QByteArray text = corpus_[pick(corpus_.size())];
    const int rounds = 1 + int(rng_() % 4);
    for (int i = 0; i < rounds; ++i)
        text = mutate_once(std::move(text));
    // Mostly UTF-8 as the bridge runner decodes it; now and then every byte as one character.
    return rng_() % 4 ? QString::fromUtf8(text) : QString::fromLatin1(text);
}
