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
export { registerCalloutDropTarget, isOverCalloutDropTarget, tryCalloutDrop, parseCalloutDrop, type CalloutDropPayload } from './drop';
export { isNumberCallout, nextCalloutNumber, renumberCallouts } from '../store/callouts';
