export {
  calloutVariantSets,
  calloutIconColors,
  findCalloutVariant,
  calloutVariantLabel,
  resolveCalloutColor,
  measureCallout,
  calloutLabelOffset,
  CALLOUT_FALLBACK_COLOR,
  type CalloutVariant,
  type CalloutSize,
} from '../geometry/callout';
export { drawCallout, drawCalloutGlyph } from '../render/callout';
export { createCalloutItem, type CalloutDefaultsLike, type PlaceOptions } from './create';
export {
  registerCalloutDropTarget,
  isOverCalloutDropTarget,
  tryCalloutDrop,
  parseCalloutDrop,
  type CalloutDropPayload,
} from './drop';
export { isNumberCallout, nextCalloutNumber, renumberCallouts } from '../store/callouts';
export { CalloutOptions, type CalloutOptionsProps } from './CalloutOptions';
export {
  CalloutToolPopover,
  SelectedCalloutPopover,
  type CalloutToolPopoverProps,
  type SelectedCalloutPopoverProps,
} from './CalloutPopovers';
export {
  selectedCalloutPatch,
  parseCustomNumber,
  storeCustomNumber,
  startingButtonNumber,
  STARTING_NUMBER_COLOURS,
  NUMBER_SWATCHES,
  MODE_SEGMENTS,
  CALLOUT_RESET_NOTICE,
  VARIANT_DRAG_THRESHOLD_PX,
  type CalloutOptionsValue,
  type CalloutOptionsPatch,
} from './options';
export { CalloutLabelEditor, type CalloutLabelEditorProps } from './CalloutLabelEditor';
export { calloutLabelKeystroke, endCalloutLabelEdit, calloutLabelFieldBox } from './labelEditing';
