// A page that mounts the project dialogs' hooks for run.mjs, which drives them with real key
// presses and clicks in Chromium. Answers are collected on `window.answers`.
import { StrictMode, useEffect, useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { PasswordDialog, useExportOptions, usePasswordPrompt, type ExportOptionsDefaults } from '../../src/projects';

declare global {
  interface Window {
    __ready: boolean;
    answers: unknown[];
    openExport(defaults: ExportOptionsDefaults): void;
    openPrompt(attempt: number): void;
    openSetPassword(): void;
    unmount(): void;
  }
}

window.answers = [];

function Harness() {
  const { requestExportOptions, exportDialog } = useExportOptions();
  const { promptForPassword, passwordDialog } = usePasswordPrompt();
  const [setOpen, setSetOpen] = useState(false);
  useEffect(() => {
    window.openExport = (defaults) => void requestExportOptions(defaults).then((a) => window.answers.push(a));
    window.openPrompt = (attempt) => void promptForPassword(attempt).then((a) => window.answers.push(a));
    window.openSetPassword = () => setSetOpen(true);
  }, [requestExportOptions, promptForPassword]);
  return (
    <>
      {exportDialog}
      {passwordDialog}
      <PasswordDialog
        open={setOpen}
        mode="set"
        onConfirm={(p) => {
          window.answers.push(p);
          setSetOpen(false);
        }}
        onCancel={() => setSetOpen(false)}
      />
    </>
  );
}

const root: Root = createRoot(document.getElementById('root')!);
root.render(
  <StrictMode>
    <Harness />
  </StrictMode>,
);
window.unmount = () => root.unmount();
window.__ready = true;
