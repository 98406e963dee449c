#!/usr/bin/env node
// Fails when a front-end module exports a name that no other file imports: an export nobody reads
// is dead code or a name that should stay private. Runs the TypeScript compiler over the front end's
// project (sources, tests, page runners and benchmarks) and follows every import, including those
// through index re-exports, to the declaration it names.
//
// The exports that were unused when the check came in are listed in unused_exports_baseline.txt;
// only a new one fails, and one listed that is now used or gone must leave the list, so it only
// shrinks. `--write-baseline` rewrites the list.
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const frontend = join(dirname(fileURLToPath(import.meta.url)), '..', 'frontend');
const ts = createRequire(join(frontend, 'package.json'))('typescript');

const configPath = join(frontend, 'tsconfig.json');
const config = ts.getParsedCommandLineOfConfigFile(configPath, {}, { ...ts.sys, onUnRecoverableConfigFileDiagnostic() {} });
const program = ts.createProgram(config.fileNames, config.options);
const checker = program.getTypeChecker();
const ours = program.getSourceFiles().filter((f) => !f.isDeclarationFile && !f.fileName.includes('/node_modules/'));

const original = (symbol) => (symbol.flags & ts.SymbolFlags.Alias ? checker.getAliasedSymbol(symbol) : symbol);
const used = new Set();
const wholeModules = new Set();

for (const file of ours) {
  const visit = (node) => {
    if (ts.isImportSpecifier(node) || ts.isImportClause(node)) {
      const symbol = node.name && checker.getSymbolAtLocation(node.name);
      if (symbol) used.add(original(symbol));
    } else if (ts.isNamespaceImport(node) || (ts.isExportDeclaration(node) && !node.exportClause && node.moduleSpecifier)) {
      // `import * as m` and `export *` pass the whole module on; `export *` is followed from its importers.
      if (ts.isNamespaceImport(node)) {
        const spec = node.parent.parent.moduleSpecifier;
        const target = checker.getSymbolAtLocation(spec);
        if (target) wholeModules.add(target);
      }
    } else if (ts.isCallExpression(node) && node.expression.kind === ts.SyntaxKind.ImportKeyword) {
      const target = node.arguments[0] && checker.getSymbolAtLocation(node.arguments[0]);
      if (target) wholeModules.add(target);
    } else if (ts.isImportTypeNode(node) && node.qualifier) {
      const symbol = checker.getSymbolAtLocation(node.qualifier);
      if (symbol) used.add(original(symbol));
    }
    ts.forEachChild(node, visit);
  };
  visit(file);
}

const isEntry = (name) => /\/src\/entries\//.test(name) || /\/tests\/|\.test\.tsx?$|vite\.config\.ts$|\/bench\//.test(name);
const unused = [];
for (const file of ours) {
  if (isEntry(file.fileName)) continue;
  const moduleSymbol = checker.getSymbolAtLocation(file);
  if (!moduleSymbol || wholeModules.has(moduleSymbol)) continue;
  for (const exported of checker.getExportsOfModule(moduleSymbol)) {
    const target = original(exported);
    // A re-export is the module that declares the name's business, not the index's.
    const declaredHere = target.declarations?.some((d) => d.getSourceFile() === file);
    if (!declaredHere || used.has(target)) continue;
    const { line } = file.getLineAndCharacterOfPosition(target.declarations[0].getStart());
    unused.push({ key: `${relative(join(frontend, '..'), file.fileName)}: ${exported.name}`, line: line + 1 });
  }
}

const baselinePath = join(dirname(fileURLToPath(import.meta.url)), 'unused_exports_baseline.txt');
if (process.argv.includes('--write-baseline')) {
  writeFileSync(baselinePath, [...new Set(unused.map((u) => u.key))].sort().join('\n') + '\n');
  process.exit(0);
}
const listed = new Set(
  readFileSync(baselinePath, 'utf8')
    .split('\n')
    .filter((l) => l.trim() !== ''),
);
const found = new Set(unused.map((u) => u.key));
let failed = false;
for (const u of unused.filter((u) => !listed.has(u.key)).sort((a, b) => a.key.localeCompare(b.key))) {
  const [path, name] = u.key.split(': ');
  console.log(`${path}:${u.line}: ${name} is exported but never imported`);
  failed = true;
}
for (const key of [...listed].filter((k) => !found.has(k)).sort()) {
  console.log(`${key} is used now (or gone): take it out of scripts/unused_exports_baseline.txt`);
  failed = true;
}
process.exit(failed ? 1 : 0);
