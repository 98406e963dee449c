import type { CSSProperties, ImgHTMLAttributes } from 'react';

export interface AppImageProps extends Omit<ImgHTMLAttributes<HTMLImageElement>, 'src' | 'alt' | 'width' | 'height'> {
  src: string;
  alt?: string;
  width?: number;
  height?: number;
  /** Cover the positioned parent. */
  fill?: boolean;
  priority?: boolean;
}

export function AppImage({
  src,
  alt = '',
  width,
  height,
  fill = false,
  priority = false,
  loading,
  style,
  ...rest
}: AppImageProps) {
  const fillStyle: CSSProperties = fill
    ? { position: 'absolute', inset: 0, width: '100%', height: '100%', objectFit: 'cover' }
    : {};
  return (
    <img
      src={src}
      alt={alt}
      width={fill ? undefined : width}
      height={fill ? undefined : height}
      loading={loading ?? (priority ? 'eager' : 'lazy')}
      style={{ ...fillStyle, ...style }}
      {...rest}
    />
  );
}

export function Logo({ size }: { size?: 'small' }) {
  const px = size === 'small' ? 20 : 24;
  return <AppImage src="/app_logo.svg" alt="Vantorel Logo" width={px} height={px} style={{ objectFit: 'contain' }} />;
}

export function EmptyState() {
  return (
    <div
      data-no-drag
      style={{
        flex: 1,
        display: 'flex',
        flexDirection: 'column',
        alignItems: 'center',
        justifyContent: 'center',
        textAlign: 'center',
        padding: '0 16px',
      }}
    >
      <AppImage
        src="/app_logo.svg"
        alt="Vantorel Logo"
        width={120}
        height={64}
        style={{ objectFit: 'contain', marginBottom: 24 }}
      />
      <div style={{ fontSize: 20, lineHeight: '28px', fontWeight: 600, color: 'oklch(27.8% 0.033 256.848)' }}>
        Ready to Capture
      </div>
    </div>
  );
}
