import type { ArrowHeadType } from '../model';

/** Stroke width for which the head outlines below have their listed size. */
export const HEAD_DESIGN_WIDTH = 1.25;

export interface ArrowHeadShape {
  /** Outline as SVG path data, in the design space. */
  path: string;
  tipX: number;
  tipY: number;
  /** Where along x the shaft stops. */
  shaftEndX: number;
  /** Extent along the line. */
  length: number;
  /** Extent across the line. */
  width: number;
}

export const arrowHeadShapes: Readonly<Record<Exclude<ArrowHeadType, 'none'>, ArrowHeadShape>> = {
  thin: {
    path: 'M18.3584 10.4419C18.6025 10.1979 18.6025 9.80214 18.3584 9.55806L14.381 5.58058C14.1369 5.3365 13.7412 5.3365 13.4971 5.58058C13.253 5.82466 13.253 6.22039 13.4971 6.46447L17.0326 10L13.4971 13.5355C13.253 13.7796 13.253 14.1753 13.4971 14.4194C13.7412 14.6635 14.1369 14.6635 14.381 14.4194L18.3584 10.4419Z',
    tipX: 18.3584,
    tipY: 10,
    shaftEndX: 17.9165,
    length: 4.8613,
    width: 8.8388,
  },
  standard: {
    path: 'M25.9165 14L19.6665 10.3916V17.6084L25.9165 14Z',
    tipX: 25.9165,
    tipY: 14,
    shaftEndX: 20.2915,
    length: 6.25,
    width: 7.2168,
  },
  notched: {
    path: 'M11.6665 10.625L17.9165 13.6084V6.39156L11.6665 9.375V10.625Z',
    tipX: 17.9165,
    tipY: 10,
    shaftEndX: 12.2915,
    length: 6.25,
    width: 7.2168,
  },
  block: {
    path: 'M22.5832 14C22.5832 15.8409 24.0756 17.3333 25.9165 17.3333C27.7575 17.3333 29.2498 15.8409 29.2498 14C29.2498 12.1591 27.7575 10.6667 25.9165 10.6667C24.0756 10.6667 22.5832 12.1591 22.5832 14Z',
    tipX: 29.2498,
    tipY: 14,
    shaftEndX: 25.9165,
    length: 6.6666,
    width: 6.6666,
  },
  triangle: {
    path: 'M21.5249 10L17.9165 6.39156L14.3081 10L17.9165 13.6084L21.5249 10Z',
    tipX: 21.5249,
    tipY: 10,
    shaftEndX: 17.9165,
    length: 7.2168,
    width: 7.2168,
  },
};

export function headShape(type: ArrowHeadType | undefined): ArrowHeadShape | undefined {
  if (!type || type === 'none') return undefined;
  return Object.prototype.hasOwnProperty.call(arrowHeadShapes, type) ? arrowHeadShapes[type] : undefined;
}

export interface HeadMetrics {
  /** Head extent along the line for this stroke width. */
  length: number;
  /** Head extent across the line. */
  width: number;
  /** How far the shaft stops short of the tip. */
  pullBack: number;
}

export function headMetrics(type: ArrowHeadType | undefined, strokeWidth: number): HeadMetrics {
  const shape = headShape(type);
  if (!shape) return { length: 0, width: 0, pullBack: 0 };
  const scale = strokeWidth / HEAD_DESIGN_WIDTH;
  const length = shape.length * scale;
  const fraction = (shape.tipX - shape.shaftEndX) / shape.length;
  return { length, width: shape.width * scale, pullBack: length * fraction };
}

const headPaths = new Map<string, Path2D>();

/** The head outline as a path object, made once per head type. */
export function headPath(type: Exclude<ArrowHeadType, 'none'>): Path2D {
  let path = headPaths.get(type);
  if (!path) {
    path = new Path2D(arrowHeadShapes[type].path);
    headPaths.set(type, path);
  }
  return path;
}
