import { WatermarkProvider } from '../editor';
import { Launcher } from './Launcher';
import { mountPage } from './mount';

// The editor's watermark settings live for the whole main window.
mountPage(
  <WatermarkProvider>
    <Launcher />
  </WatermarkProvider>,
);
