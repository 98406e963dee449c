// Who owns the running capture. A start path claims the flow synchronously, right after its
// guard, so a trigger arriving while the first still waits (closing the screen annotation can
// take half a second) finds the flag set. Releasing clears only what the claim set, and only
// while it is still the owner: a late failure of one path never ends a capture another started.
import type { FlowState, FlowStore } from './flowState';

type FlagName = 'isCapturing' | 'isPreCapture' | 'isScrollCapturing' | 'isQuickCapture';

export interface CaptureClaim {
  /** Clears `captureRunning` and the flags this claim set, unless another claim took over. */
  release(): void;
}

const owners = new WeakMap<FlowStore, CaptureClaim>();

export function claimCapture(flow: FlowStore, flags: Partial<Pick<FlowState, FlagName>> = {}): CaptureClaim {
  const set = (Object.keys(flags) as FlagName[]).filter((k) => flags[k] === true);
  const claim: CaptureClaim = {
    release() {
      if (owners.get(flow) !== claim) return;
      owners.delete(flow);
      const patch: Partial<FlowState> = { captureRunning: false };
      for (const k of set) patch[k] = false;
      flow.set(patch);
    },
  };
  owners.set(flow, claim);
  flow.set({ captureRunning: true, ...flags });
  return claim;
}

/** Whether `value` is the claim that owns `flow` now: a trigger hands its claim to the start path. */
export function isOwnClaim(flow: FlowStore, value: unknown): value is CaptureClaim {
  return value !== undefined && owners.get(flow) === value && flow.get().captureRunning;
}

/** A finished capture hands the flow back: no earlier claim may clear flags of the next one. */
export function dropClaim(flow: FlowStore): void {
  owners.delete(flow);
}
