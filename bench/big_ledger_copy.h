// The data module opens tarv.mdb in the current folder for writing, so a
// benchmark works on a throw-away copy of the big ledger file rather than
// on the shared original.
#pragma once

#include <QTemporaryDir>

// Copies tarv_big.mdb as tarv.mdb into `folder` and makes that folder the
// current one. Returns the copy's path, or an empty string (after printing
// why) if the copy could not be made.
QString copyBigLedgerInto(const QTemporaryDir& folder);
