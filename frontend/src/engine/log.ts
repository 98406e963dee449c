// The engine's info lines: it knows no shell, so the page that mounts it says where they go.
// Until one does they go nowhere (tests and benchmark pages).
let sink: ((line: string) => void) | null = null;

export function setEngineLog(next: ((line: string) => void) | null): void {
  sink = next;
}

export function engineLog(line: string): void {
  sink?.(line);
}
