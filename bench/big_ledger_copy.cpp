/*
 * Puts a writable copy of the shared big ledger file in a temporary folder, then works from that
 * folder.
 */
#include "bench/big_ledger_copy.h"

#include <QDir>
#include <QFile>
#include <cstdio>

QString copyBigLedgerInto(const QTemporaryDir& folder)
{
    const QString copy = folder.filePath("tarv.mdb");
    if (!QFile::copy(QStringLiteral(HALDRIN_SHARED_DIR "/jet4/fixtures/tarv_big.mdb"), copy)) {
        std::fprintf(stderr, "cannot copy tarv_big.mdb\n");
        return {};
    }
    // The shared fixture is read-only; the copy must be writable.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    // This comes after the copy so that relative opens of tarv.mdb find the copy.
    QDir::setCurrent(folder.path());
    return copy;
}
