import type { Point } from '../geometry/vec';
import type { ArrowStroke, PortSide } from '../model';
import { directionOfVector, isHorizontal, OPPOSITE_PORT, PORT_VECTORS } from './portDirection';

/** Length of the straight stub that leaves and enters a port, in item units. */
export const ELBOW_STUB = 30;
/** Ends closer than this are joined straight. */
const STRAIGHT_DISTANCE = 20;
/** Facing ports this nearly aligned are joined straight. */
const STRAIGHT_ALIGN_TOLERANCE = 5;

type EndPoints = Pick<ArrowStroke, 'startX' | 'startY' | 'endX' | 'endY' | 'sourcePort' | 'targetPort'>;

/** The right-angled route of a connector from its start to its end. */
export function computeElbowRoute(arrow: EndPoints, stub: number = ELBOW_STUB): Point[] {
  const S = { x: arrow.startX, y: arrow.startY };
  const E = { x: arrow.endX, y: arrow.endY };
  const dx = E.x - S.x;
  const dy = E.y - S.y;
  const r: PortSide = arrow.sourcePort ?? directionOfVector(dx, dy);
  const t: PortSide = arrow.targetPort ?? OPPOSITE_PORT[directionOfVector(dx, dy)];

  if (r === t) {
    switch (r) {
      case 'n': {
        const q = Math.min(S.y, E.y) - stub;
        return [S, { x: S.x, y: q }, { x: E.x, y: q }, E];
      }
      case 's': {
        const q = Math.max(S.y, E.y) + stub;
        return [S, { x: S.x, y: q }, { x: E.x, y: q }, E];
      }
      case 'w': {
        const q = Math.min(S.x, E.x) - stub;
        return [S, { x: q, y: S.y }, { x: q, y: E.y }, E];
      }
      case 'e': {
        const q = Math.max(S.x, E.x) + stub;
        return [S, { x: q, y: S.y }, { x: q, y: E.y }, E];
      }
    }
  }

  const opposite = OPPOSITE_PORT[r] === t;
  if (
    Math.hypot(dx, dy) < STRAIGHT_DISTANCE ||
    (opposite && isHorizontal(r) && Math.abs(dy) < STRAIGHT_ALIGN_TOLERANCE) ||
    (opposite && !isHorizontal(r) && Math.abs(dx) < STRAIGHT_ALIGN_TOLERANCE)
  ) {
    return [S, E];
  }

  const P = { x: S.x + stub * PORT_VECTORS[r].x, y: S.y + stub * PORT_VECTORS[r].y };
  const Q = { x: E.x + stub * PORT_VECTORS[t].x, y: E.y + stub * PORT_VECTORS[t].y };

  if (isHorizontal(r) && isHorizontal(t)) {
    const ahead = r === 'e' ? P.x < Q.x : P.x > Q.x;
    if (ahead) {
      const m = (P.x + Q.x) / 2;
      return [S, P, { x: m, y: P.y }, { x: m, y: Q.y }, Q, E];
    }
    const m = (P.y + Q.y) / 2;
    return [S, P, { x: P.x, y: m }, { x: Q.x, y: m }, Q, E];
  }

  if (!isHorizontal(r) && !isHorizontal(t)) {
    const ahead = r === 's' ? P.y < Q.y : P.y > Q.y;
    if (ahead) {
      const m = (P.y + Q.y) / 2;
      return [S, P, { x: P.x, y: m }, { x: Q.x, y: m }, Q, E];
    }
    const m = (P.x + Q.x) / 2;
    return [S, P, { x: m, y: P.y }, { x: m, y: Q.y }, Q, E];
  }

  if (isHorizontal(r)) {
    const detour =
      (r === 'e' && Q.x < S.x) || (r === 'w' && Q.x > S.x) || (t === 'n' && P.y > E.y) || (t === 's' && P.y < E.y);
    if (!detour) return [S, P, { x: Q.x, y: P.y }, Q, E];
    let p = P.x;
    if (r === 'e' && E.x - S.x >= 0 && E.x - S.x < 2 * stub) p = E.x + stub;
    else if (r === 'w' && S.x - E.x >= 0 && S.x - E.x < 2 * stub) p = E.x - stub;
    return [S, { x: p, y: P.y }, { x: p, y: Q.y }, Q, E];
  }

  const detour =
    (r === 'n' && Q.y > S.y) || (r === 's' && Q.y < S.y) || (t === 'e' && P.x < E.x) || (t === 'w' && P.x > E.x);
  if (!detour) return [S, P, { x: P.x, y: Q.y }, Q, E];
  let q = P.y;
  if (r === 's' && E.y - S.y >= 0 && E.y - S.y < 2 * stub) q = E.y + stub;
  else if (r === 'n' && S.y - E.y >= 0 && S.y - E.y < 2 * stub) q = E.y - stub;
  return [S, { x: P.x, y: q }, { x: Q.x, y: q }, Q, E];
}
