export { MediaNotificationPage } from './MediaNotificationPage';
export type { PendingNotification } from './MediaNotificationPage';
export { MediaNotificationCard } from './MediaNotificationCard';
export type { CardActions, MediaNotificationCardProps } from './MediaNotificationCard';
