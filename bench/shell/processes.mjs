// The app's processes as the memory benchmarks read them from /proc.
import { readdirSync, readFileSync } from 'node:fs';

/** Every process below `root` (not `root` itself), as { pid, name }. */
export function descendants(root) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const parent = Number(stat.slice(close + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push({ pid: Number(entry), name: stat.slice(stat.indexOf('(') + 1, close) });
    } catch {
      /* gone meanwhile */
    }
  }
  const found = [];
  const todo = [...(children.get(root) ?? [])];
  while (todo.length) {
    const p = todo.pop();
    found.push(p);
    todo.push(...(children.get(p.pid) ?? []));
  }
  return found;
}
