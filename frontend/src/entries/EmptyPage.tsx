import { theme } from '../theme/tokens';
export function EmptyPage({ name }: { name: string }) {
  return (
    <div style={{ font: '13px sans-serif', color: theme.color.muted, padding: 12 }} data-page={name}>
      Nothing is here yet.
    </div>
  );
}
