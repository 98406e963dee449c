// Stand-in for the main window's root until its views arrive: a floating bar on the transparent page.
export function Launcher() {
  return (
    <div
      style={{
        margin: 8,
        height: 94,
        borderRadius: 16,
        background: '#FDFDFD',
        border: '1px solid #EDEDED',
        display: 'flex',
        alignItems: 'center',
        padding: '0 20px',
        font: '600 16px sans-serif',
        color: '#1F1F20',
      }}
    >
      <span style={{ color: '#359E92', marginRight: 8 }}>●</span> Vantorel
    </div>
  );
}
