import { deleteIf } from './erasing';
import { effectBounds } from '../geometry/bounds';
import { hitEffectRegion } from '../hit/itemHits';
import { isEffectRegion, type EffectRegion } from '../model';
import { paintEffectRegion } from '../render/effects';
import { movePoints } from './boxes';
import type { KindModule } from './module';

export const effectKind: KindModule<EffectRegion, 'EffectRegion', false> = {
  tag: 'effect',
  list: 'effectRegions',
  selection: 'selectedEffectRegionId',
  storeName: 'EffectRegion',
  onAdd: { selects: false },
  replaceable: false,
  hitKind: 'effect',
  owns: isEffectRegion,
  bounds: effectBounds,
  indexBox: effectBounds,
  hit: (x, y, region, q) => q.selectTool && hitEffectRegion(x, y, region),
  paint: (state, region) => paintEffectRegion(state, region),
  moveBy: movePoints,
  eraser: { full: false, partial: (region, c) => deleteIf(hitEffectRegion(c.x, c.y, region)) },
  drag: { inOwnList: true, movesConnectors: false },
};
