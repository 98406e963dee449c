export function EmptyPage({ name }: { name: string }) {
  return (
    <div style={{ font: '13px sans-serif', color: '#919191', padding: 12 }} data-page={name}>
      Nothing is here yet.
    </div>
  );
}
