// Reads every user table of a database with mdb-reader, a reader written
// independently of this program, and prints one JSON line per table: its
// name, the row count its definition states, and every row.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";

const [, , modules, file] = process.argv;
const require = createRequire(resolve(modules) + "/");
const { default: MDBReader } = await import(require.resolve("mdb-reader"));

const reader = new MDBReader(readFileSync(file));
for (const name of reader.getTableNames()) {
  const table = reader.getTable(name);
  const rows = table.getData();
  const plain = rows.map((row) =>
    Object.fromEntries(Object.entries(row).map(([k, v]) => [k, v instanceof Date ? v.toISOString() : v])));
  console.log(JSON.stringify({ table: name, rowCount: table.rowCount, rows: plain }));
}
