// The whiteboard mode's frame. Its header, canvas and effects panel come from the whiteboard
// feature.
import { useWhiteboardShapes } from '../../../engine/store';
import { WhiteboardArea } from '../../../whiteboard';
import { SettingsDialog } from '../../settings';
import { useScreenshot } from '../../modes';
import { TitleBarSeam } from '../seams';
import { Veil } from './Veil';
import { theme } from '../../../theme/tokens';

export default function WhiteboardView() {
  const flow = useScreenshot();
  const { allDrawables } = useWhiteboardShapes();
  const back = () => void (flow.canSwitchBackToEditor ? flow.switchBackToEditor() : flow.switchToCompactMode());
  return (
    <div
      style={{
        position: 'fixed',
        inset: 0,
        display: 'flex',
        flexDirection: 'column',
        background: '#FDFDFD',
        borderRadius: theme.radius.card,
        overflow: 'hidden',
      }}
    >
      <TitleBarSeam title="Whiteboard" onBack={back} />
      <main
        data-no-drag
        data-testid="whiteboard-surface"
        data-items={allDrawables.length}
        style={{ flex: 1, minHeight: 0, position: 'relative' }}
      >
        <WhiteboardArea />
      </main>
      <SettingsDialog />
      <Veil raised={flow.isTransitioning} />
    </div>
  );
}
