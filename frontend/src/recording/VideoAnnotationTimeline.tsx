// The bar at the bottom of the annotator: default and selected durations, the transport, and the
// track of item windows with the playhead.
import { ChevronLeft, ChevronRight, ImageDown, Pause, Play, Rewind, FastForward, Volume2, VolumeX } from 'lucide-react';
import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { useShapes } from '../engine/store';
import { Tooltip } from '../core';
import { barGeometry, selectedTimedItem, timeAtPosition, timelineKeyAction } from './timelineModel';
import { DURATION_PRESETS, formatTimingDuration, isTimingVisibleAt } from './timing';
import { formatVideoTime } from './video-frame';
import { useVideoAnnotation } from './VideoAnnotationProvider';
import { theme } from '../theme/tokens';

const TIMELINE_LEFT_PX = 56;
const TIMELINE_HEIGHT_PX = 112;
const TEAL = theme.color.accent;
const teal = (alpha: number) => `rgba(53, 158, 146, ${alpha})`;

function IconButton({ label, onClick, children }: { label: string; onClick: () => void; children: ReactNode }) {
  return (
    <Tooltip text={label}>
      <button type="button" aria-label={label} onClick={onClick} style={iconButton}>
        {children}
      </button>
    </Tooltip>
  );
}

function Presets({ active, onPick }: { active: (preset: number) => boolean; onPick: (preset: number) => void }) {
  return (
    <>
      {DURATION_PRESETS.map((preset) => (
        <button
          key={preset}
          type="button"
          onClick={() => onPick(preset)}
          style={{ ...chip, ...(active(preset) ? { background: TEAL, color: '#fff' } : {}) }}
        >
          {formatTimingDuration(preset)}
        </button>
      ))}
    </>
  );
}

interface VideoAnnotationTimelineProps {
  onExportFrame: () => void;
}

export function VideoAnnotationTimeline({ onExportFrame }: VideoAnnotationTimelineProps) {
  const video = useVideoAnnotation();
  const store = useShapes();
  const selected = selectedTimedItem(store);
  const selectedTiming = selected ? video.getTiming(selected) : undefined;
  const { duration, currentTime } = video;

  const trackRef = useRef<HTMLDivElement | null>(null);
  const [dragging, setDragging] = useState(false);
  const [hoverX, setHoverX] = useState<number | null>(null);
  const [overTrack, setOverTrack] = useState(false);
  const latest = useRef(video);
  latest.current = video;

  const timeAt = (clientX: number) => {
    const box = trackRef.current?.getBoundingClientRect();
    return box ? timeAtPosition(clientX, box, latest.current.duration) : 0;
  };

  // Keys act on the whole window, except while a field has the focus.
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const action = timelineKeyAction({ key: event.key, target: document.activeElement ?? event.target });
      if (!action) return;
      event.preventDefault();
      const v = latest.current;
      if (action.kind === 'togglePlay') v.togglePlay();
      else if (action.kind === 'skip') v.skipSeconds(action.seconds);
      else v.stepFrame(action.frames);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  // Scrubbing follows the pointer anywhere in the window, one seek per animation frame.
  useEffect(() => {
    if (!dragging) return;
    let frame: number | null = null;
    let pendingX = 0;
    const onMove = (event: MouseEvent) => {
      pendingX = event.clientX;
      if (frame !== null) return;
      frame = requestAnimationFrame(() => {
        frame = null;
        latest.current.seek(timeAt(pendingX));
      });
    };
    const onUp = () => setDragging(false);
    window.addEventListener('mousemove', onMove);
    window.addEventListener('mouseup', onUp);
    return () => {
      if (frame !== null) cancelAnimationFrame(frame);
      window.removeEventListener('mousemove', onMove);
      window.removeEventListener('mouseup', onUp);
    };
  }, [dragging]);

  const progress = duration > 0 ? (currentTime / duration) * 100 : 0;
  const hoverTime = hoverX !== null && duration > 0 ? timeAt(hoverX) : null;
  const hoverPct = hoverTime !== null ? (hoverTime / duration) * 100 : 0;
  const motion = dragging ? 'none' : 'left 80ms linear, width 80ms linear';

  return (
    <div style={bar} data-no-drag>
      <div style={row}>
        <span style={label}>New</span>
        <Presets
          active={(p) => p === video.defaultAnnotationDuration}
          onPick={(p) => video.setDefaultAnnotationDuration(p)}
        />
        {selected && selectedTiming && (
          <>
            <span style={{ ...label, marginLeft: 16 }}>Selected</span>
            <Presets
              active={(p) => Math.abs(selectedTiming.duration - p) <= 0.05}
              onPick={(p) => video.updateTiming(selected, { duration: p })}
            />
          </>
        )}
      </div>
      <div style={{ ...row, justifyContent: 'space-between' }}>
        <span style={{ ...label, fontVariantNumeric: 'tabular-nums' }}>
          {formatVideoTime(currentTime)} / {formatVideoTime(duration)}
        </span>
        <div style={row}>
          <IconButton label="Back 5 seconds (J)" onClick={() => video.skipSeconds(-5)}>
            <Rewind size={16} />
          </IconButton>
          <IconButton label="Previous frame (←)" onClick={() => video.stepFrame(-1)}>
            <ChevronLeft size={16} />
          </IconButton>
          <IconButton label={video.isPlaying ? 'Pause (Space)' : 'Play (Space)'} onClick={video.togglePlay}>
            {video.isPlaying ? <Pause size={16} /> : <Play size={16} />}
          </IconButton>
          <IconButton label="Next frame (→)" onClick={() => video.stepFrame(1)}>
            <ChevronRight size={16} />
          </IconButton>
          <IconButton label="Forward 5 seconds (L)" onClick={() => video.skipSeconds(5)}>
            <FastForward size={16} />
          </IconButton>
        </div>
        <div style={row}>
          {video.mediaKind === 'video' && (
            <IconButton label={video.isMuted ? 'Unmute' : 'Mute'} onClick={video.toggleMute}>
              {video.isMuted ? <VolumeX size={16} /> : <Volume2 size={16} />}
            </IconButton>
          )}
          <button type="button" onClick={onExportFrame} style={{ ...chip, display: 'flex', gap: 6 }}>
            <ImageDown size={14} /> Export Frame
          </button>
        </div>
      </div>
      <div
        ref={trackRef}
        style={track}
        onMouseDown={(event) => {
          if (!(duration > 0)) return;
          if (video.isPlaying) video.pause();
          setDragging(true);
          video.seek(timeAt(event.clientX));
        }}
        onMouseEnter={() => setOverTrack(true)}
        onMouseLeave={() => {
          setOverTrack(false);
          setHoverX(null);
        }}
        onMouseMove={(event) => setHoverX(event.clientX)}
      >
        <div style={{ position: 'relative', height: 14 }}>
          {video.timingList.map(({ id, timing }) => {
            const { left, width } = barGeometry(timing, duration);
            const background =
              id === selected
                ? TEAL
                : isTimingVisibleAt(timing, currentTime)
                  ? teal(0.8)
                  : teal(overTrack ? 0.45 : 0.35);
            return (
              <div
                key={id}
                title={`${formatVideoTime(timing.start)} · ${formatTimingDuration(timing.duration)}`}
                style={{
                  position: 'absolute',
                  top: 2,
                  height: 10,
                  borderRadius: 3,
                  left: `${left}%`,
                  width: `${width}%`,
                  background,
                }}
              />
            );
          })}
        </div>
        <div style={{ position: 'relative', height: 6, marginTop: 8, borderRadius: 3, background: 'rgba(0,0,0,0.08)' }}>
          {hoverTime !== null && !dragging && (
            <>
              <div style={{ ...fill, width: `${hoverPct}%`, background: 'rgba(0,0,0,0.12)' }} />
              <span style={{ ...hoverLabel, left: `${hoverPct}%` }}>{formatVideoTime(hoverTime)}</span>
            </>
          )}
          <div style={{ ...fill, width: `${progress}%`, background: TEAL, transition: motion }} />
          <div style={{ ...playhead, left: `${progress}%`, transition: motion }} />
        </div>
      </div>
    </div>
  );
}

const bar: CSSProperties = {
  position: 'fixed',
  left: TIMELINE_LEFT_PX,
  right: 0,
  bottom: 0,
  height: TIMELINE_HEIGHT_PX,
  boxSizing: 'border-box',
  padding: '8px 16px',
  display: 'flex',
  flexDirection: 'column',
  gap: 6,
  background: '#FFFFFF',
  borderTop: '1px solid rgba(0, 0, 0, 0.06)',
  zIndex: 20,
  userSelect: 'none',
};
const row: CSSProperties = { display: 'flex', alignItems: 'center', gap: 4 };
const label: CSSProperties = { fontSize: theme.font.small, color: 'rgba(0,0,0,0.6)', marginRight: 4 };
const chip: CSSProperties = {
  border: 'none',
  borderRadius: theme.radius.small,
  padding: '2px 8px',
  fontSize: theme.font.small,
  background: 'rgba(31, 31, 32, 0.05)',
  color: '#121212',
  cursor: 'pointer',
};
const iconButton: CSSProperties = {
  border: 'none',
  background: 'transparent',
  width: 28,
  height: 28,
  borderRadius: theme.radius.medium,
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
  cursor: 'pointer',
};
const track: CSSProperties = { position: 'relative', cursor: 'pointer', padding: '0 6px' };
const fill: CSSProperties = { position: 'absolute', left: 0, top: 0, bottom: 0, borderRadius: 3 };
const playhead: CSSProperties = {
  position: 'absolute',
  top: -3,
  width: 12,
  height: 12,
  marginLeft: -6,
  borderRadius: '50%',
  background: TEAL,
  boxShadow: '0 1px 3px rgba(0,0,0,0.25)',
};
const hoverLabel: CSSProperties = {
  position: 'absolute',
  bottom: 12,
  transform: 'translateX(-50%)',
  fontSize: 11,
  padding: '1px 4px',
  borderRadius: 4,
  background: '#121212',
  color: '#fff',
  pointerEvents: 'none',
};
