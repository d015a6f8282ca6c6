#pragma once
// Seeded mutations of recorded outputs for the parser fuzz run. The same seed gives the same
// sequence of texts, so a failure is replayed by running the same target again.
#include <QString>
#include <QStringList>
#include <random>

class FuzzMutator {
public:
    // `corpus`: the recorded outputs of one parser; `tokens`: words its parser looks for.
    FuzzMutator(quint32 seed, QStringList corpus, QStringList tokens);
    // The next mutated text: a corpus entry changed in one to four places.
    QString next();

private:
    QByteArray mutate_once(QByteArray text);
    QByteArray token();
    qsizetype pick(qsizetype size) { return size > 0 ? qsizetype(rng_() % quint64(size)) : 0; }

    std::mt19937_64 rng_;
    QList<QByteArray> corpus_;
    QList<QByteArray> tokens_;
};
