export { SwatchColorDialog, type SwatchColorDialogProps, type SwatchSource } from './SwatchColorDialog';
export {
  swatchPalette,
  brandColors,
  parseSwatchColor,
  formatSwatchColor,
  isLightColor,
  type SwatchCell,
  type SwatchValue,
} from './palette';
