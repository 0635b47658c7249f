// Prints the rows of tables of a Jet file as JSON, read with mdb-reader:
//   node dump.mjs FILE TABLE [TABLE ...]  →  {"TABLE": [{"column": value, ...}, ...], ...}
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const [file, ...tables] = process.argv.slice(2);
const reader = new MDBReader(readFileSync(file));
const out = {};
for (const name of tables) {
    out[name] = reader.getTable(name).getData();
}
process.stdout.write(JSON.stringify(out));
