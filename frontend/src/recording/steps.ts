// A start sequence made of steps that each know how to take themselves back: when a step fails,
// the ones already done are undone, last first, and the failure goes on to the caller.

export interface Step {
  name: string;
  run(): Promise<unknown> | unknown;
  /** Takes the step back after a later one failed; its own failure is only logged. */
  undo?(): Promise<unknown> | unknown;
}

export async function runSteps(steps: readonly Step[], onUndoFailure?: (name: string, error: unknown) => void) {
  const done: Step[] = [];
  try {
    for (const step of steps) {
      await step.run();
      done.push(step);
    }
  } catch (error) {
    for (const step of done.reverse()) {
      if (!step.undo) continue;
      try {
        await step.undo();
      } catch (undoError) {
        onUndoFailure?.(step.name, undoError);
      }
    }
    throw error;
  }
}
