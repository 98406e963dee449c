// Who owns the running capture. A start path claims the flow synchronously, right after its
// guard, so a trigger arriving while the first still waits (closing the screen annotation can
// take half a second) finds the flow taken. Releasing returns the flow to idle only while the
// claim is still the owner: a late failure of one path never ends a capture another started.
import { IDLE, type Activity } from './activity';
import type { FlowStore } from './flowState';

export interface CaptureClaim {
  /** Back to idle, unless another claim took over. */
  release(): void;
}

const owners = new WeakMap<FlowStore, CaptureClaim>();

export function claimCapture(flow: FlowStore, activity: Activity = { kind: 'claimed' }): CaptureClaim {
  const claim: CaptureClaim = {
    release() {
      if (owners.get(flow) !== claim) return;
      owners.delete(flow);
      flow.set({ activity: IDLE });
    },
  };
  owners.set(flow, claim);
  flow.set({ activity });
  return claim;
}

/** Whether `value` is the claim that owns `flow` now: a trigger hands its claim to the start path. */
export function isOwnClaim(flow: FlowStore, value: unknown): value is CaptureClaim {
  return value !== undefined && owners.get(flow) === value && flow.get().captureRunning;
}

/** The flow to `activity` with no owner: no earlier claim may end what comes next. */
export function settle(flow: FlowStore, activity: Activity = IDLE): void {
  owners.delete(flow);
  flow.set({ activity });
}
