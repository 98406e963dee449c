export { brushCircleLook, crossHalfSide, type BrushCircleLook, type BrushWidths } from './brushCircle';
export { BrushCircle } from './BrushCircle';
