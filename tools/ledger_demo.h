#pragma once

// The ledger's two tables as the program expects them, and demo content for
// a new "tarv.mdb": one user and about twenty ledger rows over three
// contract numbers.

#include "jet/database_creator.h"

namespace jettool {

jet::NewTable ledgerTable();  // lodr
jet::NewTable userTable();    // new

inline constexpr char kDemoUser[] = "demo";
inline constexpr char kDemoPassword[] = "demo";

// Ledger row number n of the demo (and of the benchmark's bulk rows).
jet::ColumnValues demoLedgerRow(int n);

void createDemoDatabase(const std::string& path);

}  // namespace jettool
