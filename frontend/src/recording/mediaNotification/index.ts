export { MediaNotificationPage } from './MediaNotificationPage';
export { MediaNotificationCard } from './MediaNotificationCard';
export type { CardActions } from './MediaNotificationCard';
