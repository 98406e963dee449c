// How the two screen-annotation pages reach each other: a window function of the other page by
// name with its arguments as data. The back end knows the same two tables and builds the call in
// the receiving page, so no page ever sends code to another.
import { call } from '../core/commands';

/** A rectangle in CSS pixels relative to the overlay window's top-left corner. */
export interface AnchorRect {
  left: number;
  top: number;
  right: number;
  bottom: number;
  width: number;
  height: number;
}

export interface OverlayFunctions {
  setTool(
    tool: string,
    color?: string | null,
    width?: number | null,
    opacity?: number | null,
    anchor?: AnchorRect | null,
    bar?: AnchorRect | null,
  ): void;
  clearTool(): void;
  updatePenAnchor(anchor: AnchorRect | null, bar: AnchorRect | null, hidden: boolean): void;
  openShapeMenu(anchor: AnchorRect | null, bar: AnchorRect | null): void;
  closeShapeMenu(): void;
  showSidebarTooltip(text: string, rect: AnchorRect | null): void;
  hideSidebarTooltip(): void;
}

export interface SidebarFunctions {
  __sidebarSyncTool(tool: string | null, penBrush?: boolean): void;
  __sidebarShapeMenuSync(open: boolean, hasActiveTool: boolean): void;
}

type OverlayFunctionName = keyof OverlayFunctions;
type SidebarFunctionName = keyof SidebarFunctions;

/** The global list in the overlay page where calls wait until its functions exist. */
export const CALL_QUEUE_KEY = '__annotationQueue';

/** Calls a window function of the overlay page; the call waits there if the page is not ready. */
export function callOverlay<N extends OverlayFunctionName>(
  name: N,
  ...args: Parameters<OverlayFunctions[N]>
): Promise<void> {
  return call('eval_annotation_overlay', { name, args });
}

/** Calls a window function of the tool bar page when it has one by that name. */
export function callSidebar<N extends SidebarFunctionName>(
  name: N,
  ...args: Parameters<SidebarFunctions[N]>
): Promise<void> {
  return call('eval_annotation_sidebar', { name, args });
}
