export { SwatchColorDialog, type SwatchColorDialogProps, type SwatchSource } from './SwatchColorDialog';
export { swatchPalette, parseSwatchColor, formatSwatchColor, type SwatchCell, type SwatchValue } from './palette';
