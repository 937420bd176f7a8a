// The interface's file cycles: every static import and re-export (type-only
// ones too, since a reader follows them the same way) between the files of the
// four areas, resolved the way the compiler resolves them (aliases included),
// and each group of files that reach one another reported. Exits non-zero when
// a group is found that the allow-list below does not hold.
//
// Run from anywhere: node scripts/check-cycles.mjs
import { createRequire } from 'node:module';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../web');
const ts = createRequire(path.join(web, 'package.json'))('typescript');

const AREAS = ['app', 'account', 'market', 'ladder'];

// Known cycles being taken apart, each named by its files (relative to web/).
// A group passes while every file of it is in one entry; an entry that no
// longer matches a group is reported so it can be removed. None is left.
/** @type {string[][]} */
const ALLOWED = [];

const configPath = path.join(web, 'tsconfig.json');
const read = ts.readConfigFile(configPath, ts.sys.readFile);
const config = ts.parseJsonConfigFileContent(read.config, ts.sys, web);
const cache = ts.createModuleResolutionCache(web, (f) => f, config.options);
const inArea = (file) => {
  const rel = path.relative(web, file);
  return AREAS.some((a) => rel.startsWith(a + path.sep)) && !rel.endsWith('.d.ts');
};
const files = config.fileNames.filter(inArea).map((f) => path.resolve(f));
const known = new Set(files);

/** The area files one file imports statically (declarations and re-exports). */
function importsOf(file) {
  const source = ts.createSourceFile(file, readFileSync(file, 'utf8'), ts.ScriptTarget.Latest, false);
  const out = new Set();
  for (const st of source.statements) {
    const spec =
      (ts.isImportDeclaration(st) || ts.isExportDeclaration(st)) && st.moduleSpecifier && ts.isStringLiteral(st.moduleSpecifier)
        ? st.moduleSpecifier.text
        : undefined;
    if (spec === undefined) continue;
    const resolved = ts.resolveModuleName(spec, file, config.options, ts.sys, cache).resolvedModule;
    if (!resolved) continue;
    const target = path.resolve(resolved.resolvedFileName);
    if (known.has(target)) out.add(target);
  }
  return out;
}

const edges = new Map(files.map((f) => [f, importsOf(f)]));

// Tarjan's strongly connected components, iteratively (the tree is deep enough to matter).
const index = new Map();
const low = new Map();
const onStack = new Set();
const stack = [];
const groups = [];
let counter = 0;
for (const root of files) {
  if (index.has(root)) continue;
  const work = [[root, [...edges.get(root)], 0]];
  index.set(root, counter);
  low.set(root, counter++);
  stack.push(root);
  onStack.add(root);
  while (work.length) {
    const frame = work[work.length - 1];
    const [node, next] = frame;
    if (frame[2] < next.length) {
      const to = next[frame[2]++];
      if (!index.has(to)) {
        index.set(to, counter);
        low.set(to, counter++);
        stack.push(to);
        onStack.add(to);
        work.push([to, [...edges.get(to)], 0]);
      } else if (onStack.has(to)) {
        low.set(node, Math.min(low.get(node), index.get(to)));
      }
      continue;
    }
    work.pop();
    if (work.length) {
      const parent = work[work.length - 1][0];
      low.set(parent, Math.min(low.get(parent), low.get(node)));
    }
    if (low.get(node) === index.get(node)) {
      const group = [];
      let member;
      do {
        member = stack.pop();
        onStack.delete(member);
        group.push(member);
      } while (member !== node);
      if (group.length > 1 || edges.get(node).has(node)) groups.push(group.map((f) => path.relative(web, f)).sort());
    }
  }
}

const allowed = ALLOWED.map((entry) => new Set(entry));
const used = new Set();
let failed = 0;
for (const group of groups) {
  const entry = allowed.findIndex((a) => group.every((f) => a.has(f)));
  if (entry >= 0) {
    used.add(entry);
    continue;
  }
  failed++;
  console.error(`file cycle among ${group.length} files:\n  ${group.join('\n  ')}`);
}
allowed.forEach((_, i) => {
  if (!used.has(i)) console.error(`check-cycles: allow-list entry ${i + 1} matches no cycle any more; remove it`);
});
if (failed) {
  console.error(`check-cycles: ${failed} file cycle(s) in the interface`);
  process.exit(1);
}
