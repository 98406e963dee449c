// What the main window shows: the capture flow's state before the mode.
import { lazy, Suspense, useEffect, useRef } from 'react';
import { defaultShapeStyle, defaultTextDefaults } from '../../engine/model';
import { useItemStore } from '../../engine/store';
import { useEditorPanelRules } from '../../engine/tools';
import { currentWindow } from '../../core/api';
import { dispatchWindowEvent } from '../../core/events';
import { loadFonts } from '../fonts';
import { CompactMode, launcherPlaced } from '../launcher';
import { frontendLogger } from '../../core/log';
import { PICK_EVENTS, useScreenshot, viewState, type ViewState } from '../modes';
import { whenIdle } from '../preload';
import { isInShell } from '../../core/transport';
import type { VideoSettings } from '../../recording';
import { regionConfirmedDetail, usePendingRegionPicks, type PickedRegion } from './usePendingRegionPicks';
import { CapturingBlank, LoadingScreen, RecorderToolbarHost } from './views/screens';

const loadEditorView = () => import('./views/EditorView');
const loadWhiteboardView = () => import('./views/WhiteboardView');
const EditorView = lazy(loadEditorView);
const WhiteboardView = lazy(loadWhiteboardView);
// The selection screens are chunks of their own, fetched while the launcher idles so that a
// hotkey finds them ready.
const loadSelectionOverlay = () => import('../../capture/selection/SelectionOverlay');
const loadQuickCaptureOverlay = () => import('../../capture/selection/QuickCaptureOverlay');
const loadRegionPickers = () => import('../../capture/selection/RegionPickers');
// The recorders' bars are not the launcher's: they come with the first recording.
const loadGifBar = () => import('../../recording/GifRecorderToolbar');
const loadVideoBar = () => import('../../recording/VideoRecorderToolbar');
const loadVoiceBar = () => import('../../recording/VoiceRecorderToolbar');
const loadRegionBar = () => import('../../recording/RegionModeToolbar');
const loadRecorderBars = () => Promise.all([loadGifBar(), loadVideoBar(), loadVoiceBar(), loadRegionBar()]);
const GifRecorderToolbar = lazy(() => loadGifBar().then((m) => ({ default: m.GifRecorderToolbar })));
const VideoRecorderToolbar = lazy(() => loadVideoBar().then((m) => ({ default: m.VideoRecorderToolbar })));
const VoiceRecorderToolbar = lazy(() => loadVoiceBar().then((m) => ({ default: m.VoiceRecorderToolbar })));
const RegionModeToolbar = lazy(() => loadRegionBar().then((m) => ({ default: m.RegionModeToolbar })));
const ScrollingCaptureOverlay = lazy(() => import('../../capture/scrolling/ScrollingCaptureOverlay'));
const SelectionOverlay = lazy(loadSelectionOverlay);
const QuickCaptureOverlay = lazy(loadQuickCaptureOverlay);
const GifRegionPicker = lazy(() => loadRegionPickers().then((m) => ({ default: m.GifRegionPicker })));
const VideoRegionPicker = lazy(() => loadRegionPickers().then((m) => ({ default: m.VideoRegionPicker })));

function useViewEffects(view: ViewState) {
  const editor = useItemStore('editor');
  const previous = useRef<string>('init');
  useEffect(() => {
    if (previous.current === view) return;
    // The window is created hidden and appears with its first view drawn, once the launcher's own
    // effect has given it the launcher's size and place, so it never shows elsewhere first.
    if (previous.current === 'init' && isInShell())
      void (view === 'compact' ? launcherPlaced() : Promise.resolve())
        .then(() => currentWindow.show())
        .catch((e: unknown) => console.error('Showing the window failed:', e));
    frontendLogger.logStateTransition(previous.current, view);
    previous.current = view;
    // Marks the page as drawn, for whoever waits on it (tests, the start-up benchmark).
    document.documentElement.dataset.view = view;
    document.documentElement.dataset.rendered = 'true';
    performance.mark(`view:${view}`);
    if (view === 'compact') {
      const host = {
        requestIdleCallback: globalThis.requestIdleCallback?.bind(globalThis),
        setTimeout: (task: () => void, ms: number) => setTimeout(task, ms),
      };
      whenIdle(() => void loadWhiteboardView().catch(() => undefined), host);
      whenIdle(() => void loadEditorView().catch(() => undefined), host);
      whenIdle(() => void loadSelectionOverlay().catch(() => undefined), host);
      whenIdle(() => void loadQuickCaptureOverlay().catch(() => undefined), host);
      whenIdle(() => void loadRecorderBars().catch(() => undefined), host);
    }
    if (view === 'editor' || view === 'whiteboard') void loadFonts();
    if (view === 'whiteboard') editor.updateDefaults(defaultShapeStyle);
    if (view === 'editor') {
      editor.updateDefaults(defaultShapeStyle);
      editor.updateTextDefaults(defaultTextDefaults);
    }
  }, [view, editor]);
}

export function App() {
  const flow = useScreenshot();
  const picks = usePendingRegionPicks(flow.isGifRecording, flow.isVideoRecording);
  useEditorPanelRules();
  const view = viewState({
    hasVideoSelection: picks.video !== null,
    hasGifSelection: picks.gif !== null,
    isGifRecording: flow.isGifRecording,
    hasGifRegion: flow.gifRegion !== null,
    isVideoRecording: flow.isVideoRecording,
    hasVideoRegion: flow.videoRegion !== null,
    isVoiceRecording: flow.isVoiceRecording,
    isSelecting: flow.isSelecting,
    hasSelectionData: flow.selectionData !== null,
    isQuickCapture: flow.isQuickCapture,
    isCapturing: flow.isCapturing,
    isScrollCapturing: flow.isScrollCapturing,
    appMode: flow.appMode,
  });
  useViewEffects(view);

  const cancelPick = (kind: 'video' | 'gif') => () => {
    if (kind === 'video') picks.clearVideo();
    else picks.clearGif();
    dispatchWindowEvent(PICK_EVENTS[kind].cancelled);
  };

  // The recorder toolbar of the pick view confirms; the flow answers by starting the recording.
  const confirmPick = (kind: 'video' | 'gif') => (region: PickedRegion, settings?: unknown) => {
    const image = kind === 'video' ? picks.video : picks.gif;
    if (image) dispatchWindowEvent(PICK_EVENTS[kind].confirmed, regionConfirmedDetail(region, image, settings));
  };

  switch (view) {
    case 'video-selection':
      return (
        <Suspense fallback={null}>
          <VideoRegionPicker
            image={picks.video!}
            onCancel={cancelPick('video')}
            onConfirm={confirmPick('video')}
            toolbar={RegionModeToolbar}
            onComplete={picks.clearVideo}
          />
        </Suspense>
      );
    case 'gif-selection':
      return (
        <Suspense fallback={null}>
          <GifRegionPicker
            image={picks.gif!}
            onCancel={cancelPick('gif')}
            onConfirm={confirmPick('gif')}
            toolbar={RegionModeToolbar}
            onComplete={picks.clearGif}
          />
        </Suspense>
      );
    case 'gif-recording':
      return (
        <RecorderToolbarHost>
          <Suspense fallback={null}>
            <GifRecorderToolbar
              region={flow.gifRegion}
              onFinished={(path, ms) => void flow.endGifRecording(path, ms)}
            />
          </Suspense>
        </RecorderToolbarHost>
      );
    case 'video-recording':
      return (
        <RecorderToolbarHost>
          <Suspense fallback={null}>
            <VideoRecorderToolbar
              region={flow.videoRegion}
              autoStart
              initialSettings={(flow.videoSettings as Partial<VideoSettings> | null) ?? undefined}
              onFinished={(path, ms) => void flow.endVideoRecording(path, ms)}
            />
          </Suspense>
        </RecorderToolbarHost>
      );
    default:
  }
  if (flow.isLoadingVideoAnnotation) return <LoadingScreen />;
  switch (view) {
    case 'voice-recording':
      return (
        <RecorderToolbarHost>
          <Suspense fallback={null}>
            <VoiceRecorderToolbar onFinished={() => void flow.endVoiceRecording()} />
          </Suspense>
        </RecorderToolbarHost>
      );
    case 'quick-capture-overlay':
    case 'selection-overlay': {
      const data = flow.selectionData!;
      // The back end's region-capture-complete finishes the flow; the screen only hands on.
      const common = {
        screenshotData: data.data,
        width: data.width,
        height: data.height,
        onComplete: () => undefined,
        onCancel: flow.endSelection,
      };
      const overlay = (
        <Suspense fallback={null}>
          {/* A new selection mounts a new screen: the last one's image, ready answer and
              completion must not carry over to it. */}
          {view === 'quick-capture-overlay' ? (
            <QuickCaptureOverlay key={data.seq} {...common} />
          ) : (
            <SelectionOverlay key={data.seq} {...common} mode={data.mode} />
          )}
        </Suspense>
      );
      // The overlay keeps its place in the tree when the editor joins below it at the end of a
      // selection: a new place would mount it again, decoding and painting the whole screen anew.
      return (
        <>
          {flow.appMode === 'editor' && flow.screenshot && (
            <Suspense fallback={null}>
              <EditorView />
            </Suspense>
          )}
          {overlay}
        </>
      );
    }
    case 'capturing-blank':
      return <CapturingBlank />;
    case 'scroll-capturing':
      return (
        <Suspense fallback={null}>
          <ScrollingCaptureOverlay
            completeScrollCapture={flow.completeScrollCapture}
            endScrollCapture={flow.endScrollCapture}
          />
        </Suspense>
      );
    case 'compact':
      return <CompactMode />;
    case 'whiteboard':
      return (
        <Suspense fallback={null}>
          <WhiteboardView />
        </Suspense>
      );
    default:
      return (
        <Suspense fallback={null}>
          <EditorView />
        </Suspense>
      );
  }
}
